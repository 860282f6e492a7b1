// corvane-cli on arbitrary command lines, run in-process over a portable store that holds a
// few references, a folder of its own with registry files to import, and a Windows system
// directory with the messaging system's service file. Whatever the arguments:
// - the exit status is 0, 1 or 2;
// - a usage error (status 2) writes nothing to the store and makes or changes no file, and
//   its message gives the hint to --help once;
// - every reference in the store afterwards can be exported and reads back the same;
// - --dry-run writes nothing to the store, and an option given twice is a usage error;
// - output accepted with --json (any status but 2) is one JSON text (RFC 8259, UTF-8, no
//   unescaped control character) and a line end.
//
// Input: the standard input's text (answers to questions, or a file read from "-"), then
// each argument, all separated by zero bytes. A "/" in an argument becomes "_", so that
// every file an argument names lies in the target's own folder, which each command runs
// in. The target changes into that folder for each run: give it an absolute artifact
// prefix, so that what a crash inside a command leaves is not made there.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/cli.h"
#include "maintenance/registry_file.h"
#include "platform/ini_files.h"
#include "platform/isam_library.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"

namespace {

namespace fs = std::filesystem;

int originalFolder = -1;  // where libFuzzer runs, for its own files

void RemoveFolder();

[[noreturn]] void Fail(const std::string& what, const std::vector<std::string>& arguments) {
  if (originalFolder >= 0 && fchdir(originalFolder) != 0) std::perror("fchdir");
  std::string line;
  for (const std::string& argument : arguments) line += " [" + argument + "]";
  std::fprintf(stderr, "corvane-cli:%s: %s\n", line.c_str(), what.c_str());
  RemoveFolder();  // an abort runs no exit handler
  std::abort();
}

// ---- A strict JSON reader (RFC 8259): true when text is one JSON value.

class Json {
 public:
  explicit Json(std::string_view text) : s_(text) {}
  bool Whole() {
    Space();
    if (!Value(0)) return false;
    Space();
    return i_ == s_.size();
  }

