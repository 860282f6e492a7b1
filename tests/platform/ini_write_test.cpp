// Writes of one INI entry. Our writer's bytes are checked exactly; in the Windows build the
// Windows routine writes the same entry into a copy and both files must read back alike
// (its writer reformats the whole file, so only the values can be compared).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/ini_files.h"
#include "platform/ini_test_files.h"

namespace corvane {
namespace {

#ifdef _WIN32
using testing::ParsedByWindows;
#endif
using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempFolder;
using testing::Visible;
using testing::WriteBytes;
using namespace std::string_literals;

struct WriteCase {
  const char* name;
  std::string before;  // no file at all when missingFile
  std::string section;
  std::string key;
  std::string value;
  std::string after;  // our writer's bytes; the untouched file when the write is refused
  bool accepted = true;
  bool missingFile = false;
  bool windowsWrites = false;  // refused by our writer, but the Windows routine writes it
};

const WriteCase kWriteCases[] = {
    {"ReplacesInPlaceKeepingSpelling", "[A]\r\n  Key = old  \r\nz=1\r\n", "a", "KEY", "new",
     "[A]\r\n  Key = new\r\nz=1\r\n"},
    {"ReplacesQuotedValue", "[A]\r\nk=\"old\"\r\n", "A", "k", "new", "[A]\r\nk=new\r\n"},
    {"GivesEntryWithoutEqualsAValue", "[A]\r\nNoValue\r\nz=1\r\n", "A", "novalue", "now",
     "[A]\r\nNoValue=now\r\nz=1\r\n"},
    {"ReplacesFirstOfDuplicates", "[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n", "A", "k", "9",
     "[A]\r\nk=9\r\nk=2\r\n[a]\r\nk=3\r\n"},
    {"AddsKeyAfterLastLineOfSection", "[A]\r\nx=1\r\n;note\r\n\r\n[B]\r\ny=2\r\n", "A", "new", "n",
     "[A]\r\nx=1\r\n;note\r\nnew=n\r\n\r\n[B]\r\ny=2\r\n"},
    {"AddsKeyToFirstOfDuplicateSections", "[A]\r\nx=1\r\n[a]\r\ny=2\r\n", "a", "y", "3",
     "[A]\r\nx=1\r\ny=3\r\n[a]\r\ny=2\r\n"},
    {"AddsKeyAfterHeaderOfEmptySection", "[A]\r\n\r\n[B]\r\n", "A", "k", "v",
     "[A]\r\nk=v\r\n\r\n[B]\r\n"},
    {"AppendsSectionWithLfLineEnds", "[A]\nx=1\n", "C", "k", "v", "[A]\nx=1\n[C]\nk=v\n"},
    {"AddsKeyWithCrLineEnds", "[A]\rx=1\r[B]\r", "A", "y", "2", "[A]\rx=1\ry=2\r[B]\r"},
    {"KeyIntoLastLineWithoutLineEnd", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2"},
    {"SectionAfterLastLineWithoutLineEnd", "[A]\r\nx=1", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2"},
    {"KeyAfterHeaderWithoutLineEnd", "[A]", "A", "k", "v", "[A]\r\nk=v"},
    {"KeepsByteOrderMark", "\xEF\xBB\xBF[A]\nx=1\n", "A", "y", "2", "\xEF\xBB\xBF[A]\nx=1\ny=2\n"},
    {"EntryBeforeFirstHeader", "[A]\r\n", "", "k", "v", "k=v\r\n[A]\r\n"},
    {"NamesWrittenWithoutBlanks", "[A]\r\n", " G ", "  k  ", "v", "[A]\r\n[G]\r\nk=v\r\n"},
    {"EmptyValue", "[A]\r\nk=old\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
    {"EmptyFile", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
    {"CreatesMissingFile", "", "S", "k", "v", "[S]\r\nk=v\r\n", true, true},
    {"RefusesLineBreakInValue", "[A]\r\nx=1\r\n", "E", "k", "one\r\n[A]\r\nx=evil",
     "[A]\r\nx=1\r\n", false},
    {"RefusesLineBreakInSection", "[A]\r\nx=1\r\n", "E\nF", "k", "v", "[A]\r\nx=1\r\n", false},
    {"RefusesEqualsInKey", "[A]\r\nk=1\r\n", "A", "k=q", "v", "[A]\r\nk=1\r\n", false},
    {"RefusesKeyOpeningASection", "[A]\r\nk=1\r\n", "A", "[B]", "v", "[A]\r\nk=1\r\n", false},
    {"RefusesUtf16File", "\xFF\xFE[\0A\0]\0"s, "A", "k", "v", "\xFF\xFE[\0A\0]\0"s, false, false,
     true},
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, WritesOneEntryLeavingTheRest) {
  const WriteCase& write = GetParam();
  TempFolder folder;
  const std::string file = folder.File("ours.ini");
  if (!write.missingFile) WriteBytes(file, write.before);
  const std::unique_ptr<IniFiles> ini = PortableIniFiles();

  EXPECT_EQ(ini->WriteString(file, write.section, write.key, write.value), write.accepted);
  EXPECT_EQ(Visible(ReadBytes(file).value_or("<no file>")), Visible(write.after));
  if (write.accepted) {
    EXPECT_EQ(ini->ReadString(file, write.section, write.key, "<none>", 256), write.value);
  }
  // The temporary file is gone whatever happened.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            ReadBytes(file) ? 1 : 0);

#ifdef _WIN32
  const std::string theirs = folder.File("theirs.ini");
  if (!write.missingFile) WriteBytes(theirs, write.before);
  if (!write.accepted && !write.windowsWrites) {
    // The routine itself would write these; our Windows layer refuses them as ours does.
    EXPECT_FALSE(NativeIniFiles()->WriteString(theirs, write.section, write.key, write.value));
    EXPECT_EQ(Visible(ReadBytes(theirs).value_or("<no file>")), Visible(write.before));
    return;
  }
  ASSERT_TRUE(NativeIniFiles()->WriteString(theirs, write.section, write.key, write.value));
  if (write.accepted) {
    EXPECT_EQ(ParsedByWindows(file), ParsedByWindows(theirs));
  } else {
    EXPECT_EQ(NativeIniFiles()->ReadString(theirs, write.section, write.key, "<none>", 256),
              write.value);
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                           return std::string(info.param.name);
                         });

// Writes that cannot be made leave the file as it was and say so.
class IniWriteFailureTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(file_, kContent); }

  static constexpr const char* kContent = "[A]\r\nk=1\r\n";
  TempFolder folder_;
  std::string file_ = folder_.File("service.ini");
  std::unique_ptr<IniFiles> ini_ = PortableIniFiles();
};

TEST_F(IniWriteFailureTest, ReadOnlyFileUntouched) {
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_READONLY));
#else
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
#endif
  EXPECT_FALSE(ini_->WriteString(file_, "A", "k", "2"));
  EXPECT_EQ(ReadBytes(file_), kContent);
#ifdef _WIN32
  SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

TEST_F(IniWriteFailureTest, MissingFolderCreatesNothing) {
  const std::string missing = folder_.File("no folder") + "/service.ini";
  EXPECT_FALSE(ini_->WriteString(missing, "A", "k", "2"));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("no folder")));
}

TEST_F(IniWriteFailureTest, FolderIsNoFile) {
  EXPECT_FALSE(ini_->WriteString(folder_.Path(), "A", "k", "2"));
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Path()));
}

