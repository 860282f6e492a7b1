// corvane-cli against hostile names and files: names that a registry file cannot hold as one
// key, and files to import or export that are not what they claim to be.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "cli_fixture.h"
#include "maintenance/registry_file.h"
#include "platform/ini_files.h"
#include "platform/native_text.h"
#include "support/isam_doubles.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace corvane {
namespace {

struct Result {
  int status;
  std::string out, err;
};

Result Cli(testing::CliFolder& folder, const std::vector<std::string>& arguments,
           const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  testing::MissingIsamLibrary isam;
  std::unique_ptr<IniFiles> ini = PortableIniFiles();
  CliEnvironment env{in,
                     out,
                     err,
                     [&](const std::string&) { return folder.OpenStore(); },
                     [&]() -> IsamLibrary& { return isam; },
                     [] {
                       return IsamLibraryDescription{"", "No library here.", {}};
                     },
                     *ini,
                     folder.SystemDirectory()};
  const int status = RunCli(arguments, env);
  return {status, out.str(), err.str()};
}

std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

constexpr char kControlMessage[] =
    "The name must not hold a line break, a tab or another control character.";

// A name with a line break would put a key of its own into an export; set, copy and import
// refuse it, and a reference stored so by another program is not exported.
TEST(CorvaneCliNames, ANameWithControlCharactersIsRefusedAndNeverExported) {
  testing::CliFolder folder;
  const std::string injected = "X\r\n[HKEY_CURRENT_USER]\r\n\"Evil\"=\"1\"\r\n";
  ASSERT_EQ(Cli(folder, {"set", "Office", "--path", "C:\\pb\\~phone.isd", "--field", "1"}).status,
            0);

  const Result set = Cli(folder, {"set", injected, "--path", "C:\\pb\\~phone.isd", "--field", "1"});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err, std::string("corvane-cli: ") + kControlMessage + "\n");
  const Result copy = Cli(folder, {"copy", "Office", "Tab\there"});
  EXPECT_EQ(copy.status, 1);
  EXPECT_EQ(copy.err, std::string("corvane-cli: the name \"Tab\there\" cannot be used: ") +
                          kControlMessage + "\n");
  EXPECT_EQ(folder.References().ListSections(), std::vector<std::string>{"Office"});

  const std::string file = folder.File("in.reg");
  folder.Write(file, Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n"
                               u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA"
                               u"\\Address Books\\Bell\x07]\r\n\"DisplayName\"=\"Bell\x07\"\r\n"
                               u"\"Path\"=\"C:\\\\~phone.isd\"\r\n\"EmailField\"=\"0\"\r\n"
                               u"\"DisplayNameFormat\"=\"L, F\"\r\n"));
  const Result imported = Cli(folder, {"import", file});
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find(std::string("cannot be stored: ") + kControlMessage),
            std::string::npos)
      << imported.err;
  EXPECT_EQ(folder.References().ListSections(), std::vector<std::string>{"Office"});

  // Stored by another program: the export refuses the whole file, though the reference
  // comes after one it has made already, and leaves an older file as it was.
  folder.Store().WriteValue("NIMBRA", "Address Books\\" + injected, "Path", "C:\\pb\\~phone.isd");
  const std::string out = folder.File("out.reg");
  const Result exported = Cli(folder, {"export", "-o", out});
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find("cannot be exported: "), std::string::npos) << exported.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  folder.Write(out, "older");
  EXPECT_EQ(Cli(folder, {"export", "-o", out}).status, 1);
  std::ifstream older(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "older");
  for (const auto& entry : std::filesystem::directory_iterator(folder.File(""))) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
  // On the standard output nothing can be taken back: nothing goes out.
  const Result toOutput = Cli(folder, {"export", "-o", "-"});
  EXPECT_EQ(toOutput.status, 1);
  EXPECT_EQ(toOutput.out, "");
  EXPECT_NE(toOutput.err.find("cannot be exported: "), std::string::npos) << toOutput.err;
}

// A backslash stores the reference one level deeper, where the list never finds it: set and
// copy say so instead of reporting it added.
TEST(CorvaneCliNames, ANameWithABackslashIsRefusedWithTheReason) {
  testing::CliFolder folder;
  ASSERT_EQ(Cli(folder, {"set", "Office", "--path", "C:\\pb\\~phone.isd", "--field", "1"}).status,
            0);
  const std::string reason =
      "cannot be used: a backslash would store the reference one level deeper, where Corvane "
      "never lists it";
  const Result set = Cli(folder, {"set", "A\\B", "--path", "C:\\pb\\~phone.isd", "--field", "1"});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.err, "corvane-cli: the name \"A\\B\" " + reason + "\n");
  const Result copy = Cli(folder, {"copy", "Office", "A\\B"});
  EXPECT_EQ(copy.status, 1);
  EXPECT_EQ(copy.err, "corvane-cli: the name \"A\\B\" " + reason + "\n");
  EXPECT_EQ(folder.References().ListSections(), std::vector<std::string>{"Office"});
}