 private:
  bool Value(int depth) {
    if (depth > 64 || i_ >= s_.size()) return false;
    switch (s_[i_]) {
      case '{':
        return Object(depth);
      case '[':
        return Array(depth);
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }
  bool Object(int depth) {
    ++i_;
    Space();
    if (Take('}')) return true;
    do {
      Space();
      if (i_ >= s_.size() || s_[i_] != '"' || !String()) return false;
      Space();
      if (!Take(':')) return false;
      Space();
      if (!Value(depth + 1)) return false;
      Space();
    } while (Take(','));
    return Take('}');
  }
  bool Array(int depth) {
    ++i_;
    Space();
    if (Take(']')) return true;
    do {
      Space();
      if (!Value(depth + 1)) return false;
      Space();
    } while (Take(','));
    return Take(']');
  }
  bool String() {
    ++i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++i_ >= s_.size()) return false;
        const char e = s_[i_++];
        if (e == 'u') {
          for (int k = 0; k < 4; ++k, ++i_) {
            if (i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_]))) {
              return false;
            }
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
        continue;
      }
      if (c < 0x80) {
        ++i_;
        continue;
      }
      if (!Utf8Character()) return false;
    }
    return false;
  }
  // One well-formed UTF-8 sequence of two to four bytes, no surrogate, no overlong form.
  bool Utf8Character() {
    const auto c = static_cast<unsigned char>(s_[i_]);
    int length = 0;
    uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, code = c & 0x07;
    } else {
      return false;
    }
    if (i_ + length > s_.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s_[i_ + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i_ += length;
    return true;
  }
  bool Number() {
    const std::size_t start = i_;
    Take('-');
    if (Take('0')) {
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return i_ > start;
  }
  bool Digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > start;
  }
  bool Word(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  bool Take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void Space() {
    while (i_ < s_.size() &&
           (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) {
      ++i_;
    }
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

// ---- The environment.

// Counts every change that reaches the store.
class CountingStore : public corvane::SettingsStore {
 public:
  CountingStore(corvane::SettingsStore& inner, int& changes) : inner_(inner), changes_(changes) {}
  std::string ReadValue(const std::string& a, const std::string& s, const std::string& k,
                        const std::string& d) const override {
    return inner_.ReadValue(a, s, k, d);
  }
  void WriteValue(const std::string& a, const std::string& s, const std::string& k,
                  const std::string& v) override {
    ++changes_;
    inner_.WriteValue(a, s, k, v);
  }
  void DeleteValue(const std::string& a, const std::string& s, const std::string& k) override {
    ++changes_;
    inner_.DeleteValue(a, s, k);
  }
  void DeleteSection(const std::string& a, const std::string& s) override {
    ++changes_;
    inner_.DeleteSection(a, s);
  }
  std::vector<std::string> ListSubsections(const std::string& a,
                                           const std::string& s) const override {
    return inner_.ListSubsections(a, s);
  }
  void VisitSubsectionsWithValue(
      const std::string& a, const std::string& s, const std::string& k, const std::string& d,
      const std::function<void(std::string_view, std::string_view)>& visit) const override {
    inner_.VisitSubsectionsWithValue(a, s, k, d, visit);
  }
  void WriteGroup(const std::function<void()>& work) override { inner_.WriteGroup(work); }
  std::string Problem() const override { return inner_.Problem(); }
  bool Locked() const override { return inner_.Locked(); }

 private:
  corvane::SettingsStore& inner_;
  int& changes_;
};

// No phonebook library: every call fails, as when none is installed.
class NoIsamLibrary : public corvane::IsamLibrary {
 public:
  int16_t VmxOpen(std::string&, int16_t, int16_t, int32_t&, const std::string&) override {
    return corvane::kIsamUnavailable;
  }
  int16_t VmxBOF(int32_t, int16_t) override { return corvane::kIsamUnavailable; }
  int16_t VmxGet(int32_t, int16_t, int16_t, std::string&, std::string&, std::string&,
                 corvane::IsamExtraValue&) override {
    return corvane::kIsamUnavailable;
  }
  int16_t VmxClose(int32_t) override { return corvane::kIsamUnavailable; }
};

const fs::path& Folder() {
  static const fs::path folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm")
                                       : std::string(base && *base ? base : "/tmp")) +
        "/cli-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}
fs::path WorkFolder() { return Folder() / "work"; }
fs::path SystemFolder() { return Folder() / "system32"; }
std::string StorePath() { return (Folder() / "settings.sqlite3").string(); }

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

corvane::StoredReference Reference(const std::string& name, const std::string& path) {
  return {name,
          {{"DisplayName", name},
           {"Path", path},
           {"EmailField", "2"},
           {"EmailType", "SMTP"},
           {"DisplayNameFormat", "L, F"},
           {"SearchField", ""},
           {"SearchValue", ""},
           {"SearchLogic", ""},
           {"OmitBlankAddresses", "N"}}};
}

// The files of the work folder, made again for each run: registry files to import, and a
// data file for a reference to point at.
const std::map<std::string, std::string>& WorkFiles() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> made;
    made["in.reg"] = corvane::RegistryFileBytes(
        {Reference("Office Fax", "C:\\Nimbra\\~phone.isd"), Reference("New One", "~phone.isd")});
    made["latin.reg"] =
        corvane::RegistryFileBytes({Reference("\xC3\x84RZTE", "D:\\~PHONE.ISD")});  // ÄRZTE
    made["control.reg"] =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\"
        "Address Books\\Tab\tand\x1b[0m]\r\n\"DisplayName\"=\"Tab\tand\x1b[0m\"\r\n"
        "\"Path\"=\"~phone.isd\"\r\n\"EmailField\"=\"1\"\r\n\"DisplayNameFormat\"=\"F L\"\r\n";
    made["not.reg"] = "[Services]\r\nX=1\r\n";
    made["~phone.isd"] = "";
    return made;
  }();
  return files;
}

void ResetFolders() {
  std::error_code ignored;
  fs::remove_all(WorkFolder(), ignored);
  fs::create_directories(WorkFolder());
  for (const auto& [name, bytes] : WorkFiles()) WriteFile(WorkFolder() / name, bytes);
  fs::create_directories(SystemFolder());
  WriteFile(SystemFolder() / "mapisvc.inf", "[Services]\r\n\r\n[Default Services]\r\n");
}

std::unique_ptr<corvane::SettingsStore> FreshStore() {
  for (const char* end : {"", "-wal", "-shm", "-journal"}) std::remove((StorePath() + end).c_str());
  std::unique_ptr<corvane::SettingsStore> store = corvane::OpenSqliteSettingsStore(StorePath());
  corvane::ReferenceStore references(*store);
  store->WriteGroup([&] {
    for (const auto& [name, path] :
         std::vector<std::pair<std::string, std::string>>{{"Office Fax", "C:\\Nimbra\\~phone.isd"},
                                                          {"\xC3\xA4rzte", "~phone.isd"},  // ärzte
                                                          {"Ranged", "C:\\~phone.isd"}}) {
      corvane::ReferenceSettings values;
      values.DisplayName = name;
      values.Path = path;
      values.EmailField = "2";
      values.DisplayNameFormat = "L, F";
      values.OmitBlankAddresses = "N";
      if (name == "Ranged") {
        values.SearchField = "00";
        values.SearchLogic = "BT";
        values.SearchValue = "A";
        values.SearchValueTwo = "M";
      }
      references.WriteEditorReference(values);
    }
  });
  return store;
}

// Every file below the work and system folders with its bytes.
std::map<std::string, std::string> Files() {
  std::map<std::string, std::string> files;
  for (const fs::path& folder : {WorkFolder(), SystemFolder()}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      std::string bytes;
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        bytes = read.str();
      }
      files[entry.path().string()] = bytes;
    }
  }
  return files;
}

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
}

bool IsValueOption(const std::string& argument) {
  static const char* const kValueOptions[] = {
      "--store", "--path",  "--field",  "--format", "--search-field",
      "--logic", "--value", "--value2", "-o",       "--output"};
  for (const char* option : kValueOptions) {
    if (argument == option) return true;
  }
  return false;
}

