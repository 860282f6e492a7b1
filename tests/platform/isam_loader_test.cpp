// The loader against a fake library under the real file name in this program's folder, and
// against files that are missing or lack an operation.

#include <gtest/gtest.h>

#include <string>

#include "platform/isam_library.h"

namespace corvane {
namespace {

TEST(IsamLoader, FindsTheLibraryInTheProgramFolder) {
  std::unique_ptr<IsamLibrary> library = LoadIsamLibrary();
  std::string fileName = "C:\\data\\~phone";
  int32_t handle = 0;
  EXPECT_EQ(library->VmxOpen(fileName, 0, 3, handle, "access"), 0);
  EXPECT_EQ(handle, 41);
  EXPECT_EQ(fileName, "opened:C:\\data\\~phone");
  EXPECT_EQ(library->VmxBOF(handle, 5), 0);
  EXPECT_EQ(library->VmxClose(handle), 0);
}

TEST(IsamLoader, TextsCrossAsBytesAndComeBack) {
  // By exact path, as the failing cases below load theirs.
  std::unique_ptr<IsamLibrary> library = LoadIsamLibraryFile(ISAM_APP_LIBRARY);
  std::string fileName = "x";
  int32_t handle = 0;
  ASSERT_EQ(library->VmxOpen(fileName, 0, 3, handle, ""), 0);

  // A zero byte and byte 128 are ordinary bytes of a probe.
  std::string probe("Blue\0\x80", 6), key, entryText;
  IsamExtraValue extra;
  EXPECT_EQ(library->VmxGet(handle, 5, 8194, probe, key, entryText, extra), 0);
  EXPECT_EQ(key, std::string("Blue\0\x80!", 7));
  EXPECT_EQ(probe, std::string("Blue\0\x80", 6));
  // What the library left is what the next call hands it; on Windows the library itself
  // checks its VARIANT, which Corvane cannot read, and fails the call when it changed.
  EXPECT_EQ(library->VmxGet(handle, 5, 8193, probe, key, entryText, extra), 8193 - 8194);
  EXPECT_EQ(entryText, "ee");
#ifndef _WIN32
  EXPECT_EQ(extra.kind, 1);
  EXPECT_EQ(extra.number, 2);
  EXPECT_EQ(extra.text, "xx");
#endif

  // Texts pointed at each other's bytes come back as the library left them, neither taken
  // back over the other.
  probe = "swap";
  key = "a key longer than any short text";
  EXPECT_EQ(library->VmxGet(handle, 5, 8194, probe, key, entryText, extra), 0);
  EXPECT_EQ(probe, "a key longer than any short text");
  EXPECT_EQ(key, "swap");
  library->VmxClose(handle);
}

TEST(IsamLoader, LibraryThatCannotServeFailsEveryCall) {
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"missing file", std::string(ISAM_PARTIAL_LIBRARY) + ".absent"},
      {"empty path", ""},
      {"library without VmxClose", ISAM_PARTIAL_LIBRARY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<IsamLibrary> library = LoadIsamLibraryFile(c.path);
    std::string fileName = "x", probe = "p", key = "k", entryText = "e";
    int32_t handle = 7;
    IsamExtraValue extra;
    EXPECT_NE(library->VmxOpen(fileName, 0, 3, handle, ""), 0);
    EXPECT_NE(library->VmxBOF(handle, 5), 0);
    EXPECT_NE(library->VmxGet(handle, 5, 8194, probe, key, entryText, extra), 0);
    EXPECT_NE(library->VmxClose(handle), 0);
    // Nothing was called: the open of the partial library would have replaced these.
    EXPECT_EQ(handle, 7);
    EXPECT_EQ(fileName, "x");
    EXPECT_EQ(key, "k");
  }
}

}  // namespace
}  // namespace corvane
