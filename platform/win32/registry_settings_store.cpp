#include "platform/win32/registry_settings_store.h"

#include <windows.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace corvane {

namespace {

std::string KeyPath(const std::string& application, const std::string& section) {
  return std::string(kRegistrySettingsRoot) + "\\" + application + "\\" + section;
}

std::string SystemMessage(LONG code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length ? std::string(text, length) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "error " + std::to_string(code);
  return message;
}

[[noreturn]] void Fail(const char* doing, const std::string& path, LONG code) {
  throw StoreError("The settings could not be " + std::string(doing) +
                   " in the registry key HKEY_CURRENT_USER\\" + path + ": " + SystemMessage(code) +
                   ".");
}

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

std::vector<std::string> Levels(const std::string& application, const std::string& section) {
  std::vector<std::string> levels{kRegistrySettingsRoot};
  const std::string path = application + "\\" + section;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('\\', start);
    levels.push_back(path.substr(start, end - start));
    if (end == std::string::npos) return levels;
    start = end + 1;
  }
}

// Opens, or creates, the first count levels one at a time: Wine's single-byte routines
// convert a whole path into a buffer of 260 characters, which a section with a long level
// overflows, while every single level fits.
LONG OpenLevels(const std::vector<std::string>& levels, std::size_t count, REGSAM access,
                bool create, Key& opened) {
  HKEY parent = HKEY_CURRENT_USER;
  Key current;
  for (std::size_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    const REGSAM want = last ? access : create ? KEY_CREATE_SUB_KEY : KEY_ENUMERATE_SUB_KEYS;
    HKEY next = nullptr;
    const LONG result =
        create ? RegCreateKeyExA(parent, levels[i].c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 want, nullptr, &next, nullptr)
               : RegOpenKeyExA(parent, levels[i].c_str(), 0, want, &next);
    if (result != ERROR_SUCCESS) return result;
    current.reset(next);
    parent = next;
  }
  opened = std::move(current);
  return ERROR_SUCCESS;
}

// The text of the value named key in an open key, or defaultValue when it is missing or not
// a text.
std::string QueryText(HKEY handle, const std::string& key, const std::string& defaultValue) {
  std::string data(256, '\0');
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    const LONG result = RegQueryValueExA(handle, key.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &size);
    if (result == ERROR_MORE_DATA) {
      data.resize(size + 1);
      continue;
    }
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return defaultValue;
    // The stored size counts the closing zero, when the writer stored one.
    data.resize(size);
    const std::size_t end = data.find('\0');
    if (end != std::string::npos) data.resize(end);
    return data;
  }
}

LONG SetText(HKEY handle, const std::string& key, const std::string& value) {
  return RegSetValueExA(handle, key.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
}

// One section's key, kept open from the first write to the end of the group, so that the
// writes of one reference cost a call each instead of one per level of the path, opened and
// closed again. Each value is still a REG_SZ written on its own: a reader in between finds
// what it would find between separate WriteValue calls.
class OpenSectionWriter final : public SectionWriter {
 public:
  OpenSectionWriter(RegistrySettingsStore& store, const std::string& application,
                    const std::string& section)
      : store_(store),
        application_(application),
        section_(section),
        levels_(Levels(application, section)) {}

  void Write(const std::string& key, const std::string& value) override {
    const std::string problem = NamesProblem(application_, section_, key);
    if (!problem.empty()) throw StoreError(problem);
    LONG result = OpenAndSet(key, value);
    if (result == ERROR_KEY_DELETED) {
      // Another program removed the section since the last write; a write of its own would
      // have made it again, and so does this one.
      handle_.reset();
      result = OpenAndSet(key, value);
    }
    if (result != ERROR_SUCCESS) Fail("saved", KeyPath(application_, section_), result);
  }

  std::string Read(const std::string& key, const std::string& defaultValue) const override {
    if (!handle_) return store_.ReadValue(application_, section_, key, defaultValue);
    if (!NamesProblem(application_, section_, key).empty()) return defaultValue;
    return QueryText(handle_.get(), key, defaultValue);
  }

  void Delete(const std::string& key) override {
    if (!handle_) {
      store_.DeleteValue(application_, section_, key);
      return;
    }
    const std::string problem = NamesProblem(application_, section_, key);
    if (!problem.empty()) throw StoreError(problem);
    const LONG result = RegDeleteValueA(handle_.get(), key.c_str());
    // A section removed meanwhile holds the value no more, as for a missing one.
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND && result != ERROR_KEY_DELETED) {
      Fail("changed", KeyPath(application_, section_), result);
    }
  }

 private:
  LONG OpenAndSet(const std::string& key, const std::string& value) {
    if (!handle_) {
      const LONG result =
          OpenLevels(levels_, levels_.size(), KEY_SET_VALUE | KEY_QUERY_VALUE, true, handle_);
      if (result != ERROR_SUCCESS) return result;
    }
    return SetText(handle_.get(), key, value);
  }

  RegistrySettingsStore& store_;
  const std::string& application_;
  const std::string& section_;
  const std::vector<std::string> levels_;
  Key handle_;
};

}  // namespace