// How often each option is given as an option: before any "--", and not as another
// option's value; "--name=value" counts as "--name", "-o" as "--output".
std::map<std::string, int> OptionsGiven(const std::vector<std::string>& arguments) {
  std::map<std::string, int> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    if (option == "--") break;
    if (option.size() < 2 || option[0] != '-') continue;
    const std::size_t equals = option.find('=');
    const bool inlineValue = option.rfind("--", 0) == 0 && equals != std::string::npos;
    if (inlineValue) option.resize(equals);
    if (option == "-o") option = "--output";
    ++given[option];
    if (IsValueOption(option) && !inlineValue) ++i;
  }
  return given;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Whatever a command stored can be exported, and the export reads back as the same names
// and values: no command may store a name or value that a registry file cannot carry.
void CheckExportable(corvane::SettingsStore& store, const std::vector<std::string>& arguments) {
  corvane::ReferenceStore references(store);
  std::vector<corvane::StoredReference> stored;
  try {
    stored = corvane::CollectReferences(references, {});
  } catch (const std::exception& error) {
    Fail(std::string("the references cannot be collected for an export: ") + error.what(),
         arguments);
  }
  for (const corvane::StoredReference& reference : stored) {
    corvane::RegistryFileContents again;
    try {
      again = corvane::ParseRegistryFile(corvane::RegistryFileBytes({reference}));
    } catch (const corvane::RegistryFileError& error) {
      Fail("the stored reference \"" + reference.name + "\" cannot be exported: " + error.what(),
           arguments);
    }
    if (!again.notes.empty() || !again.faults.empty() || again.references.size() != 1 ||
        again.references[0].name != reference.name ||
        again.references[0].values != reference.values) {
      Fail("the export of the stored reference \"" + reference.name +
               "\" does not read back as it is stored",
           arguments);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  originalFolder = open(".", O_RDONLY | O_DIRECTORY);
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0') {
      parts.emplace_back();
    } else {
      parts.back().push_back(parts.size() > 1 && c == '/' ? '_' : c);
    }
  }
  if (parts.size() > 24) return 0;
  const std::string input = parts[0];
  const std::vector<std::string> arguments(parts.begin() + 1, parts.end());

  ResetFolders();
  const std::unique_ptr<corvane::SettingsStore> store = FreshStore();
  const std::map<std::string, std::string> filesBefore = Files();

  int changes = 0;
  std::istringstream in(input);
  std::ostringstream out, err;
  const std::unique_ptr<corvane::IniFiles> ini = corvane::PortableIniFiles();
  NoIsamLibrary isam;
  corvane::CliEnvironment environment{
      in,
      out,
      err,
      [&](const std::string&) -> std::unique_ptr<corvane::SettingsStore> {
        return std::make_unique<CountingStore>(*store, changes);
      },
      [&]() -> corvane::IsamLibrary& { return isam; },
      [] {
        return corvane::IsamLibraryDescription{"", "no phonebook library here", {}};
      },
      *ini,
      SystemFolder().string()};

  if (chdir(WorkFolder().c_str()) != 0) std::abort();
  const int status = corvane::RunCli(arguments, environment);
  if (fchdir(originalFolder) != 0) std::abort();

  if (status < 0 || status > 2) Fail("exit status " + std::to_string(status), arguments);
  if (status == 2) {
    if (changes != 0) Fail("a usage error changed the store", arguments);
    if (Files() != filesBefore) Fail("a usage error made or changed a file", arguments);
    // The hint's words in an argument that the message quotes do not count: the
    // message's last "(see " is its hint, and none may come before it outside an argument.
    std::string message = err.str();
    const std::size_t hint = message.rfind("(see ");
    if (hint != std::string::npos) {
      std::string before = message.substr(0, hint);
      for (const std::string& argument : arguments) {
        if (argument.find("(see") == std::string::npos) continue;
        for (std::size_t at; (at = before.find(argument)) != std::string::npos;) {
          before.erase(at, argument.size());
        }
      }
      message = before + message.substr(hint);
    }
    if (Count(message, "(see ") != 1) {
      Fail("a usage error gives the hint to --help other than once: " + err.str(), arguments);
    }
  }
  CheckExportable(*store, arguments);
  const std::map<std::string, int> given = OptionsGiven(arguments);
  if (given.count("--dry-run") && changes != 0) Fail("--dry-run changed the store", arguments);
  if (given.count("--help") || given.count("-h") || given.count("--version")) return 0;
  for (const auto& [option, times] : given) {
    if (times > 1 && status != 2) {
      Fail(option + " is given twice, and that is no usage error", arguments);
    }
  }
  if (status != 2 && given.count("--json") && !out.str().empty()) {
    const std::string json = out.str();
    if (json.back() != '\n' || !Json(std::string_view(json).substr(0, json.size() - 1)).Whole()) {
      Fail("--json printed what is not one JSON text: " + json, arguments);
    }
  }
  return 0;
}
