// The import of a registry file into a store that holds references already. Each input
// makes a portable store of references whose names are built from letters with their
// capitals (ASCII, Latin-1 and beyond, and look-alikes that are no letter pairs at all),
// then a registry file of references named from the same letters, often a stored name with
// its letters' case changed. The store itself decides which names are the same: every
// stored reference holds a marker value with the name it was stored under, so a read of
// the marker under any spelling gives the stored name that the store takes it for.
// - Every reference the plan adds is one the store does not hold; every reference it
//   replaces is one the store holds, under the stored spelling.
// - An import that goes through leaves each reference of the plan with the plan's values,
//   one stored reference for each name, and every other value as it was.
// - A write that fails during the import (the one named by the input, on a store with
//   transactions like the portable one or without, like the registry) leaves the store as
//   it was before.
//
// Input: one byte of flags (bit 0: the store has no transactions; bit 1: the file is
// REGEDIT4 in Windows-1252 rather than version 5.00 in UTF-16), one byte naming the write
// that fails (0: none), a count of stored references and each one's name and content, a
// count of the file's references and each one's name and values.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/reference_checks.h"
#include "maintenance/registry_file.h"
#include "platform/native_text.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"

namespace {

using corvane::kApplication;
using corvane::ReferenceStore;
using corvane::StoreError;

void RemoveFolder();

// The folder goes first, since an abort runs no exit handler.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "import plan: %s\n", what.c_str());
  RemoveFolder();
  std::abort();
}

// Letters in pairs of a small one and its capital, where the pair is one (ASCII, Latin-1)
// or is not (the capital of y with diaeresis, Greek, the Kelvin sign, dotless i); then
// pairs that a careless fold would take for one: the multiplication and division signs
// (U+00D7 and U+00F7 are 0x20 apart), @ and `, ^ and ~.
constexpr char16_t kLetters[] = {u'a',   u'A',   u'z',   u'Z',   0x00E4, 0x00C4, 0x00E9, 0x00C9,
                                 0x00FE, 0x00DE, 0x00F0, 0x00D0, 0x00FF, 0x0178, 0x03B1, 0x0391,
                                 u'k',   0x212A, 0x0131, u'I',   0x00B5, 0x039C, 0x00F7, 0x00D7,
                                 u'`',   u'@',   u'~',   u'^',   u' ',   u'_',   u'1',   0x00DF};
constexpr std::size_t kLetterCount = sizeof kLetters / sizeof kLetters[0];

constexpr char kMarker[] = "Fuzz Stored Name";

struct Input {
  const uint8_t* data;
  std::size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

std::vector<uint8_t> Letters(Input& in) {
  std::vector<uint8_t> letters(in.Byte() % 4 + 1);
  for (uint8_t& letter : letters) letter = in.Byte() % kLetterCount;
  return letters;
}

std::u16string Spelled(const std::vector<uint8_t>& letters) {
  std::u16string name;
  for (uint8_t letter : letters) name.push_back(kLetters[letter]);
  return name;
}

std::string Native(const std::u16string& text) { return corvane::Utf16ToNative(text); }

// A store without transactions, as the registry is, or with the portable store's, that
// fails the write named by failAt (counted from 1 over every write and delete).
class FailingStore : public corvane::SettingsStore {
 public:
  FailingStore(corvane::SettingsStore& inner, bool transactions, int failAt)
      : inner_(inner), transactions_(transactions), failAt_(failAt) {}
  std::string ReadValue(const std::string& a, const std::string& s, const std::string& k,
                        const std::string& d) const override {
    return inner_.ReadValue(a, s, k, d);
  }
  void WriteValue(const std::string& a, const std::string& s, const std::string& k,
                  const std::string& v) override {
    Count();
    inner_.WriteValue(a, s, k, v);
  }
  void DeleteValue(const std::string& a, const std::string& s, const std::string& k) override {
    Count();
    inner_.DeleteValue(a, s, k);
  }
  void DeleteSection(const std::string& a, const std::string& s) override {
    Count();
    inner_.DeleteSection(a, s);
  }
  std::vector<std::string> ListSubsections(const std::string& a,
                                           const std::string& s) const override {
    return inner_.ListSubsections(a, s);
  }
  void WriteGroup(const std::function<void()>& work) override {
    if (transactions_) {
      inner_.WriteGroup(work);
    } else {
      work();
    }
  }
  std::string Problem() const override { return inner_.Problem(); }
  bool failed = false;

