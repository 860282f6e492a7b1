// The registry store's layout as another reader finds it: Windows' own reg.exe, run from
// inside the test, reads what the store wrote where the provider looks for it.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/win32/registry_settings_store.h"

namespace corvane {
namespace {

// The text-mode pipe turns reg.exe's line ends into "\n".
std::string RegQuery(const std::string& key) {
  const std::string command = "reg query \"HKCU\\" + key + "\" /s 2>&1";
  FILE* pipe = _popen(command.c_str(), "r");
  std::string output;
  if (!pipe) return output;
  char buffer[512];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  _pclose(pipe);
  return output;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(RegistryStore, WritesTheLayoutTheProviderReads) {
  RegistrySettingsStore store;
  const std::string name = "Layout Check " + std::to_string(GetCurrentProcessId());
  const std::string section = "Address Books\\" + name;
  const std::string key = std::string(kRegistrySettingsRoot) + "\\NIMBRA\\" + section;
  store.WriteValue("NIMBRA", section, "DisplayName", name);
  store.WriteValue("NIMBRA", section, "Path", "C:\\Nimbra\\~phone.isd");
  store.WriteValue("NIMBRA", "ADDRESS BOOKS\\" + name, "SearchField", "");
  store.WriteValue("NIMBRA", section + "\\Inner", "Path", "nested");

  const std::string output = RegQuery(key);
  EXPECT_TRUE(Holds(output,
                    "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\"
                    "Address Books\\" +
                        name + "\n"))
      << output;
  EXPECT_TRUE(Holds(output, "    DisplayName    REG_SZ    " + name + "\n")) << output;
  EXPECT_TRUE(Holds(output, "    Path    REG_SZ    C:\\Nimbra\\~phone.isd\n")) << output;
  EXPECT_TRUE(Holds(output, "    SearchField    REG_SZ    \n")) << output;
  EXPECT_TRUE(Holds(output, name + "\\Inner\n    Path    REG_SZ    nested\n")) << output;

  store.DeleteSection("NIMBRA", section);
  EXPECT_FALSE(Holds(RegQuery(key), "REG_SZ"));
  EXPECT_EQ(store.ReadValue("NIMBRA", section + "\\Inner", "Path", "<none>"), "<none>");
}

// A failure of the registry itself comes back as an error that names the key.
TEST(RegistryStore, ARefusedWriteIsAnErrorNamingTheKey) {
  RegistrySettingsStore store;
  const std::string application = "Corvane Test " + std::to_string(GetCurrentProcessId());
  try {
    store.WriteValue(application, "Main", std::string(20000, 'k'), "value");
    ADD_FAILURE() << "the registry took a value name of 20000 characters";
  } catch (const StoreError& error) {
    EXPECT_TRUE(Holds(error.what(), "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\" +
                                        application + "\\Main"))
        << error.what();
  }
  RegDeleteTreeA(HKEY_CURRENT_USER,
                 (std::string(kRegistrySettingsRoot) + "\\" + application).c_str());
}

}  // namespace
}  // namespace corvane