std::string RegistrySettingsStore::ReadValue(const std::string& application,
                                             const std::string& section, const std::string& key,
                                             const std::string& defaultValue) const {
  if (!NamesProblem(application, section, key).empty()) return defaultValue;
  const std::vector<std::string> levels = Levels(application, section);
  Key handle;
  if (OpenLevels(levels, levels.size(), KEY_QUERY_VALUE, false, handle) != ERROR_SUCCESS) {
    return defaultValue;
  }
  return QueryText(handle.get(), key, defaultValue);
}

void RegistrySettingsStore::WriteValue(const std::string& application, const std::string& section,
                                       const std::string& key, const std::string& value) {
  const std::string problem = NamesProblem(application, section, key);
  if (!problem.empty()) throw StoreError(problem);
  const std::vector<std::string> levels = Levels(application, section);
  Key handle;
  LONG result = OpenLevels(levels, levels.size(), KEY_SET_VALUE, true, handle);
  if (result != ERROR_SUCCESS) Fail("saved", KeyPath(application, section), result);
  result = SetText(handle.get(), key, value);
  if (result != ERROR_SUCCESS) Fail("saved", KeyPath(application, section), result);
}

void RegistrySettingsStore::WriteSection(const std::string& application, const std::string& section,
                                         const std::function<void(SectionWriter& values)>& work) {
  const std::string problem = NamesProblem(application, section);
  if (!problem.empty()) throw StoreError(problem);
  OpenSectionWriter values(*this, application, section);
  work(values);
}

void RegistrySettingsStore::DeleteValue(const std::string& application, const std::string& section,
                                        const std::string& key) {
  const std::string problem = NamesProblem(application, section, key);
  if (!problem.empty()) throw StoreError(problem);
  const std::vector<std::string> levels = Levels(application, section);
  Key handle;
  LONG result = OpenLevels(levels, levels.size(), KEY_SET_VALUE, false, handle);
  if (result == ERROR_FILE_NOT_FOUND) return;
  if (result != ERROR_SUCCESS) Fail("changed", KeyPath(application, section), result);
  result = RegDeleteValueA(handle.get(), key.c_str());
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
    Fail("changed", KeyPath(application, section), result);
  }
}

void RegistrySettingsStore::DeleteSection(const std::string& application,
                                          const std::string& section) {
  // The check is what keeps "Address Books\" from reaching RegDeleteTreeA, which would take
  // every reference with it.
  const std::string problem = NamesProblem(application, section);
  if (!problem.empty()) throw StoreError(problem);
  const std::vector<std::string> levels = Levels(application, section);
  Key parent;
  LONG result = OpenLevels(levels, levels.size() - 1, KEY_READ, false, parent);
  if (result == ERROR_SUCCESS) result = RegDeleteTreeA(parent.get(), levels.back().c_str());
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
    Fail("changed", KeyPath(application, section), result);
  }
}

// The calls the provider's own listing makes, kept as they are: one open of the whole
// path whose result is not looked at (a failed open leaves the handle null and the first
// enumeration fails), buffers of 2000 characters cleared and their lengths reset for every
// index, and the handle closed in every case.
std::vector<std::string> RegistrySettingsStore::ListSubsections(const std::string& application,
                                                                const std::string& section) const {
  std::vector<std::string> names;
  if (!NamesProblem(application, section).empty()) return names;
  constexpr DWORD kBufferLength = 2000;
  constexpr REGSAM kReadAccess = 0x20019;  // KEY_READ
  HKEY handle = nullptr;
  RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(application, section).c_str(), 0, kReadAccess, &handle);
  for (DWORD index = 0;; ++index) {
    char name[kBufferLength] = {};
    char className[kBufferLength] = {};
    DWORD nameLength = kBufferLength;
    DWORD classLength = kBufferLength;
    FILETIME written{};
    if (RegEnumKeyExA(handle, index, name, &nameLength, nullptr, className, &classLength,
                      &written) != ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name, nameLength);
  }
  RegCloseKey(handle);
  return names;
}

// The names as ListSubsections gives them, and each one's value read as ReadValue reads it,
// but from the section opened once: one opening of the name's own key per value instead of
// one per level of the whole path, each of which is a round trip to the Wine server.
void RegistrySettingsStore::VisitSubsectionsWithValue(
    const std::string& application, const std::string& section, const std::string& key,
    const std::string& defaultValue,
    const std::function<void(std::string_view name, std::string_view value)>& visit) const {
  const std::vector<std::string> names = ListSubsections(application, section);
  if (names.empty()) return;
  const std::vector<std::string> levels = Levels(application, section);
  Key parent;
  const bool opened =
      OpenLevels(levels, levels.size(), KEY_ENUMERATE_SUB_KEYS, false, parent) == ERROR_SUCCESS;
  for (const std::string& name : names) {
    std::string value = defaultValue;
    HKEY child = nullptr;
    if (opened && NamesProblem(application, section + "\\" + name, key).empty() &&
        RegOpenKeyExA(parent.get(), name.c_str(), 0, KEY_QUERY_VALUE, &child) == ERROR_SUCCESS) {
      const Key own(child);
      value = QueryText(own.get(), key, defaultValue);
    }
    visit(name, value);
  }
}

std::unique_ptr<SettingsStore> OpenUserSettingsStore() {
  return std::make_unique<RegistrySettingsStore>();
}

}  // namespace corvane
