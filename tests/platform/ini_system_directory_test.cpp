#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/ini_files.h"
#include "platform/ini_test_files.h"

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

// The service file's readers are 32-bit programs: in a 64-bit prefix their system32 is
// syswow64, the folder that only such a prefix has.
TEST(SystemDirectoryPrefixTest, IsTheFolderThatThePrefixs32BitProgramsSee) {
  struct Layout {
    const char* name;
    std::vector<std::string> folders;  // under drive_c/windows
    std::vector<std::string> files;
    std::string expected;
  };
  const Layout layouts[] = {
      {"32-bit prefix", {"system32"}, {}, "system32"},
      {"64-bit prefix", {"system32", "syswow64"}, {}, "syswow64"},
      {"a file named syswow64", {"system32"}, {"syswow64"}, "system32"},
      {"no prefix yet", {}, {}, "system32"},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    corvane::testing::TempFolder prefix;
    const std::filesystem::path windows = std::filesystem::path(prefix.Path()) / "drive_c/windows";
    for (const std::string& folder : layout.folders)
      std::filesystem::create_directories(windows / folder);
    for (const std::string& file : layout.files)
      corvane::testing::WriteBytes((windows / file).string(), "");
    ScopedVariable variable("WINEPREFIX", prefix.Path());
    EXPECT_EQ(SystemDirectory(), (windows / layout.expected).string());
  }
}

#endif

}  // namespace
}  // namespace corvane
