// The registry file reader on arbitrary bytes. A file is either refused with a reason that
// names the line at fault (only a file that is no registry file at all may be refused as a
// whole), or read into references that:
// - come only from keys one level below the Address Books key: every value a reference
//   holds is given by a value line inside a key of that reference's own name, never by a
//   foreign key, a removal, a sub-key or the Address Books key itself;
// - hold only a reference's own values, under their exact key names;
// - come back the same, names and values in order, when the exporter writes them and the
//   reader reads that file again, without a note or a fault. The exporter may refuse a
//   reference only when the import would not take it either.
//
// Input: the file's bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "maintenance/reference_checks.h"
#include "maintenance/registry_file.h"
#include "platform/native_text.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"

namespace {

using corvane::RegistryFileContents;
using corvane::RegistryFileError;
using corvane::StoredReference;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "registry file: %s\n", what.c_str());
  std::abort();
}

// An empty store for the import's plan: nothing is stored, nothing may be written.
class EmptyStore : public corvane::SettingsStore {
 public:
  std::string ReadValue(const std::string&, const std::string&, const std::string&,
                        const std::string& defaultValue) const override {
    return defaultValue;
  }
  void WriteValue(const std::string&, const std::string&, const std::string&,
                  const std::string&) override {
    Fail("the plan wrote to the store");
  }
  void DeleteValue(const std::string&, const std::string&, const std::string&) override {
    Fail("the plan deleted a value");
  }
  void DeleteSection(const std::string&, const std::string&) override {
    Fail("the plan deleted a section");
  }
  std::vector<std::string> ListSubsections(const std::string&, const std::string&) const override {
    return {};
  }
};

// The file as text, decoded as a registry editor would: UTF-16LE behind its byte order
// mark, UTF-8 behind its own, Windows-1252 otherwise.
std::u16string Decoded(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return corvane::Utf8ToUtf16(bytes.substr(3));
  return corvane::Windows1252ToUtf16(bytes);
}

// Lines end at CR, LF or CRLF; a last line without an end counts when it holds anything.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      line.push_back(text[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

// Generous on purpose: ASCII and the Latin-1 capitals, so that this model never tells two
// names apart that a registry would take for one.
std::u16string Folded(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
  }
  return out;
}