 private:
  void Count() {
    if (++writes_ == failAt_) {
      failed = true;
      throw StoreError("The disk is full.");
    }
  }
  corvane::SettingsStore& inner_;
  bool transactions_;
  int failAt_;
  int writes_ = 0;
};

const std::vector<std::string>& DumpedKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all = corvane::ReferenceKeys();
    all.push_back(kMarker);
    all.push_back("Colour");
    return all;
  }();
  return keys;
}

// Every reference below Address Books with the spelling the store lists, each key that
// this target or the import writes, and the keys one level below each reference.
std::map<std::string, std::string> Dump(const corvane::SettingsStore& store) {
  std::map<std::string, std::string> dump;
  auto section = [&](const std::string& path) {
    dump[path] = "(section)";
    for (const std::string& key : DumpedKeys()) {
      const std::string value = store.ReadValue(kApplication, path, key, "\x01");
      if (value != "\x01" || store.ReadValue(kApplication, path, key, "\x02") != "\x02") {
        dump[path + " | " + key] = value;
      }
    }
  };
  for (const std::string& name : store.ListSubsections(kApplication, corvane::kAddressBooks)) {
    const std::string path = ReferenceStore::SectionFor(name);
    section(path);
    for (const std::string& below : store.ListSubsections(kApplication, path)) {
      section(path + "\\" + below);
    }
  }
  if (!store.Problem().empty()) Fail("the store cannot be read: " + store.Problem());
  return dump;
}

std::string Describe(const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after) {
  std::string text;
  for (const auto& [key, value] : before) {
    auto found = after.find(key);
    if (found == after.end()) {
      text += " lost [" + key + "]";
    } else if (found->second != value) {
      text += " changed [" + key + "]";
    }
  }
  for (const auto& [key, value] : after) {
    if (!before.count(key)) text += " gained [" + key + "]";
  }
  return text;
}

// The stored name that the store takes name for, or nothing.
std::optional<std::string> StoredAs(const corvane::SettingsStore& store, const std::string& name) {
  const std::string value =
      store.ReadValue(kApplication, ReferenceStore::SectionFor(name), kMarker, "\x01");
  if (value == "\x01") return std::nullopt;
  return value;
}

void StoreReferences(corvane::SettingsStore& store, Input& in) {
  const int count = in.Byte() % 6;
  store.WriteGroup([&] {
    for (int n = 0; n < count; ++n) {
      const std::string name = Native(Spelled(Letters(in)));
      const uint8_t content = in.Byte();
      const uint8_t keys = in.Byte();
      if (StoredAs(store, name)) continue;  // the store holds it already, maybe spelt otherwise
      const std::string section = ReferenceStore::SectionFor(name);
      store.WriteValue(kApplication, section, kMarker, name);
      const std::vector<std::string>& own = corvane::ReferenceKeys();
      for (std::size_t k = 0; k < own.size(); ++k) {
        if ((keys >> (k % 8)) & 1) {
          store.WriteValue(kApplication, section, own[k],
                           own[k] == "Path" ? "C:\\~phone.isd" : "old " + own[k]);
        }
      }
      if (content & 2) store.WriteValue(kApplication, section, "Colour", "red");
      if (content & 4) store.WriteValue(kApplication, section + "\\Sub", "Path", "below");
    }
  });
}