// set finds the reference a name stands for by the store's rule, Latin-1 capitals too, so it
// asks before changing it instead of reporting a new one added over it.
TEST(CorvaneCliNames, SetAsksBeforeChangingAReferenceStoredInAnotherLetterCase) {
  testing::CliFolder folder;
  const std::string small = Utf16ToNative(u"\u00e4lpha"), capitals = Utf16ToNative(u"\u00c4LPHA");
  ASSERT_EQ(Cli(folder, {"set", small, "--path", "C:\\pb\\~phone.isd", "--field", "1"}).status, 0);
  const Result declined =
      Cli(folder, {"set", capitals, "--path", "D:\\~phone.isd", "--field", "2"}, "n\n");
  EXPECT_EQ(declined.status, 1);
  EXPECT_EQ(folder.References().ReadKey(small, "Path"), "C:\\pb\\~phone.isd");
  const Result changed =
      Cli(folder, {"set", capitals, "--path", "D:\\~phone.isd", "--field", "2", "--yes"});
  EXPECT_EQ(changed.out, "Updated \"" + small + "\"\n");
  EXPECT_EQ(folder.References().ListSections(), std::vector<std::string>{small});
}

#ifndef _WIN32
// The export writes through a temporary of its own: a pipe or a folder given as the file is
// refused and stays as it was, and links planted beside the file under every name the
// temporary could once take are never written through.
TEST(CorvaneCliExport, RefusesWhatIsNoFileAndWritesThroughNoPlantedLink) {
  testing::CliFolder folder;
  ASSERT_EQ(Cli(folder, {"set", "Office", "--path", "C:\\pb\\~phone.isd", "--field", "1"}).status,
            0);
  const std::string fifo = folder.File("pipe.reg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Result toFifo = Cli(folder, {"export", "-o", fifo});
  EXPECT_EQ(toFifo.status, 1);
  EXPECT_EQ(toFifo.err, "corvane-cli: Cannot write " + fifo +
                            ": it is not an ordinary file (a device, a pipe or the like).\n");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  const std::string subfolder = folder.File("sub");
  std::filesystem::create_directory(subfolder);
  const Result toFolder = Cli(folder, {"export", "-o", subfolder});
  EXPECT_EQ(toFolder.status, 1);
  EXPECT_EQ(toFolder.err, "corvane-cli: Cannot write " + subfolder + ": it is a folder.\n");

  testing::TempFolder planted, elsewhere;
  const std::string victim = elsewhere.File("victim");
  folder.Write(victim, "precious");
  const std::string out = planted.File("out.reg");
  for (int n = 0; n < 100000; ++n) {
    ASSERT_EQ(::symlink(victim.c_str(), (out + ".part" + std::to_string(n)).c_str()), 0);
  }
  const Result exported = Cli(folder, {"export", "-o", out});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_FALSE(std::filesystem::is_symlink(out));
  EXPECT_EQ(std::filesystem::file_size(victim), 8u);
  EXPECT_NE(std::filesystem::file_size(out), 8u);
}

// The import reads only an ordinary file of a bounded size, without waiting: a pipe, a device
// and a file larger than the limit are each refused at once with the reason.
TEST(CorvaneCliImport, ReadsOnlyAnOrdinaryFileOfBoundedSize) {
  testing::CliFolder folder;
  const std::string fifo = folder.File("pipe.reg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = folder.File("huge.reg");
  folder.Write(huge, "");
  std::filesystem::resize_file(huge, kRegistryFileSizeLimit + 1);
  const std::string limit = std::to_string(kRegistryFileSizeLimit / (1024 * 1024));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {fifo, "it is not an ordinary file (a device, a pipe or the like)"},
      {"/dev/zero", "it is not an ordinary file (a device, a pipe or the like)"},
      {huge, "it holds more than the " + limit + " MB such a file may hold"},
      {folder.File("missing.reg"), "it does not exist"},
  };
  for (const auto& [file, reason] : cases) {
    const Result imported = Cli(folder, {"import", file});
    EXPECT_EQ(imported.status, 1) << file;
    EXPECT_EQ(imported.err, "corvane-cli: Cannot read " + file + ": " + reason + ".\n");
  }
}

// The built program over a store that is no file: refused with status 1 at once, where a pipe
// hung it and /dev/zero listed an empty store with status 0.
TEST(CorvaneCliProgram, RefusesAStoreThatIsNoFile) {
  testing::CliFolder folder;
  const std::string fifo = folder.File("store.sqlite3");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& store : {fifo, std::string("/dev/zero")}) {
    const std::string command = std::string("timeout 20 ") + CORVANE_CLI_PROGRAM + " --store " +
                                store + " list >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << store;
  }
}
#endif

}  // namespace
}  // namespace corvane
