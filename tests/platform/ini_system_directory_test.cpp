/*
 * Checks the folder that SystemDirectory returns. On Windows it must equal the answer of the
 * system call; elsewhere it is built from WINEPREFIX or, failing that, HOME. Those cases change
 * the environment of the whole process, so each variable is held by an object that puts it back
 * when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/ini_files.h"

namespace corvane {
namespace {

#ifdef _WIN32

TEST(SystemDirectoryTest, IsTheWindowsSystemDirectory) {
  char expected[MAX_PATH + 1] = {};
  ASSERT_GT(GetSystemDirectoryA(expected, sizeof expected), 0u);
  EXPECT_EQ(SystemDirectory(), expected);
  EXPECT_NE(SystemDirectory().back(), '\\');
}

#else

// Sets or removes one environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied at once, because the setenv or unsetenv below may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

struct DirectoryCase {
  const char* name;
  // No value means unset and "" means set but empty; both fall back to home.
  std::optional<std::string> winePrefix;
  std::optional<std::string> home;
  std::string expected;
};

// Both slashes of "/srv/wine//" go before the rest is joined on. The last row expects all 326
// characters, 301 of prefix and 25 of fixed path, uncut.
const DirectoryCase kDirectoryCases[] = {
    {"WinePrefix", "/srv/wine", "/home/u", "/srv/wine/drive_c/windows/system32"},
    {"WinePrefixWithTrailingSlash", "/srv/wine//", "/home/u", "/srv/wine/drive_c/windows/system32"},
    {"HomeWhenPrefixUnset", std::nullopt, "/home/u", "/home/u/.wine/drive_c/windows/system32"},
    {"HomeWhenPrefixEmpty", "", "/home/u", "/home/u/.wine/drive_c/windows/system32"},
    {"LongerThanTheOriginalBuffer", "/" + std::string(300, 'p'), "/home/u",
     "/" + std::string(300, 'p') + "/drive_c/windows/system32"},
};

class SystemDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(SystemDirectoryTest, FollowsTheWinePrefix) {
  const DirectoryCase& directory = GetParam();
  ScopedVariable prefix("WINEPREFIX", directory.winePrefix);
  ScopedVariable home("HOME", directory.home);
  EXPECT_EQ(SystemDirectory(), directory.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemDirectoryTest, ::testing::ValuesIn(kDirectoryCases),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) {
                           return std::string(info.param.name);
                         });

#endif

}  // namespace
}  // namespace corvane
