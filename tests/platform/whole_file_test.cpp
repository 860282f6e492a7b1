// Whole files: the bounded reader, which reads ordinary files only and never waits, whole or
// in parts; and the one writer, what it refuses to replace, what it keeps, and that nothing
// planted beside the target or a failed step can make it write anywhere else or leave a
// temporary behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace corvane {
namespace {

using testing::FolderEntries;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(ReadOrdinaryFile, ReadsAFileUpToTheLimitAndRefusesALargerOne) {
  TempFolder folder;
  const std::string file = folder.File("in.reg");
  std::string bytes = "left over";
  WriteBytes(file, "0123456789");
  EXPECT_EQ(ReadOrdinaryFile(file, 10, bytes), "");
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(ReadOrdinaryFile(file, 9, bytes), "it holds more than the 0 MB such a file may hold");
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadOrdinaryFile(folder.File("missing"), 10, bytes), "it does not exist");
  EXPECT_EQ(ReadOrdinaryFile(folder.Path(), 10, bytes), "it is a folder");
}

// The opened reader serves the record reads of the category names and the import's reading
// in parts: reads go on where the last one ended, a read at an offset past the end reads
// nothing, and the spare room asked for is there without the bytes moving.
TEST(FileReader, ReadsInPartsAndAtAnOffset) {
  TempFolder folder;
  const std::string file = folder.File("records");
  WriteBytes(file, "0123456789");
  FileReader reader;
  ASSERT_EQ(reader.Open(file, 10), "");
  EXPECT_EQ(reader.Size(), 10u);
  char part[4] = {};
  ASSERT_EQ(reader.Read(part, 4), 4u);
  EXPECT_EQ(std::string(part, 4), "0123");
  ASSERT_EQ(reader.ReadAt(8, part, 4), 2u);
  EXPECT_EQ(std::string(part, 2), "89");
  EXPECT_EQ(reader.ReadAt(20, part, 4), 0u);
  EXPECT_EQ(reader.Open(file, 9), "it holds more than the 0 MB such a file may hold");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_FALSE(reader.Read(part, 4));

  std::string bytes;
  ASSERT_EQ(ReadOrdinaryFile(file, kAnyFileSize, bytes, 100), "");
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_GE(bytes.capacity(), 110u);
}

#ifndef _WIN32
// A pipe would hang the read until a writer came, a device like /dev/zero would fill memory:
// both are refused at once.
TEST(ReadOrdinaryFile, RefusesAPipeAndADeviceWithoutWaiting) {
  TempFolder folder;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string bytes;
  const std::string notAFile = "it is not an ordinary file (a device, a pipe or the like)";
  EXPECT_EQ(ReadOrdinaryFile(fifo, 1 << 20, bytes), notAFile);
  EXPECT_EQ(ReadOrdinaryFile("/dev/zero", 1 << 20, bytes), notAFile);
  EXPECT_EQ(bytes, "");
}
#endif

TEST(ReplaceFileContents, WritesANewFileAndReplacesAnOldOne) {
  TempFolder folder;
  const std::string file = folder.File("out.reg");
  EXPECT_EQ(ReplaceFileContents(file, "first"), "");
  EXPECT_EQ(ReplaceFileContents(file, "second"), "");
  EXPECT_EQ(ReadBytes(file), "second");
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.reg"});
  EXPECT_EQ(ReplaceFileContents(folder.File("missing") + "/out.reg", "x"),
            "its folder does not exist");
}

// Bytes made while they are written go in as one file; a producer that gives up half-way
// leaves the old file as it was, and no temporary beside it.
TEST(ReplaceFileContents, TakesBytesInPartsAndAProducerThatThrowsChangesNothing) {
  TempFolder folder;
  const std::string file = folder.File("out.reg");
  WriteBytes(file, "old");
  EXPECT_EQ(ReplaceFileContentsWith(file,
                                    [](const std::function<bool(std::string_view)>& write) {
                                      EXPECT_TRUE(write("first "));
                                      EXPECT_TRUE(write(""));
                                      EXPECT_TRUE(write("second"));
                                    }),
            "");
  EXPECT_EQ(ReadBytes(file), "first second");

  EXPECT_THROW(ReplaceFileContentsWith(file,
                                       [](const std::function<bool(std::string_view)>& write) {
                                         write(std::string(100000, 'x'));
                                         throw std::runtime_error("refused");
                                       }),
               std::runtime_error);
  EXPECT_EQ(ReadBytes(file), "first second");
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.reg"});
}

