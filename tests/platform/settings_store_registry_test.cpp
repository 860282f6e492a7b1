// The registry store's layout as another reader finds it: Windows' own reg.exe, run from
// inside the test, reads what the store wrote where the provider looks for it.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/registry_settings_store.h"

namespace corvane {
namespace {

// The text-mode pipe turns reg.exe's line ends into "\n".
std::string RegQuery(const std::string& key) {
  // The quotes keep a key with spaces one argument, /s lists the keys below it as well, and 2>&1
  // brings the message about a missing key into the same text.
  const std::string command = "reg query \"HKCU\\" + key + "\" /s 2>&1";
  FILE* pipe = _popen(command.c_str(), "r");
  std::string output;
  if (!pipe) return output;
  char buffer[512];
  // Output longer than the buffer arrives in pieces, 1200 bytes as 512, 512 and 176. Each is
  // appended by its count, because fread puts no zero at the end.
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
  // NIMBRA is a fixed application name, so the process id keeps this run's section apart from
  // others, and only that section is deleted at the end.
  const std::string name = "Layout Check " + std::to_string(GetCurrentProcessId());
  const std::string section = "Address Books\\" + name;
  const std::string key = std::string(kRegistrySettingsRoot) + "\\NIMBRA\\" + section;
  store.WriteValue("NIMBRA", section, "DisplayName", name);
  store.WriteValue("NIMBRA", section, "Path", "C:\\Nimbra\\~phone.isd");
  // Other capitals must lead to the same key: the query below looks only under the first spelling,
  // and must find this value there.
  store.WriteValue("NIMBRA", "ADDRESS BOOKS\\" + name, "SearchField", "");
  store.WriteValue("NIMBRA", section + "\\Inner", "Path", "nested");

  const std::string output = RegQuery(key);
  // The line end after the name makes this match the section's own line, not the line of its Inner
  // key, which goes on with a backslash.
  EXPECT_TRUE(Holds(output,
                    "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\"
                    "Address Books\\" +
                        name + "\n"))
      << output;
  EXPECT_TRUE(Holds(output, "    DisplayName    REG_SZ    " + name + "\n")) << output;
  EXPECT_TRUE(Holds(output, "    Path    REG_SZ    C:\\Nimbra\\~phone.isd\n")) << output;
  // An empty value still has its line, ending in the separator after the type.
  EXPECT_TRUE(Holds(output, "    SearchField    REG_SZ    \n")) << output;
  // reg.exe prints a key's values right below its name, so matching across the line end proves
  // that this Path belongs to Inner.
  EXPECT_TRUE(Holds(output, name + "\\Inner\n    Path    REG_SZ    nested\n")) << output;

  store.DeleteSection("NIMBRA", section);
  // Every value was written as REG_SZ, so the type's absence shows that none is left, in Inner
  // either.
  EXPECT_FALSE(Holds(RegQuery(key), "REG_SZ"));
  EXPECT_EQ(store.ReadValue("NIMBRA", section + "\\Inner", "Path", "<none>"), "<none>");
}

// A failure of the registry itself comes back as an error that names the key.
TEST(RegistryStore, ARefusedWriteIsAnErrorNamingTheKey) {
  RegistrySettingsStore store;
  const std::string application = "Corvane Test " + std::to_string(GetCurrentProcessId());
  try {
    // Windows limits a value name to 16,383 characters, so the registry itself refuses this one
    // while the section name is fine.
    store.WriteValue(application, "Main", std::string(20000, 'k'), "value");
    // Not a fatal failure, so the clean-up at the end of the test still runs.
    ADD_FAILURE() << "the registry took a value name of 20000 characters";
  } catch (const StoreError& error) {
    EXPECT_TRUE(Holds(error.what(), "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\" +
                                        application + "\\Main"))
        << error.what();
  }
  // The keys may have been made before the value was refused. The result is ignored because there
  // may equally be nothing to delete.
  RegDeleteTreeA(HKEY_CURRENT_USER,
                 (std::string(kRegistrySettingsRoot) + "\\" + application).c_str());
}

// The listing with values reads each child from the section opened once; it must give what
// ListSubsections and a ReadValue per name give: every child once, in the registry's order,
// with exactly that child's text, and the default where the value is missing, is no text or
// is the wrong key's.
TEST(RegistryStore, SubsectionsWithValueMatchListAndRead) {
  RegistrySettingsStore store;
  const std::string application = "Corvane Visit " + std::to_string(GetCurrentProcessId());
  const std::string longPath(700, 'p');
  struct Child {
    const char* section;
    std::string path;
  };
  // Deeper must neither be listed nor lend its value to Alpha, and Bare exists only through its
  // child. The last two merely begin like "Address Books" and must stay out.
  const Child children[] = {{"Address Books\\Alpha", "path 1"},
                            {"Address Books\\alpha two", "path 2"},
                            {"Address Books\\Alpha\\Deeper", "deeper"},
                            {"Address Books\\Bare\\Child", "child only"},
                            {"Address Books\\Gamma]", ""},
                            {"Address Books\\Long", longPath},
                            {"Address Books]", "beside"},
                            {"Address Booksx\\Other", "other"}};
  for (const Child& child : children)
    store.WriteValue(application, child.section, "Path", child.path);
  store.WriteValue(application, "Address Books\\NoPath", "DisplayName", "NoPath");
  // This write also creates the key, which RegOpenKeyExA below would not do.
  store.WriteValue(application, "Address Books\\Number", "DisplayName", "Number");
  HKEY number = nullptr;
  const std::string numberKey =
      std::string(kRegistrySettingsRoot) + "\\" + application + "\\Address Books\\Number";
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, numberKey.c_str(), 0, KEY_SET_VALUE, &number),
            ERROR_SUCCESS);
  const DWORD seven = 7;
  // Written past the store, which writes text only. The listing must give the default for this
  // number, not "7".
  RegSetValueExA(number, "Path", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof seven);
  RegCloseKey(number);

  using Seen = std::vector<std::pair<std::string, std::string>>;
  auto collect = [&](bool fromOneOpening, const std::string& section) {
    Seen seen;
    auto visit = [&](std::string_view name, std::string_view value) {
      // The views are copied into strings here, so the list does not depend on their bytes after
      // the visit.
      seen.emplace_back(name, value);
    };
    if (fromOneOpening) {
      store.VisitSubsectionsWithValue(application, section, "PATH", "<none>", visit);
    } else {
      // Naming the base class bypasses the registry store's override and runs the general version,
      // which serves as the reference.
      store.SettingsStore::VisitSubsectionsWithValue(application, section, "PATH", "<none>", visit);
    }
    return seen;
  };
  const Seen expected = collect(false, "address books");
  EXPECT_EQ(collect(true, "address books"), expected);
  // Spelled out as well, because the two ways could agree on the same wrong list.
  EXPECT_EQ(expected, (Seen{{"Alpha", "path 1"},
                            {"alpha two", "path 2"},
                            {"Bare", "<none>"},
                            {"Gamma]", ""},
                            {"Long", longPath},
                            {"NoPath", "<none>"},
                            {"Number", "<none>"}}));
  // A section that does not exist gives no visits and no error.
  EXPECT_TRUE(collect(true, "Address Books\\Missing").empty());

  RegDeleteTreeA(HKEY_CURRENT_USER,
                 (std::string(kRegistrySettingsRoot) + "\\" + application).c_str());
}

}  // namespace
}  // namespace corvane
