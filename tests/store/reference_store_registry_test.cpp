// The reference writers over the registry, watched at the registry's own routines: every
// call that this program makes into advapi32 goes through its import table, where the test
// puts stand-ins that log the call and pass it on. So the test sees how often a writer
// opens, creates and closes keys, and can let another process (reg.exe) read the key
// between any two of the writes, as the provider may.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/registry_settings_store.h"
#include "store/reference_store.h"

namespace corvane {
namespace {

// Swaps the address of one imported routine in this program's import table; gives the one
// it replaced, or nullptr when the program does not import the routine from that library.
void* SwapImport(const char* library, const char* routine, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), routine) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      void* replaced = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return replaced;
    }
  }
  return nullptr;
}

// The registry routines the store calls, logged while an object of this class lives.
// afterChange runs after each value written or deleted that the registry took.
class RegistryCalls {
 public:
  RegistryCalls() {
    for (Routine& r : Routines()) {
      *r.original = SwapImport("advapi32.dll", r.name, r.standIn);
      EXPECT_NE(*r.original, nullptr) << r.name << " is not imported from advapi32.dll";
    }
  }
  ~RegistryCalls() {
    for (Routine& r : Routines()) {
      if (*r.original) SwapImport("advapi32.dll", r.name, *r.original);
    }
    log().clear();
    afterChange() = nullptr;
  }
  RegistryCalls(const RegistryCalls&) = delete;
  RegistryCalls& operator=(const RegistryCalls&) = delete;

  // Calls per routine since the last Clear.
  std::map<std::string, int> Counts() const {
    std::map<std::string, int> counts;
    for (const std::string& call : log()) ++counts[call];
    return counts;
  }
  std::size_t Total() const { return log().size(); }
  void Clear() { log().clear(); }

  static std::vector<std::string>& log() {
    static std::vector<std::string> calls;
    return calls;
  }
  static std::function<void()>& afterChange() {
    static std::function<void()> call;
    return call;
  }

  // The real routines, for a test that acts as another program.
  static inline decltype(&RegDeleteTreeA) realDeleteTree = nullptr;

 private:
  struct Routine {
    const char* name;
    void** original;
    void* standIn;
  };

  static inline decltype(&RegCreateKeyExA) createKey = nullptr;
  static inline decltype(&RegOpenKeyExA) openKey = nullptr;
  static inline decltype(&RegCloseKey) closeKey = nullptr;
  static inline decltype(&RegSetValueExA) setValue = nullptr;
  static inline decltype(&RegQueryValueExA) queryValue = nullptr;
  static inline decltype(&RegDeleteValueA) deleteValue = nullptr;
  static inline decltype(&RegEnumKeyExA) enumKey = nullptr;

  static void Changed(LONG result) {
    if (result == ERROR_SUCCESS && afterChange()) afterChange()();
  }

  static LONG WINAPI CreateKey(HKEY parent, LPCSTR name, DWORD reserved, LPSTR className,
                               DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                               PHKEY opened, LPDWORD disposition) {
    log().push_back("RegCreateKeyExA");
    return createKey(parent, name, reserved, className, options, access, security, opened,
                     disposition);
  }
  static LONG WINAPI OpenKey(HKEY parent, LPCSTR name, DWORD options, REGSAM access, PHKEY opened) {
    log().push_back("RegOpenKeyExA");
    return openKey(parent, name, options, access, opened);
  }
  static LONG WINAPI CloseKey(HKEY key) {
    log().push_back("RegCloseKey");
    return closeKey(key);
  }
  static LONG WINAPI SetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD size) {
    log().push_back("RegSetValueExA");
    const LONG result = setValue(key, name, reserved, type, data, size);
    Changed(result);
    return result;
  }
  static LONG WINAPI QueryValue(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD size) {
    log().push_back("RegQueryValueExA");
    return queryValue(key, name, reserved, type, data, size);
  }
  static LONG WINAPI DeleteValue(HKEY key, LPCSTR name) {
    log().push_back("RegDeleteValueA");
    const LONG result = deleteValue(key, name);
    Changed(result);
    return result;
  }
  static LONG WINAPI DeleteTree(HKEY key, LPCSTR name) {
    log().push_back("RegDeleteTreeA");
    return realDeleteTree(key, name);
  }
  static LONG WINAPI EnumKey(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength,
                             LPDWORD reserved, LPSTR className, LPDWORD classLength,
                             PFILETIME written) {
    log().push_back("RegEnumKeyExA");
    return enumKey(key, index, name, nameLength, reserved, className, classLength, written);
  }

  static std::vector<Routine>& Routines() {
    static std::vector<Routine> routines = {
        {"RegCreateKeyExA", reinterpret_cast<void**>(&createKey),
         reinterpret_cast<void*>(&CreateKey)},
        {"RegOpenKeyExA", reinterpret_cast<void**>(&openKey), reinterpret_cast<void*>(&OpenKey)},
        {"RegCloseKey", reinterpret_cast<void**>(&closeKey), reinterpret_cast<void*>(&CloseKey)},
        {"RegSetValueExA", reinterpret_cast<void**>(&setValue), reinterpret_cast<void*>(&SetValue)},
        {"RegQueryValueExA", reinterpret_cast<void**>(&queryValue),
         reinterpret_cast<void*>(&QueryValue)},
        {"RegDeleteValueA", reinterpret_cast<void**>(&deleteValue),
         reinterpret_cast<void*>(&DeleteValue)},
        {"RegDeleteTreeA", reinterpret_cast<void**>(&realDeleteTree),
         reinterpret_cast<void*>(&DeleteTree)},
        {"RegEnumKeyExA", reinterpret_cast<void**>(&enumKey), reinterpret_cast<void*>(&EnumKey)},
    };
    return routines;
  }
};