TEST(ReplaceFileContents, RefusesAFolder) {
  TempFolder folder;
  EXPECT_EQ(ReplaceFileContents(folder.Path(), "x"), "it is a folder");
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

#ifndef _WIN32
// A pipe, a socket or a device would be replaced by an ordinary file (a device node by root),
// or a pipe block the writer: each is refused and stays what it was.
TEST(ReplaceFileContents, RefusesWhatIsNotAnOrdinaryFileAndALinkToNothing) {
  TempFolder folder;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = folder.File("socket");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string dangling = folder.File("dangling");
  ASSERT_EQ(::symlink(folder.File("nothing").c_str(), dangling.c_str()), 0);
  const std::string toFifo = folder.File("to-fifo");
  ASSERT_EQ(::symlink(fifo.c_str(), toFifo.c_str()), 0);

  const std::string notAFile = "it is not an ordinary file (a device, a pipe or the like)";
  EXPECT_EQ(ReplaceFileContents(fifo, "x"), notAFile);
  EXPECT_EQ(ReplaceFileContents(socketPath, "x"), notAFile);
  EXPECT_EQ(ReplaceFileContents(toFifo, "x"), notAFile);
  EXPECT_EQ(ReplaceFileContents(dangling, "x"), "it is a link to a file that does not exist");
  ::close(listening);

  struct stat info {};
  ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::stat(socketPath.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_FALSE(std::filesystem::exists(folder.File("nothing")));
  EXPECT_EQ(FolderEntries(folder.Path()),
            (std::vector<std::string>{"dangling", "fifo", "socket", "to-fifo"}));
}

// A link is followed: the file it names gets the bytes and keeps its permissions, the link
// stays a link.
TEST(ReplaceFileContents, FollowsALinkAndKeepsThePermissions) {
  TempFolder folder, links;
  const std::string file = folder.File("out.reg");
  WriteBytes(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const std::string link = links.File("link.reg");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  EXPECT_EQ(ReplaceFileContents(link, "new"), "");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(file), "new");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.reg"});
}

// Links planted under the names that a writer counting its temporaries would use next lead
// nowhere: the temporary is made exclusively under a name nobody can foresee.
TEST(ReplaceFileContents, PlantedLinksBesideTheTargetAreNeverWrittenThrough) {
  TempFolder folder, elsewhere;
  const std::string victim = elsewhere.File("victim");
  WriteBytes(victim, "precious");
  const std::string pid = std::to_string(::getpid());
  for (int n = 0; n < 1000; ++n) {
    const std::string name = "~out.reg.corvane-ini." + pid + "." + std::to_string(n) + ".tmp";
    ASSERT_EQ(::symlink(victim.c_str(), folder.File(name).c_str()), 0);
  }
  EXPECT_EQ(ReplaceFileContents(folder.File("out.reg"), "exported"), "");
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_EQ(ReadBytes(folder.File("out.reg")), "exported");
  EXPECT_FALSE(std::filesystem::is_symlink(folder.File("out.reg")));
  EXPECT_EQ(FolderEntries(folder.Path()).size(), 1001u);
}

// A write that fails once the temporary exists (here the file size limit; a full disk is the
// same) leaves the target as it was and no temporary beside it.
TEST(ReplaceFileContents, AFailedWriteLeavesTheTargetAndNoTemporary) {
  TempFolder folder;
  const std::string file = folder.File("out.reg");
  WriteBytes(file, "old");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string problem = ReplaceFileContents(file, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, previous);
  EXPECT_EQ(problem.rfind("the write failed: ", 0), 0u) << problem;
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.reg"});
}
#else
// A rename that fails once the temporary is written (another program holds the target open
// without letting it be replaced) leaves the target as it was and no temporary beside it.
TEST(ReplaceFileContents, AFailedRenameLeavesTheTargetAndNoTemporary) {
  TempFolder folder;
  const std::string file = folder.File("out.reg");
  WriteBytes(file, "old");
  HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string problem = ReplaceFileContents(file, "new");
  CloseHandle(held);
  EXPECT_EQ(problem, "the new file could not take the old one's place");
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"out.reg"});
}
#endif

}  // namespace
}  // namespace corvane