#ifdef _WIN32
TEST_F(IniWriteFailureTest, HiddenFileStaysHidden) {
  ASSERT_TRUE(SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(ini_->WriteString(file_, "A", "k", "2"));
  EXPECT_EQ(ReadBytes(file_), "[A]\r\nk=2\r\n");
  EXPECT_EQ(GetFileAttributesA(file_.c_str()) & FILE_ATTRIBUTE_HIDDEN,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  SetFileAttributesA(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#else
TEST_F(IniWriteFailureTest, PermissionsKept) {
  ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
  EXPECT_TRUE(ini_->WriteString(file_, "A", "k", "2"));
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(file_), "[A]\r\nk=2\r\n");
}

TEST_F(IniWriteFailureTest, SymbolicLinkStaysALink) {
  const std::string link = folder_.File("link.ini");
  ASSERT_EQ(::symlink(file_.c_str(), link.c_str()), 0);
  EXPECT_TRUE(ini_->WriteString(link, "A", "k", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(file_), "[A]\r\nk=2\r\n");
}

// A process id that has just ended, for temporaries of a killed writer.
std::string EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return std::to_string(child);
}

// What a writer killed before its rename left beside the file goes with the next write of it,
// changed or not; nothing else in the folder does, whatever its name looks like.
TEST_F(IniWriteFailureTest, NextWriteRemovesOnlyLeftoverTemporaries) {
  const std::string ended = EndedProcess();
  const std::string running = std::to_string(::getppid());
  const std::string self = std::to_string(::getpid());
  const auto temporary = [](const std::string& base, const std::string& process,
                            const std::string& rest) {
    return "~" + base + ".corvane-ini." + process + "." + rest;
  };
  const std::vector<std::string> leftovers = {temporary("service.ini", ended, "0.tmp"),
                                              temporary("service.ini", ended, "17.tmp")};
  const std::vector<std::string> kept = {
      temporary("service.ini", running, "0.tmp"),    // its writer may still be at work
      temporary("service.ini", self, "0.tmp"),       // another thread's, maybe
      temporary("other.ini", ended, "0.tmp"),        // another file's
      temporary("service.ini", ended, "0.tmp.bak"),  // not exactly the name
      temporary("service.ini", ended, "x.tmp"),
      temporary("service.ini", "", "0.tmp"),
      "~service.ini." + ended + ".0.tmp",  // no mark: not this writer's
      "service.ini.corvane-ini." + ended + ".0.tmp",
      "victim",
  };

  for (const bool change : {true, false}) {
    SCOPED_TRACE(change ? "changing write" : "write that changes nothing");
    WriteBytes(file_, change ? kContent : "[A]\r\nk=2\r\n");
    for (const std::string& name : leftovers) folder_.Write(name, "half");
    for (const std::string& name : kept) folder_.Write(name, "other");
    // Names of ours on what is no file of ours: a link, a folder and a second name of a file.
    const std::string link = folder_.File(temporary("service.ini", ended, "1.tmp"));
    const std::string directory = folder_.File(temporary("service.ini", ended, "2.tmp"));
    const std::string hardLink = folder_.File(temporary("service.ini", ended, "3.tmp"));
    ASSERT_EQ(::symlink(folder_.File("victim").c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    ASSERT_EQ(::link(folder_.File("victim").c_str(), hardLink.c_str()), 0);

    EXPECT_TRUE(ini_->WriteString(file_, "A", "k", "2"));

    std::vector<std::string> expected = kept;
    for (const std::string& path : {link, directory, hardLink}) {
      expected.push_back(std::filesystem::path(path).filename().string());
    }
    expected.push_back("service.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder_.Path()), expected);
    EXPECT_EQ(ReadBytes(folder_.File("victim")), "other");
    EXPECT_EQ(ReadBytes(file_), "[A]\r\nk=2\r\n");

    for (const std::string& name : FolderEntries(folder_.Path())) {
      if (name != "service.ini") std::filesystem::remove(folder_.File(name));
    }
  }
}

// Through a link the temporaries sit beside the file it names, and are looked for there.
TEST_F(IniWriteFailureTest, LeftoverTemporaryBesideALinksTargetRemoved) {
  const std::string ended = EndedProcess();
  TempFolder links;
  const std::string link = links.File("link.ini");
  ASSERT_EQ(::symlink(file_.c_str(), link.c_str()), 0);
  folder_.Write("~service.ini.corvane-ini." + ended + ".0.tmp", "half");
  links.Write("~link.ini.corvane-ini." + ended + ".0.tmp", "not beside the file");

  EXPECT_TRUE(ini_->WriteString(link, "A", "k", "2"));
  EXPECT_EQ(FolderEntries(folder_.Path()), std::vector<std::string>{"service.ini"});
  EXPECT_EQ(FolderEntries(links.Path()),
            (std::vector<std::string>{"link.ini", "~link.ini.corvane-ini." + ended + ".0.tmp"}));
}
#endif

}  // namespace
}  // namespace corvane