// The references' key below HKEY_CURRENT_USER, where the provider opens it.
const std::string kReferencesKey = "Software\\VB and VBA Program Settings\\NIMBRA\\Address Books";

// A reference of the test's own, in this prefix's NIMBRA, removed afterwards.
class RegistryReference : public ::testing::Test {
 protected:
  RegistryReference() : name_("Counted " + std::to_string(GetCurrentProcessId())) {}
  ~RegistryReference() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, (kReferencesKey + "\\" + name_).c_str());
  }
  std::string Key() const { return kReferencesKey + "\\" + name_; }

  RegistrySettingsStore store_;
  ReferenceStore references_{store_};
  std::string name_;
};

ReferenceSettings EditorValues(const std::string& name, const char* logic) {
  return {name, "C:\\Nimbra\\~phone.isd", "4", "SMTP", "L, F", "05", "Smith", logic, "Q", "Y"};
}

struct CountCase {
  const char* name;
  bool storedBefore;  // the wizard wrote the reference, with an upper bound, beforehand
  std::function<void(ReferenceStore&, const std::string&)> write;
  std::map<std::string, int> expected;
};

// Four levels below HKEY_CURRENT_USER ("Software\VB and VBA Program Settings", "NIMBRA",
// "Address Books", the name), each created and closed once per reference written.
const CountCase kCountCases[] = {
    {"WizardFinish",
     false,
     [](ReferenceStore& r, const std::string& name) {
       r.WriteWizardReference(name, "C:\\Nimbra\\~phone.isd", "0", "F L");
     },
     {{"RegCreateKeyExA", 4}, {"RegSetValueExA", 9}, {"RegCloseKey", 4}}},
    {"ApplyBetween",
     false,
     [](ReferenceStore& r, const std::string& name) {
       r.WriteEditorReference(EditorValues(name, "BT"));
     },
     {{"RegCreateKeyExA", 4}, {"RegSetValueExA", 10}, {"RegCloseKey", 4}}},
    {"ApplyRemovingTheUpperBound",
     true,
     [](ReferenceStore& r, const std::string& name) {
       r.WriteEditorReference(EditorValues(name, "EQ"));
     },
     {{"RegCreateKeyExA", 4},
      {"RegSetValueExA", 9},
      {"RegQueryValueExA", 1},
      {"RegDeleteValueA", 1},
      {"RegCloseKey", 4}}},
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class ReferenceWriteCalls : public RegistryReference,
                            public ::testing::WithParamInterface<CountCase> {};

TEST_P(ReferenceWriteCalls, OpenTheKeyOnceForAllValues) {
  const CountCase& c = GetParam();
  if (c.storedBefore) {
    references_.WriteEditorReference(EditorValues(name_, "BT"));
    ASSERT_EQ(references_.ReadKey(name_, "SearchValueTwo"), "Q");
  }
  RegistryCalls calls;
  c.write(references_, name_);
  EXPECT_EQ(calls.Counts(), c.expected) << calls.Total() << " registry calls";
}

INSTANTIATE_TEST_SUITE_P(Registry, ReferenceWriteCalls, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The values of one key as reg.exe, another process, finds them: "name REG_SZ text" by name.
std::map<std::string, std::string> RegValues(const std::string& key) {
  const std::string command = "reg query \"HKCU\\" + key + "\" 2>&1";
  FILE* pipe = _popen(command.c_str(), "r");
  std::map<std::string, std::string> values;
  if (!pipe) return values;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // "    Name    REG_SZ    text"
    if (text.rfind("    ", 0) != 0) continue;
    const std::size_t type = text.find("    ", 4);
    if (type == std::string::npos) continue;
    values[text.substr(4, type - 4)] = text.substr(type + 4);
  }
  _pclose(pipe);
  return values;
}

struct Change {
  const char* key;
  const char* value;  // nullptr: the value is deleted
};

struct ReaderCase {
  const char* name;
  bool storedBefore;
  std::function<void(ReferenceStore&, const std::string&)> write;
  std::vector<Change> changes;  // in the order the writer makes them
};

const ReaderCase kReaderCases[] = {
    {"WizardFinish",
     false,
     [](ReferenceStore& r, const std::string& name) {
       r.WriteWizardReference(name, "C:\\Nimbra\\~phone.isd", "0", "F L");
     },
     {{"DisplayName", "<name>"},
      {"Path", "C:\\Nimbra\\~phone.isd"},
      {"EmailField", "0"},
      {"EmailType", "SMTP"},
      {"DisplayNameFormat", "F L"},
      {"SearchField", ""},
      {"SearchValue", ""},
      {"SearchLogic", ""},
      {"OmitBlankAddresses", "N"}}},
    {"ApplyRemovingTheUpperBound",
     true,
     [](ReferenceStore& r, const std::string& name) {
       r.WriteEditorReference(
           {name, "D:\\~phone.isd", "7", "X400", "F L", "12", "Jones", "NE", "Z", "N"});
     },
     {{"DisplayName", "<name>"},
      {"Path", "D:\\~phone.isd"},
      {"EmailField", "7"},
      {"EmailType", "SMTP"},
      {"DisplayNameFormat", "F L"},
      {"SearchField", "12"},
      {"SearchValue", "Jones"},
      {"SearchLogic", "NE"},
      {"SearchValueTwo", nullptr},
      {"OmitBlankAddresses", "N"}}},
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

class ReferenceWriteReader : public RegistryReference,
                             public ::testing::WithParamInterface<ReaderCase> {};

// After each value the registry took, another process finds exactly the values before it
// and that one more, each a REG_SZ: never two values at once, never one out of order.
TEST_P(ReferenceWriteReader, SeesOneValueMoreAfterEachWrite) {
  const ReaderCase& c = GetParam();
  if (c.storedBefore) references_.WriteEditorReference(EditorValues(name_, "BT"));
  std::map<std::string, std::string> expected = RegValues(Key());
  std::vector<std::map<std::string, std::string>> wanted, seen;
  for (const Change& change : c.changes) {
    if (change.value) {
      const std::string value = std::strcmp(change.value, "<name>") == 0 ? name_ : change.value;
      expected[change.key] = "REG_SZ    " + value;
    } else {
      expected.erase(change.key);
    }
    wanted.push_back(expected);
  }
  RegistryCalls calls;
  RegistryCalls::afterChange() = [&] { seen.push_back(RegValues(Key())); };
  c.write(references_, name_);
  EXPECT_EQ(seen, wanted);
}

INSTANTIATE_TEST_SUITE_P(Registry, ReferenceWriteReader, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program removes the reference while it is being written: the values after that
// land in the section made again, as separate writes would leave it, and none is lost into
// the removed key.
TEST_F(RegistryReference, ASectionRemovedBetweenTwoWritesIsMadeAgain) {
  RegistryCalls calls;
  int writes = 0;
  RegistryCalls::afterChange() = [&] {
    if (++writes == 4) {
      ASSERT_EQ(RegistryCalls::realDeleteTree(HKEY_CURRENT_USER, Key().c_str()), ERROR_SUCCESS);
    }
  };
  references_.WriteWizardReference(name_, "C:\\Nimbra\\~phone.isd", "0", "F L");
  RegistryCalls::afterChange() = nullptr;
  const std::map<std::string, std::string> expected = {
      {"DisplayNameFormat", "REG_SZ    F L"}, {"SearchField", "REG_SZ    "},
      {"SearchValue", "REG_SZ    "},          {"SearchLogic", "REG_SZ    "},
      {"OmitBlankAddresses", "REG_SZ    N"},
  };
  EXPECT_EQ(RegValues(Key()), expected);
}

}  // namespace
}  // namespace corvane
