// Registry files against the system's own registry tools, run under Wine in a private
// prefix: a file Corvane exports is imported by "regedit /S" and read back by "reg query"
// and "reg export"; a file that "regedit /E" exports imports into Corvane's store.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "maintenance/registry_file.h"
#include "platform/native_text.h"
#include "platform/settings_store.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The root is spelled out in full because QueriedValues compares whole key lines with this text;
// the short HKCU form would match none of them.
const std::string kKey =
    "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books";

// Wraps text for the shell that std::system starts. Within single quotes backslashes, blanks and
// double quotes stay literal, so only a single quote needs care: it closes the quoting, adds an
// escaped quote and opens it again, and it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Binary mode keeps the CR LF pairs and the UTF-16 bytes as they are. A file that cannot be opened
// gives an empty string, not an error.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Wine maps drive Z: to the root of the Unix file system by default, so an absolute path such as
// /tmp/a.reg becomes Z:\tmp\a.reg. A relative path would not name the same file.
std::string WindowsPath(const fs::path& file) {
  std::string path = "Z:" + file.string();
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

// One private prefix for all cases; the tests take turns through CTest's resource lock.
class RegistryWine : public ::testing::Test {
 protected:
  // The environment comes first because each later std::system child inherits it. The empty
  // override for mscoree and mshtml turns both libraries off, so creating the prefix does not
  // offer to install their add-ons.
  static void SetUpTestSuite() {
    const std::string prefix = CORVANE_REGEDIT_PREFIX;
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    fs::create_directories(prefix);
    // The subshell holds an exclusive lock on a file beside the prefix, so of several processes
    // starting together one creates the prefix while the others wait. An existing system.reg means
    // it is already made and skips wineboot; wineserver -w waits until the server has ended and
    // the registry is on disk.
    const std::string boot = "( flock 9; [ -f " + ShellQuoted(prefix + "/system.reg") +
                             " ] || { wineboot -i; wineserver -w; } ) 9>" +
                             ShellQuoted(prefix + ".lock") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(boot.c_str()), 0);
    // A server of its own, its output away from ours, so that helpers hold no pipe of ours.
    std::system("wineserver -p >/dev/null 2>&1 </dev/null");
  }

  // The prefix and its registry outlive a case and a run, so each case starts by deleting what an
  // earlier one imported. The folder has to exist before the first Wine call, which writes its log
  // there.
  void SetUp() override {
    folder_ = fs::path(CORVANE_REGEDIT_PREFIX).parent_path() /
              ("regedit-case-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The status is ignored on purpose: in a new prefix the key does not exist and reg reports a
    // failure.
    Wine("reg delete " + ShellQuoted("HKCU\\Software\\VB and VBA Program Settings\\NIMBRA") +
         " /f");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs a Wine command line; its output goes to a file, never to a pipe.
  int Wine(const std::string& arguments, std::string* output = nullptr) {
    // Each call overwrites the same log, so the text handed back belongs to that one command, with
    // its error stream mixed in.
    const fs::path log = folder_ / "wine.log";
    const int status = std::system(
        ("wine " + arguments + " >" + ShellQuoted(log.string()) + " 2>&1 </dev/null").c_str());
    // Read only after std::system has returned, when the command has finished writing.
    if (output) *output = Slurp(log);
    return status;
  }

  // Also holds the case's SQLite store. The stores are locals of the test bodies, so they are
  // closed before TearDown removes the folder.
  fs::path folder_;
};

// Odd names and values, each a native text of this build (UTF-8).
struct OddReference {
  // Serves as the display name and as the last part of the registry key, so it must hold no
  // backslash, which would start a subkey.
  std::string name;
  std::string searchValue;
};
// Each entry strains another part of the format: quotes and the signs ; and = in a key name,
// characters outside ASCII, an empty string, and a value whose last backslash stands right before
// the closing quote. The search values must stay distinct, since the export check looks for them
// in the whole text.
const std::vector<OddReference>& OddReferences() {
  static const std::vector<OddReference> references = {
      {"Quote \"Q\" ; semicolon = equals", "back\\slash \\\\ double"},
      {"Caf\xC3\xA9 M\xC3\xBCller", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC"},
      {"Empty", ""},
      {"Trailing backslash value", "C:\\folder\\"},
  };
  return references;
}

// Sets the same fields for each reference and leaves SearchValueTwo alone; the comparison with reg
// query relies on that.
void StoreOddReferences(ReferenceStore& references) {
  for (const OddReference& odd : OddReferences()) {
    ReferenceSettings v;
    v.DisplayName = odd.name;
    // Quotes and backslashes together, so that each reference needs both escapes in its path too.
    v.Path = "C:\\Nimbra \"x\"\\~phone.isd";
    v.EmailField = "4";
    v.DisplayNameFormat = "F L";
    v.SearchField = "00";
    v.SearchLogic = "IN";
    v.SearchValue = odd.searchValue;
    v.OmitBlankAddresses = "Y";
    references.WriteEditorReference(v);
  }
}

// The values "reg query" lists for one key: its lines "    name    REG_SZ    value".
std::map<std::string, std::string> QueriedValues(const std::string& output,
                                                 const std::string& key) {
  // Key lines start in the first column and switch inKey on or off, so with /s the values of other
  // keys in the listing are left out. Value lines count only when indented by four blanks.
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  std::string line;
  bool inKey = false;
  while (std::getline(lines, line)) {
    // getline splits at LF, which leaves the CR of a CRLF line end on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("HKEY_", 0) == 0) {
      inKey = line == key;
      continue;
    }
    const std::string marker = "    REG_SZ    ";
    const std::size_t at = line.find(marker);
    if (inKey && line.rfind("    ", 0) == 0 && at != std::string::npos) {
      // For "    EmailField    REG_SZ    4" the marker is found at 14, so the name is the 10
      // characters from 4 and the value starts at 14 + 14 = 28.
      values[line.substr(4, at - 4)] = line.substr(at + marker.size());
    } else if (inKey && line.size() > 4 && line.substr(line.size() - 10) == "    REG_SZ") {
      // An empty value may be listed without the blanks after the type. The 14 is the indent of 4
      // plus the 10 characters of "    REG_SZ": a line of 25 characters gives the 11 of
      // SearchValue.
      values[line.substr(4, line.size() - 14)] = "";
    }
  }
  return values;
}

TEST_F(RegistryWine, ACorvaneExportImportsWithRegeditAndRegShowsTheValues) {
  std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore((folder_ / "s.sqlite3").string());
  ReferenceStore references(*store);
  StoreOddReferences(references);
  const fs::path file = folder_ / "corvane export.reg";
  WriteWholeFile(file.string(), RegistryFileBytes(CollectReferences(references, {})));
  ASSERT_EQ(Wine("regedit /S " + ShellQuoted(WindowsPath(file))), 0);

  // reg query writes in the console's code page, so the ASCII references are compared
  // value by value there; reg export writes UTF-16 and shows every reference exactly.
  std::string output;
  ASSERT_EQ(Wine("reg query " + ShellQuoted(kKey) + " /s", &output), 0);
  for (const OddReference& odd : OddReferences()) {
    // 0xC3 is the first UTF-8 byte of é and ü, so this passes over the one name outside ASCII; the
    // values of the other three are plain ASCII.
    if (odd.name.find('\xC3') != std::string::npos) continue;
    SCOPED_TRACE(odd.name);
    std::map<std::string, std::string> expected;
    for (const std::string& key : ReferenceKeys()) {
      // The maps must match exactly, so leaving this key out of the expected one also demands that
      // the import created no such value.
      if (key != "SearchValueTwo") expected[key] = references.ReadKey(odd.name, key);
    }
    EXPECT_EQ(QueriedValues(output, kKey + "\\" + odd.name), expected) << output;
  }

  const fs::path exported = folder_ / "reg export.reg";
  // /y overwrites without a question, which nobody could answer as Wine's input is /dev/null.
  ASSERT_EQ(
      Wine("reg export " + ShellQuoted(kKey) + " " + ShellQuoted(WindowsPath(exported)) + " /y"),
      0);
  const std::string bytes = Slurp(exported);
  ASSERT_GE(bytes.size(), 2u);
  std::u16string text;
  // Starts behind the two bytes of the byte order mark and joins pairs, low byte first: AC 20
  // gives 0x20AC, the euro sign. Without the casts to unsigned char a byte from 0x80 up could be
  // negative and fill the high bits.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  const std::string exportedText = Utf16ToUtf8(text);
  for (const OddReference& odd : OddReferences()) {
    std::string escaped;
    for (char c : odd.searchValue) {
      if (c == '\\' || c == '"') escaped += '\\';
      escaped += c;
    }
    // Key lines carry the name without escapes, quotes included, unlike the quoted values checked
    // next.
    EXPECT_NE(exportedText.find("\\Address Books\\" + odd.name + "]\r\n"), std::string::npos)
        << odd.name;
    EXPECT_NE(exportedText.find("\"SearchValue\"=\"" + escaped + "\"\r\n"), std::string::npos)
        << odd.searchValue << "\n"
        << exportedText;
  }
}

TEST_F(RegistryWine, ARegeditExportImportsIntoCorvaneWithTheSameValues) {
  // The prefix's registry is filled by regedit itself from an older REGEDIT4 file in
  // Windows-1252, then exported by regedit in its own format.
  const std::string section =
      "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\";
  // Here \xE9 is é and \x80 the euro sign, one byte each in Windows-1252; the expected values
  // below hold them as two and three UTF-8 bytes. The first key has quotes in its name and a value
  // ending in a backslash; the second has empty search values and no SearchValueTwo.
  const std::string regedit4 =
      "REGEDIT4\r\n\r\n" + section + "Caf\xE9 \"Q\"]\r\n" +
      "\"DisplayName\"=\"Caf\xE9 \\\"Q\\\"\"\r\n\"Path\"=\"C:\\\\\x80\\\\~phone.isd\"\r\n"
      "\"EmailField\"=\"19\"\r\n\"EmailType\"=\"SMTP\"\r\n\"DisplayNameFormat\"=\"L, F\"\r\n"
      "\"SearchField\"=\"00\"\r\n\"SearchValue\"=\"A \\\"x\\\"\"\r\n\"SearchLogic\"=\"BT\"\r\n"
      "\"SearchValueTwo\"=\"Z\\\\\"\r\n\"OmitBlankAddresses\"=\"N\"\r\n\r\n" +
      section +
      "Plain]\r\n\"DisplayName\"=\"Plain\"\r\n\"Path\"=\"D:\\\\~phone.isd\"\r\n"
      "\"EmailField\"=\"0\"\r\n\"EmailType\"=\"SMTP\"\r\n\"DisplayNameFormat\"=\"F L\"\r\n"
      "\"SearchField\"=\"\"\r\n\"SearchValue\"=\"\"\r\n\"SearchLogic\"=\"\"\r\n"
      "\"OmitBlankAddresses\"=\"Y\"\r\n\r\n";
  const fs::path source = folder_ / "old.reg";
  WriteWholeFile(source.string(), regedit4);
  ASSERT_EQ(Wine("regedit /S " + ShellQuoted(WindowsPath(source))), 0);
  const fs::path exported = folder_ / "regedit.reg";
  // Exports from NIMBRA, one level above Address Books, so the parser also meets keys that are not
  // references.
  ASSERT_EQ(Wine("regedit /E " + ShellQuoted(WindowsPath(exported)) + " " +
                 ShellQuoted("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA")),
            0);

  const RegistryFileContents contents =
      ParseRegistryFile(ReadWholeFile(exported.string(), kRegistryFileSizeLimit));
  // A new store in the case's empty folder: whatever it lists afterwards came from the import.
  std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore((folder_ / "s.sqlite3").string());
  ReferenceStore references(*store);
  const ImportPlan plan = PlanImport(references, contents);
  // Planning comes before applying, and a refused plan stops the test here with its description
  // instead of failing later on missing values.
  ASSERT_TRUE(plan.CanImport()) << ::testing::PrintToString(DescribeImport(plan));
  ApplyImport(references, plan);

  const std::string cafe = "Caf\xC3\xA9 \"Q\"";
  EXPECT_EQ(references.ListReferences(), (std::vector<std::string>{cafe, "Plain"}));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DisplayName", cafe},         {"Path", "C:\\\xE2\x82\xAC\\~phone.isd"},
      {"EmailField", "19"},          {"EmailType", "SMTP"},
      {"DisplayNameFormat", "L, F"}, {"SearchField", "00"},
      {"SearchValue", "A \"x\""},    {"SearchLogic", "BT"},
      {"SearchValueTwo", "Z\\"},     {"OmitBlankAddresses", "N"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(references.ReadKey(cafe, key), value) << key;
  // These two values differ from those of the first reference (N and "L, F"), so a mix-up between
  // the two sections would show.
  EXPECT_EQ(references.ReadKey("Plain", "OmitBlankAddresses"), "Y");
  EXPECT_EQ(references.ReadKey("Plain", "DisplayNameFormat"), "F L");
}

}  // namespace
}  // namespace corvane