std::string Utf16File(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

bool StartsWithHeader(const std::vector<std::u16string>& lines) {
  for (const std::u16string& line : lines) {
    const std::u16string_view trimmed = Trim(line);
    if (trimmed.empty()) continue;
    return trimmed == u"Windows Registry Editor Version 5.00" || trimmed == u"REGEDIT4";
  }
  return false;
}

// A refusal names a line of the file, and every line before it reads without one; only a
// file that is no registry file, or UTF-16 cut in the middle of a character, is refused as
// a whole.
void CheckRefusal(std::string_view bytes, const std::string& reason) {
  if (reason.empty()) Fail("a refusal without a reason");
  const std::vector<std::u16string> lines = Lines(Decoded(bytes));
  if (reason.rfind("Line ", 0) != 0) {
    const bool cutUtf16 =
        bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' && bytes.size() % 2 != 0;
    if (!cutUtf16 && StartsWithHeader(lines)) {
      Fail("a registry file refused without naming a line: " + reason);
    }
    return;
  }
  std::size_t number = 0;
  std::size_t at = 5;
  while (at < reason.size() && reason[at] >= '0' && reason[at] <= '9') {
    number = number * 10 + static_cast<std::size_t>(reason[at++] - '0');
    if (number > lines.size()) break;
  }
  if (number < 2 || number > lines.size()) {
    Fail("the refusal names a line that the file does not have: " + reason);
  }
  // A line that goes on over the named one (hex data continued) is read as one.
  if (Trim(lines[number - 2]).ends_with(u'\\')) return;
  std::u16string before;
  for (std::size_t i = 0; i + 1 < number; ++i) before += lines[i] + u"\r\n";
  try {
    corvane::ParseRegistryFile(Utf16File(before));
  } catch (const RegistryFileError& error) {
    Fail("the refusal names line " + std::to_string(number) +
         ", but the lines before it are "
         "refused already: " +
         error.what());
  }
}

// The (folded name, folded key) pairs that a value line inside a key one level below the
// Address Books key gives, and the folded names of those keys.
struct ReferenceLines {
  std::set<std::u16string> names;
  std::set<std::pair<std::u16string, std::u16string>> values;
};

ReferenceLines ModelReferenceLines(const std::vector<std::u16string>& lines) {
  const std::u16string prefix =
      Folded(u"HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\");
  ReferenceLines model;
  bool inReference = false;
  std::u16string name;
  for (const std::u16string& line : lines) {
    const std::u16string_view trimmed = Trim(line);
    if (trimmed.empty()) continue;
    if (trimmed.front() == u'[') {
      const std::size_t close = trimmed.rfind(u']');
      const std::u16string path =
          Folded(trimmed.substr(1, close == std::u16string_view::npos ? 0 : close - 1));
      inReference = path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                    path.find(u'\\', prefix.size()) == std::u16string::npos;
      // As the store would hold it: a character without a native form is replaced.
      name =
          inReference
              ? Folded(corvane::NativeToUtf16(corvane::Utf16ToNative(path.substr(prefix.size()))))
              : std::u16string();
      if (inReference) model.names.insert(name);
      continue;
    }
    if (!inReference || trimmed.front() != u'"') continue;
    const std::size_t quote = trimmed.find(u'"', 1);
    if (quote != std::u16string_view::npos) {
      model.values.emplace(name, Folded(trimmed.substr(1, quote - 1)));
    }
  }
  return model;
}

void CheckProvenance(std::string_view bytes, const RegistryFileContents& contents) {
  const ReferenceLines model = ModelReferenceLines(Lines(Decoded(bytes)));
  const std::vector<std::string>& keys = corvane::ReferenceKeys();
  for (const StoredReference& reference : contents.references) {
    const std::u16string name = Folded(corvane::NativeToUtf16(reference.name));
    if (reference.name.empty() || !model.names.count(name)) {
      Fail("the reference \"" + reference.name + "\" comes from no key below Address Books");
    }
    for (const auto& [key, value] : reference.values) {
      bool own = false;
      for (const std::string& k : keys) own |= k == key;
      if (!own) Fail("\"" + reference.name + "\" holds the foreign value \"" + key + "\"");
      if (!model.values.count({name, Folded(corvane::NativeToUtf16(key))})) {
        Fail("the value \"" + key + "\" of \"" + reference.name +
             "\" is given by no line of that reference's key");
      }
    }
  }
}

bool ImportTakes(const StoredReference& reference) {
  EmptyStore store;
  corvane::ReferenceStore references(store);
  RegistryFileContents one;
  one.references.push_back(reference);
  return corvane::PlanImport(references, one).CanImport();
}

void CheckRoundTrip(const RegistryFileContents& contents) {
  for (const StoredReference& reference : contents.references) {
    std::string exported;
    try {
      exported = corvane::RegistryFileBytes({reference});
    } catch (const RegistryFileError& error) {
      if (ImportTakes(reference)) {
        Fail("the exporter refuses \"" + reference.name +
             "\", which the import takes: " + error.what());
      }
      continue;
    }
    RegistryFileContents again;
    try {
      again = corvane::ParseRegistryFile(exported);
    } catch (const RegistryFileError& error) {
      Fail("the export of \"" + reference.name + "\" cannot be read: " + error.what());
    }
    if (!again.notes.empty() || !again.faults.empty()) {
      Fail("the export of \"" + reference.name + "\" reads with a note or a fault: " +
           (again.notes.empty() ? again.faults : again.notes).front());
    }
    if (again.references.size() != 1 || again.references[0].name != reference.name) {
      Fail("the export of \"" + reference.name + "\" reads as other references");
    }
    if (again.references[0].values != reference.values) {
      Fail("the export of \"" + reference.name + "\" reads with other values");
    }
  }
}

// The file read in parts, as an import reads it, refuses it for the same reason or plans it
// as the file read whole.
void CheckReadInParts(std::string_view bytes, const RegistryFileContents* contents,
                      const std::string& refusal) {
  EmptyStore store;
  corvane::ReferenceStore references(store);
  std::vector<std::string> streamed;
  try {
    streamed =
        corvane::DescribeImport(corvane::PlanImport(references, corvane::RegistryFileIn(bytes)));
  } catch (const RegistryFileError& error) {
    if (!contents && error.what() == refusal) return;
    Fail(std::string("the file read in parts is refused: ") + error.what());
  }
  if (!contents) Fail("the file read in parts is taken, and read whole refused: " + refusal);
  if (streamed != corvane::DescribeImport(corvane::PlanImport(references, *contents))) {
    Fail("the file read in parts is planned otherwise than the file read whole");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RegistryFileContents contents;
  try {
    contents = corvane::ParseRegistryFile(bytes);
  } catch (const RegistryFileError& error) {
    CheckRefusal(bytes, error.what());
    CheckReadInParts(bytes, nullptr, error.what());
    return 0;
  }
  CheckProvenance(bytes, contents);
  CheckRoundTrip(contents);
  CheckReadInParts(bytes, &contents, "");
  return 0;
}
