/*
 * Runs the provider's registration on service files with known bytes and compares what it leaves
 * behind. A table pairs each starting file with the expected result, and a parameterized test
 * takes every pair through each INI implementation, then registers again to show that nothing more
 * changes. Further tests cover files that must not be created or touched, a write that fails part
 * way and is made good by the next call, and the call without arguments, which finds the system
 * directory by itself.
 */
#include "messaging/service_registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "platform/ini_files.h"
#include "platform/ini_test_files.h"
#include "support/service_entries.h"

namespace corvane {
namespace {

#ifdef _WIN32
using testing::ParsedByWindows;
#endif
using testing::IniImplementation;
using testing::IniImplementations;
using testing::ReadBytes;
using testing::TempFolder;
using testing::Visible;
using testing::WriteBytes;

// The same line is expected under [Services] and [Default Services]; the one under [Services]
// decides whether the registration has anything to do.
const std::string kListing = "DOVRENIXAB=Address Book(s) By Dovrenix";

// The line end follows the last line too: Lines({"[A]", "k=v"}) is "[A]\r\nk=v\r\n". A file
// without a final line end has to be cut by hand.
std::string Lines(std::initializer_list<std::string> lines, const std::string& lineEnd = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// The order of the keys matters, because the portable writer's result is compared byte by byte and
// new keys appear in the order they are written.
std::string ServiceSection(const std::string& lineEnd = "\r\n") {
  return Lines(
      {"[DOVRENIXAB]", "PR_SERVICE_DLL_NAME=dovrenixab.dll",
       "PR_SERVICE_SUPPORT_FILES=\\dovrenixab.dll", "PR_SERVICE_DELETE_FILES=dovrenixab.dll",
       "PR_SERVICE_ENTRY_NAME=ServiceEntry", "PR_RESOURCE_FLAGS=SERVICE_NO_PRIMARY_IDENTITY"},
      lineEnd);
}

// This order holds only for a section that is new. Where [DXAB] already has some of the keys, they
// keep their place and the others follow, so those cases spell the section out.
std::string ProviderSection(const std::string& lineEnd = "\r\n") {
  return Lines(
      {"[DXAB]", "PR_PROVIDER_DLL_NAME=dovrenixab.dll", "PR_RESOURCE_TYPE=MAPI_AB_PROVIDER",
       "PR_PROVIDER_DISPLAY=Address Book(s) By Dovrenix",
       "PR_DISPLAY_NAME=Address Book(s) By Dovrenix"},
      lineEnd);
}

// A service file as the messaging system installs it, with one other service.
const std::string kInstalled =
    Lines({"[Services]", "ExampleMail=Example Mail", "", "[Default Services]",
           "ExampleMail=Example Mail", "", "[ExampleMail]", "PR_SERVICE_DLL_NAME=example.dll"});

// A case whose before and after are equal states that the registration leaves the file alone; it
// is then compared byte by byte for each implementation, not just the portable one.
struct RegistrationCase {
  const char* name;
  std::string before;
  std::string after;  // our writer's bytes
};

// The value under [Services] rules the outcome: any text there, in any letter case of section and
// key, means registered, while a missing, empty or quoted empty value leads to all entries being
// written over whatever stands there. Keep the first case first, as
// FailurePartWayIsCompletedByTheNextActivation takes its result by index.
const RegistrationCase kRegistrationCases[] = {
    {"AddsToBothListsAndAppendsTwoSections", kInstalled,
     Lines({"[Services]", "ExampleMail=Example Mail", kListing, "", "[Default Services]",
            "ExampleMail=Example Mail", kListing, "", "[ExampleMail]",
            "PR_SERVICE_DLL_NAME=example.dll"}) +
         ServiceSection() + ProviderSection()},
    {"ListingWithAnyValueWritesNothing",
     Lines({"[Services]", "DOVRENIXAB=Something Else", "[Default Services]"}),
     Lines({"[Services]", "DOVRENIXAB=Something Else", "[Default Services]"})},
    {"ListingInOtherLetterCaseCounts", Lines({"[services]", "dovrenixab=x"}),
     Lines({"[services]", "dovrenixab=x"})},
    {"EmptyListingRewritesEveryEntry",
     Lines({"[Services]", "DOVRENIXAB=", "[Default Services]", "DOVRENIXAB=Old", "[DXAB]",
            "PR_DISPLAY_NAME=Old Name", "PR_RESOURCE_TYPE=Old"}),
     Lines({"[Services]", kListing, "[Default Services]", kListing, "[DXAB]",
            "PR_DISPLAY_NAME=Address Book(s) By Dovrenix", "PR_RESOURCE_TYPE=MAPI_AB_PROVIDER",
            "PR_PROVIDER_DLL_NAME=dovrenixab.dll",
            "PR_PROVIDER_DISPLAY=Address Book(s) By Dovrenix"}) +
         ServiceSection()},
    // The rewrite holds an earlier change although the last entry needs none.
    {"LastEntryAlreadyThereTheOthersStillWritten",
     Lines({"[Services]", "", "[DXAB]", "PR_DISPLAY_NAME=Address Book(s) By Dovrenix"}),
     Lines({"[Services]", kListing, "", "[DXAB]", "PR_DISPLAY_NAME=Address Book(s) By Dovrenix",
            "PR_PROVIDER_DLL_NAME=dovrenixab.dll", "PR_RESOURCE_TYPE=MAPI_AB_PROVIDER",
            "PR_PROVIDER_DISPLAY=Address Book(s) By Dovrenix", "[Default Services]", kListing}) +
         ServiceSection()},
    {"QuotedEmptyListingIsEmpty", Lines({"[Services]", "DOVRENIXAB=\"\""}),
     Lines({"[Services]", kListing, "[Default Services]", kListing}) + ServiceSection() +
         ProviderSection()},
    {"EmptyFileGetsFourSections", "",
     Lines({"[Services]", kListing, "[Default Services]", kListing}) + ServiceSection() +
         ProviderSection()},
    {"KeepsLfLineEnds", Lines({"[Services]", "[Default Services]"}, "\n"),
     Lines({"[Services]", kListing, "[Default Services]", kListing}, "\n") + ServiceSection("\n") +
         ProviderSection("\n")},
    {"KeepsMissingFinalLineEnd", "[Services]\r\n[Default Services]",
     [] {
       std::string after = Lines({"[Services]", kListing, "[Default Services]", kListing}) +
                           ServiceSection() + ProviderSection();
       // Drops the last CR LF, since the file had no final line end before and must have none
       // afterwards, although whole sections were appended.
       after.resize(after.size() - 2);
       return after;
     }()},
};

// The parameter is a pair, so each case runs once for each INI implementation.
class RegistrationTest
    : public ::testing::TestWithParam<std::tuple<IniImplementation, RegistrationCase>> {};

TEST_P(RegistrationTest, WritesTheServiceOnce) {
  const auto& [implementation, registration] = GetParam();
  TempFolder system;
  // The registration gets only the folder and works out the file name itself, so the test has to
  // write to the path that ServiceFilePath gives.
  const std::string file = ServiceFilePath(system.Path());
  WriteBytes(file, registration.before);
  const std::unique_ptr<IniFiles> ini = implementation.make();

  RegisterProviderService(*ini, system.Path());
  const std::string after = ReadBytes(file).value_or("<no file>");
  if (std::string(implementation.name) == "Portable" || registration.after == registration.before) {
    EXPECT_EQ(Visible(after), Visible(registration.after));
  }
#ifdef _WIN32
  // The Windows writer lays the file out its own way; what it holds must be the same.
  const std::string expected = system.File("expected.inf");
  WriteBytes(expected, registration.after);
  EXPECT_EQ(ParsedByWindows(file), ParsedByWindows(expected));
#endif

  // Registered now: a second activation reads entry 1 and stops.
  RegisterProviderService(*ini, system.Path());
  // Compared with the bytes after the first call rather than with the table, so it holds for any
  // writer's layout.
  EXPECT_EQ(ReadBytes(file).value_or("<no file>"), after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistrationTest,
                         ::testing::Combine(::testing::ValuesIn(IniImplementations()),
                                            ::testing::ValuesIn(kRegistrationCases)),
                         [](const ::testing::TestParamInfo<RegistrationTest::ParamType>& info) {
                           // Gives names such as Portable_KeepsLfLineEnds. GoogleTest accepts only
                           // letters, digits and underscores here and wants each name once, which
                           // binds the names in the table as well.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Used in two ways: as the input of the test below and as the values that PlatformRegistrationTest
// reads back one by one.
const std::vector<IniEntry>& kServiceEntries = testing::ExpectedServiceEntries();

// The entries written in one edit leave the bytes that eleven single writes leave, on every
// file the registration meets (those it would not write to included).
TEST_P(RegistrationTest, AllEntriesAtOnceAreTheElevenSingleWrites) {
  const auto& [implementation, registration] = GetParam();
  TempFolder system;
  const std::string single = system.File("single.inf");
  const std::string once = system.File("once.inf");
  WriteBytes(single, registration.before);
  WriteBytes(once, registration.before);
  const std::unique_ptr<IniFiles> ini = implementation.make();

  // Writes directly, without the check of the listing, so files that count as registered are
  // changed here too.
  for (const IniEntry& entry : kServiceEntries) {
    ASSERT_TRUE(ini->WriteString(single, entry.section, entry.key, entry.value)) << entry.key;
  }
  // The count must cover all entries, also those whose value was already in the file.
  EXPECT_EQ(ini->WriteStrings(once, kServiceEntries), kServiceEntries.size());
  // Both files come from the same implementation, so their bytes can be compared whatever its
  // layout.
  EXPECT_EQ(Visible(ReadBytes(once).value_or("<no file>")),
            Visible(ReadBytes(single).value_or("<no file>")));
}

class NoRegistrationTest : public ::testing::TestWithParam<IniImplementation> {
 protected:
  TempFolder system_;
  // Members are initialized in the order of their declaration, so system_ has to stand above this
  // line.
  std::string file_ = ServiceFilePath(system_.Path());
  std::unique_ptr<IniFiles> ini_ = GetParam().make();
};

// The check for the file has to come before any write: the Windows INI routines, for one, create a
// missing file when they write to it.
TEST_P(NoRegistrationTest, MissingFileIsNeverCreated) {
  RegisterProviderService(*ini_, system_.Path());
  EXPECT_FALSE(std::filesystem::exists(file_));
}

// The folder must also stay empty, so that nothing is written inside it in place of the file.
TEST_P(NoRegistrationTest, FolderOfTheFileNameIsNoFile) {
  std::filesystem::create_directory(file_);
  RegisterProviderService(*ini_, system_.Path());
  EXPECT_TRUE(std::filesystem::is_directory(file_));
  EXPECT_TRUE(std::filesystem::is_empty(file_));
}

#ifdef _WIN32
TEST_P(NoRegistrationTest, HiddenOrSystemFileCountsAsMissing) {
  for (const DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    SCOPED_TRACE(attribute);
    WriteBytes(file_, kInstalled);
    ASSERT_TRUE(SetFileAttributesA(file_.c_str(), attribute));
    // Confirms that the file system kept the attribute; otherwise a failure below would say
    // nothing about the registration.
    ASSERT_EQ(GetFileAttributesA(file_.c_str()) & attribute, attribute);
    RegisterProviderService(*ini_, system_.Path());
    // Cleared before the next round writes the file again, because Windows can refuse to overwrite
    // a hidden or system file.
    SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
    // ReadBytes gives an optional, so a file that is gone differs from kInstalled as well.
    EXPECT_EQ(ReadBytes(file_), kInstalled);
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Implementations, NoRegistrationTest,
                         ::testing::ValuesIn(IniImplementations()),
                         [](const ::testing::TestParamInfo<IniImplementation>& info) {
                           return std::string(info.param.name);
                         });

// The registration has to come back without an exception and leave every byte in place; the file's
// content is the only evidence looked at.
TEST(RegistrationFailureTest, ReadOnlyFileStaysAsItWas) {
  TempFolder system;
  const std::string file = ServiceFilePath(system.Path());
  WriteBytes(file, kInstalled);
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
#else
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
#endif
  RegisterProviderService(*PortableIniFiles(), system.Path());
#ifdef _WIN32
  // Windows does not delete a read-only file, so the attribute goes before the temporary folder
  // does. On other systems deleting depends on the folder's permissions and needs no such step.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
  EXPECT_EQ(ReadBytes(file), kInstalled);
}

// Passes reads through and refuses one write, as a full disk or a file locked for a moment
// would.
class OneFailingWrite : public IniFiles {
 public:
  // failingWrite counts from 1. The real object is only referred to and must outlive this one.
  OneFailingWrite(IniFiles& real, int failingWrite) : real_(real), failingWrite_(failingWrite) {}
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue,
                         std::size_t bufferSize) const override {
    return real_.ReadString(file, section, key, defaultValue, bufferSize);
  }
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    // The count goes up before the comparison and includes the refused write: with 5, four writes
    // go through, the fifth returns false without touching the file, and the sixth goes through
    // again. WriteStrings is left to the base class.
    if (++writes_ == failingWrite_) return false;
    return real_.WriteString(file, section, key, value);
  }

 private:
  IniFiles& real_;
  int failingWrite_;
  int writes_ = 0;
};

TEST(RegistrationFailureTest, FailurePartWayIsCompletedByTheNextActivation) {
  TempFolder system;
  const std::string file = ServiceFilePath(system.Path());
  WriteBytes(file, kInstalled);
  const std::unique_ptr<IniFiles> real = PortableIniFiles();
  OneFailingWrite failing(*real, 5);

  RegisterProviderService(failing, system.Path());
  EXPECT_EQ(ReadIniValue(*real, file, "Services", "DOVRENIXAB", "<none>"), "");
  EXPECT_EQ(ReadIniValue(*real, file, "DOVRENIXAB", "PR_SERVICE_SUPPORT_FILES", "<none>"),
            "\\dovrenixab.dll");

  // Uses the real writer, as if the cause of the failure had passed. The result must equal that of
  // a run that never failed, with no entry doubled or out of place.
  RegisterProviderService(*real, system.Path());
  EXPECT_EQ(Visible(ReadBytes(file).value_or("")), Visible(kRegistrationCases[0].after));
}

TEST(ReadIniValueTest, CutsTo80Characters) {
  TempFolder folder;
  const std::string file = folder.File("long.ini");
  const std::string longValue(100, 'v');
  WriteBytes(file, "[A]\r\nk=" + longValue + "\r\n");
  const std::unique_ptr<IniFiles> ini = NativeIniFiles();
  EXPECT_EQ(ReadIniValue(*ini, file, "A", "k", ""), std::string(80, 'v'));
  // The default is cut like a stored value: the key is missing, and 100 characters come back as
  // 80.
  EXPECT_EQ(ReadIniValue(*ini, file, "A", "missing", longValue), std::string(80, 'v'));
}

TEST(ServiceFilePathTest, JoinsWithTheNativeSeparator) {
#ifdef _WIN32
  EXPECT_EQ(ServiceFilePath("C:\\WINDOWS\\SYSTEM32"), "C:\\WINDOWS\\SYSTEM32\\mapisvc.inf");
#else
  EXPECT_EQ(ServiceFilePath("/wine/drive_c/windows/system32"),
            "/wine/drive_c/windows/system32/mapisvc.inf");
#endif
}

// The activation itself: the platform's system directory and INI routines.
TEST(PlatformRegistrationTest, RegistersInTheSystemDirectory) {
#ifdef _WIN32
  // The test prefix's own system32, read back through the Windows routines.
  const std::string file = ServiceFilePath(SystemDirectory());
  // Empty when there was no such file; the end of the test then removes the file instead of
  // writing the old bytes back.
  const std::optional<std::string> saved = ReadBytes(file);
#else
  TempFolder prefix;
  const char* oldPrefix = std::getenv("WINEPREFIX");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::optional<std::string> savedPrefix =
      oldPrefix ? std::optional<std::string>(oldPrefix) : std::nullopt;
  ::setenv("WINEPREFIX", prefix.Path().c_str(), 1);
  std::filesystem::create_directories(prefix.File("drive_c/windows/system32"));
  const std::string file = prefix.File("drive_c/windows/system32/mapisvc.inf");
#endif
  WriteBytes(file, kInstalled);
  // Without arguments the registration takes the platform's own directory and INI routines, so the
  // file must lie where those look.
  RegisterProviderService();
  // Read before the clean-up, which on Windows removes or replaces the file.
  const std::string registered = ReadBytes(file).value_or("");
#ifdef _WIN32
  auto read = [&](const char* section, const char* key) {
    // Room for 80 characters and the terminating zero.
    char value[81] = {};
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
    return std::string(value);
  };
#else
  const std::unique_ptr<IniFiles> ini = NativeIniFiles();
  auto read = [&](const char* section, const char* key) {
    return ReadIniValue(*ini, file, section, key, "<none>");
  };
#endif
  // EXPECT rather than ASSERT, here and below: an early return would skip restoring the file or
  // the environment.
  for (const IniEntry& entry : kServiceEntries) {
    EXPECT_EQ(read(entry.section.c_str(), entry.key.c_str()), entry.value)
        << entry.section << "/" << entry.key;
  }
  // The service that was there before must come through the rewrite unchanged.
  EXPECT_EQ(read("ExampleMail", "PR_SERVICE_DLL_NAME"), "example.dll");

#ifdef _WIN32
  if (saved) {
    WriteBytes(file, *saved);
  } else {
    std::filesystem::remove(file);
  }
#else
  // A variable that was unset is unset again, not set to an empty string, so later tests in this
  // process find the environment as it was.
  if (savedPrefix) {
    ::setenv("WINEPREFIX", savedPrefix->c_str(), 1);
  } else {
    ::unsetenv("WINEPREFIX");
  }
#endif
  EXPECT_FALSE(registered.empty());
}

}  // namespace
}  // namespace corvane