// One reference's values in the file, as the editor's write would take them or not.
std::vector<std::pair<std::string, std::u16string>> FileValues(const std::u16string& name,
                                                               uint8_t choice) {
  std::vector<std::pair<std::string, std::u16string>> values = {
      {"DisplayName", name},          {"Path", u"C:\\Nimbra\\~phone.isd"},
      {"EmailField", u"3"},           {"EmailType", u"SMTP"},
      {"DisplayNameFormat", u"L, F"}, {"SearchField", u""},
      {"SearchValue", u""},           {"SearchLogic", u""},
      {"OmitBlankAddresses", u"N"}};
  switch (choice % 5) {
    case 1:  // a Between filter
      values[5].second = u"00";
      values[6].second = u"A";
      values[7].second = u"BT";
      values.emplace_back("SearchValueTwo", u"M");
      break;
    case 2:  // only what the editor needs, the rest written empty
      values.resize(2);
      values.emplace_back("EmailField", u"0");
      break;
    case 3:  // an upper value without Between, left out
      values.emplace_back("SearchValueTwo", u"Z");
      break;
    case 4:  // a fault: nothing is imported
      values[2].second = u"20";
      break;
  }
  return values;
}

std::u16string Escaped(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') out.push_back(u'\\');
    out.push_back(c);
  }
  return out;
}

std::string Windows1252(const std::u16string& text) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char byte = '?';  // a letter the code page lacks
    for (int i = 0; i < 32; ++i) {
      if (kHigh[i] == c) byte = static_cast<char>(0x80 + i);
    }
    out.push_back(byte);
  }
  return out;
}

std::string FileBytes(Input& in, const std::vector<std::u16string>& storedNames, bool regedit4) {
  std::u16string text =
      regedit4 ? u"REGEDIT4\r\n\r\n" : u"Windows Registry Editor Version 5.00\r\n\r\n";
  const int count = in.Byte() % 5 + 1;
  for (int n = 0; n < count; ++n) {
    const uint8_t how = in.Byte();
    std::u16string name;
    if ((how & 1) && !storedNames.empty()) {
      // A stored name with some of its letters' case changed.
      name = storedNames[in.Byte() % storedNames.size()];
      uint8_t flips = in.Byte();
      for (char16_t& c : name) {
        for (std::size_t l = 0; l < kLetterCount; ++l) {
          if (kLetters[l] == c) {
            if (flips & 1) c = kLetters[l ^ 1];
            break;
          }
        }
        flips >>= 1;
      }
    } else {
      name = Spelled(Letters(in));
    }
    text += u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\" +
            name + u"]\r\n";
    for (const auto& [key, value] : FileValues(name, how >> 1)) {
      text += u"\"" + corvane::Utf8ToUtf16(key) + u"\"=\"" + Escaped(value) + u"\"\r\n";
    }
    text += u"\r\n";
  }
  if (regedit4) return Windows1252(text);
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm")
                                       : std::string(base && *base ? base : "/tmp")) +
        "/import-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

std::string StorePath() { return Folder() + "/settings.sqlite3"; }

void RemoveStore() {
  for (const char* end : {"", "-wal", "-shm", "-journal"}) {
    std::remove((StorePath() + end).c_str());
  }
}

void RemoveFolder() {
  RemoveStore();
  rmdir(Folder().c_str());
}

void CheckPlan(const corvane::SettingsStore& store, const corvane::ImportPlan& plan) {
  for (const corvane::ImportItem& item : plan.items) {
    const std::optional<std::string> stored = StoredAs(store, item.name);
    if (item.replaces && !stored) {
      Fail("the plan replaces \"" + item.name + "\", which the store does not hold");
    }
    if (!item.replaces && stored) {
      Fail("the plan adds \"" + item.name + "\", which the store holds as \"" + *stored + "\"");
    }
    if (stored && *stored != item.name) {
      Fail("the plan replaces \"" + *stored + "\" under the spelling \"" + item.name + "\"");
    }
  }
}

