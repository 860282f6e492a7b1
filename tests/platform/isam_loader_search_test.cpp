// The loader's search from a program folder that has no library of its own (ISAM_EXPECT_FOUND
// 0) or one in the packaged place <folder>/../lib/corvane/ (ISAM_EXPECT_FOUND 1). With
// ISAM_CURRENT_FOLDER the test first moves into a folder that holds a library, which the
// search must not take.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/isam_library.h"

namespace corvane {
namespace {

TEST(ISAM_SEARCH_SUITE, LoadsOnlyFromTheSearchedFolders) {
#ifdef ISAM_CURRENT_FOLDER
  std::filesystem::current_path(ISAM_CURRENT_FOLDER);
  ASSERT_TRUE(std::filesystem::exists(ISAM_CURRENT_FOLDER "/" ISAM_FILE_NAME));
#endif
  std::unique_ptr<IsamLibrary> library = LoadIsamLibrary();
  std::string fileName = "x";
  int32_t handle = 0;
  const int16_t status = library->VmxOpen(fileName, 0, 3, handle, "");
  if (ISAM_EXPECT_FOUND) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(handle, 41);
  } else {
    EXPECT_NE(status, 0);
    EXPECT_EQ(handle, 0);
    EXPECT_NE(library->VmxBOF(handle, 5), 0);
    EXPECT_NE(library->VmxClose(handle), 0);
  }
}

}  // namespace
}  // namespace corvane