void CheckImported(const corvane::SettingsStore& store, const corvane::ImportPlan& plan,
                   const std::map<std::string, std::string>& before, std::size_t storedBefore) {
  const ReferenceStore references(const_cast<corvane::SettingsStore&>(store));
  const std::vector<std::string> sections = references.ListSections();
  std::size_t added = 0;
  for (const corvane::ImportItem& item : plan.items) {
    added += item.replaces ? 0 : 1;
    std::size_t listed = 0;
    for (const std::string& section : sections) listed += section == item.name ? 1 : 0;
    if (listed != 1) {
      Fail("\"" + item.name + "\" is listed " + std::to_string(listed) +
           " times after the import: the plan holds two names that the store takes for one");
    }
  }
  corvane::VisitImportValues(
      plan, [&](const corvane::ImportItem& item, const corvane::ReferenceSettings& values) {
        corvane::ReferenceSettings expected = values;
        expected.EmailType = corvane::kEmailTypeSmtp;
        if (expected.SearchLogic != "BT") expected.SearchValueTwo.clear();
        const corvane::ReferenceSettings read = references.ReadReference(item.name);
        if (read.DisplayName != expected.DisplayName || read.Path != expected.Path ||
            read.EmailField != expected.EmailField || read.EmailType != expected.EmailType ||
            read.DisplayNameFormat != expected.DisplayNameFormat ||
            read.SearchField != expected.SearchField || read.SearchValue != expected.SearchValue ||
            read.SearchLogic != expected.SearchLogic ||
            read.SearchValueTwo != expected.SearchValueTwo ||
            read.OmitBlankAddresses != expected.OmitBlankAddresses) {
          Fail("\"" + item.name + "\" does not hold the plan's values after the import");
        }
      });
  if (sections.size() != storedBefore + added) {
    Fail("the import says it adds " + std::to_string(added) + " to " +
         std::to_string(storedBefore) + " references, and the store lists " +
         std::to_string(sections.size()));
  }
  // Everything else as it was: the references that are not in the plan, and what the
  // replaced ones hold beside a reference's own values.
  const std::map<std::string, std::string> after = Dump(store);
  const std::vector<std::string>& own = corvane::ReferenceKeys();
  for (const auto& [key, value] : before) {
    bool planned = false;
    for (const corvane::ImportItem& item : plan.items) {
      const std::string section = ReferenceStore::SectionFor(item.name);
      for (const std::string& k : own) planned |= key == section + " | " + k;
    }
    if (planned) continue;
    auto found = after.find(key);
    if (found == after.end() || found->second != value) {
      Fail("the import changed [" + key + "], which is not in its plan");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in{data, size};
  const uint8_t flags = in.Byte();
  const int failAt = in.Byte() % 48;

  RemoveStore();
  const std::unique_ptr<corvane::SettingsStore> store =
      corvane::OpenSqliteSettingsStore(StorePath());
  StoreReferences(*store, in);
  std::vector<std::u16string> storedNames;
  for (const std::string& name : store->ListSubsections(kApplication, corvane::kAddressBooks)) {
    storedNames.push_back(corvane::NativeToUtf16(name));
  }
  const std::map<std::string, std::string> before = Dump(*store);

  const std::string file = FileBytes(in, storedNames, (flags & 2) != 0);
  corvane::RegistryFileContents contents;
  try {
    contents = corvane::ParseRegistryFile(file);
  } catch (const corvane::RegistryFileError& error) {
    Fail(std::string("a well-made file is refused: ") + error.what());
  }
  ReferenceStore planning(*store);
  // The plan of the file read in parts, whose import reads it again, says what the plan of
  // the file read whole says.
  const corvane::ImportPlan plan = corvane::PlanImport(planning, corvane::RegistryFileIn(file));
  if (corvane::DescribeImport(plan) !=
      corvane::DescribeImport(corvane::PlanImport(planning, contents))) {
    Fail("the file read in parts is planned otherwise than the file read whole");
  }
  CheckPlan(*store, plan);
  if (!plan.CanImport()) return 0;

  FailingStore failing(*store, (flags & 1) == 0, failAt);
  ReferenceStore references(failing);
  try {
    corvane::ApplyImport(references, plan);
  } catch (const StoreError& error) {
    if (!failing.failed) Fail(std::string("the import failed by itself: ") + error.what());
    const std::map<std::string, std::string> after = Dump(*store);
    if (after != before) {
      Fail("a failed import left the store changed:" + Describe(before, after));
    }
    return 0;
  }
  CheckImported(*store, plan, before, storedNames.size());
  return 0;
}
