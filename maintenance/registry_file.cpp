#include "maintenance/registry_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/file_system.h"
#include "platform/native_text.h"

namespace corvane {

namespace {

constexpr char kHeader5[] = "Windows Registry Editor Version 5.00";
constexpr char kHeader4[] = "REGEDIT4";

std::u16string U16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Registry key names match as the store matches section names.
bool SameKeyName(std::u16string_view a, std::u16string_view b) { return SameStoreName(a, b); }

std::u16string AddressBooksPath() {
  return U16(kRegistryRoot) + u"\\" + U16(kAddressBooksRegistryKey);
}

void AppendUtf16Le(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
}

std::u16string Escaped(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') out.push_back(u'\\');
    out.push_back(c);
  }
  return out;
}

// A line break inside a quoted value would end the line for the registry editor, so such a
// value is written as its REG_SZ bytes instead.
std::u16string HexStringData(std::u16string_view text) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string out = u"hex(1):";
  std::u16string bytes;
  auto add = [&](unsigned value) {
    if (out.size() > 7) out.push_back(u',');
    out.push_back(kDigits[value >> 4]);
    out.push_back(kDigits[value & 0xF]);
  };
  for (char16_t c : text) {
    add(c & 0xFF);
    add(c >> 8);
  }
  add(0);
  add(0);
  return out;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The text with its control characters shown as \xHH, so that a message about a name that
// holds a line break stays one line.
std::string Printable(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out.push_back(kDigits[b >> 4]);
      out.push_back(kDigits[b & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// ---- Reading.

// The lines as views into text, which must outlive them: a big file is not copied once more.
std::vector<std::u16string_view> SplitLines(const std::u16string& text) {
  std::vector<std::u16string_view> lines;
  const std::u16string_view all = text;
  std::size_t start = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const char16_t c = all[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(all.substr(start, i - start));
      if (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < all.size()) lines.push_back(all.substr(start));
  return lines;
}

std::u16string Trimmed(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  return std::u16string(text.substr(begin, end - begin));
}

// A quoted text from text[pos] (the opening quote) on; pos ends behind the closing quote.
std::optional<std::u16string> ReadQuoted(const std::u16string& text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != u'"') return std::nullopt;
  std::u16string out;
  for (++pos; pos < text.size(); ++pos) {
    const char16_t c = text[pos];
    if (c == u'"') {
      ++pos;
      return out;
    }
    if (c == u'\\' && pos + 1 < text.size()) {
      const char16_t next = text[++pos];
      // The registry editor escapes only these two; Wine's also writes \n and \r.
      if (next == u'\\' || next == u'"') {
        out.push_back(next);
      } else if (next == u'n') {
        out.push_back(u'\n');
      } else if (next == u'r') {
        out.push_back(u'\r');
      } else if (next == u'0') {
        out.push_back(u'\0');
      } else {
        out.push_back(u'\\');
        out.push_back(next);
      }
      continue;
    }
    out.push_back(c);
  }
  return std::nullopt;
}

std::optional<std::string> HexBytes(std::u16string_view list) {
  std::string bytes;
  std::size_t i = 0;
  auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  while (i < list.size()) {
    while (i < list.size() && (list[i] == u' ' || list[i] == u'\t')) ++i;
    if (i >= list.size()) break;
    if (i + 1 >= list.size() || digit(list[i]) < 0 || digit(list[i + 1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(digit(list[i]) * 16 + digit(list[i + 1])));
    i += 2;
    while (i < list.size() && (list[i] == u' ' || list[i] == u'\t')) ++i;
    if (i < list.size()) {
      if (list[i] != u',') return std::nullopt;
      ++i;
    }
  }
  return bytes;
}

}  // namespace

void VisitCollectedReferences(const ReferenceStore& references,
                              const std::vector<std::string>& names,
                              const std::function<void(const StoredReference&)>& visit) {
  StoredReference reference;
  if (names.empty()) {
    // Every listed reference from one walk of the store: the listing's filter on its Path,
    // each with the keys its section holds.
    const std::vector<std::string>& keys = ReferenceKeys();
    std::size_t pathIndex = 0;
    while (keys[pathIndex] != reference_keys::kPath) ++pathIndex;
    references.Store().VisitSubsectionsWithValues(
        kApplication, kAddressBooks, keys,
        [&](std::string_view name, const std::vector<std::optional<std::string_view>>& values) {
          if (!values[pathIndex] || !PathNamesPhonebook(*values[pathIndex])) return;
          reference.name.assign(name);
          reference.values.clear();
          for (std::size_t i = 0; i < keys.size(); ++i) {
            if (values[i]) reference.values.emplace_back(keys[i], std::string(*values[i]));
          }
          visit(reference);
        });
    if (std::string problem = references.Store().Problem(); !problem.empty()) {
      throw StoreError(problem);
    }
    return;
  }
  for (const std::string& name : names) {
    const std::set<std::string> present = PresentReferenceKeys(references, name);
    if (present.empty() || !ReferenceStore::AddressProblem(name).empty()) {
      throw RegistryFileError("There is no reference named " + Quoted(name) + ".");
    }
    reference.name = name;
    reference.values.clear();
    for (const std::string& key : ReferenceKeys()) {
      if (present.count(key)) reference.values.emplace_back(key, references.ReadKey(name, key));
    }
    visit(reference);
  }
}

std::vector<StoredReference> CollectReferences(const ReferenceStore& references,
                                               const std::vector<std::string>& names) {
  std::vector<StoredReference> out;
  VisitCollectedReferences(references, names,
                           [&](const StoredReference& reference) { out.push_back(reference); });
  return out;
}

namespace {

RegistryFileContents ParseRegistryText(const std::u16string& text);

std::u16string HeaderText() { return U16(kHeader5) + u"\r\n\r\n"; }

// One reference's key and values as a registry file writes them, refused unless a registry
// editor reads exactly its name and values back.
std::u16string CheckedEntryText(const StoredReference& reference) {
  if (std::string problem = ReferenceStore::NameProblem(reference.name); !problem.empty()) {
    throw RegistryFileError("The reference " + Quoted(Printable(reference.name)) +
                            " cannot be exported: " + problem);
  }
  for (const auto& [key, value] : reference.values) {
    if (Utf16ToNative(NativeToUtf16(value)) != value) {
      throw RegistryFileError("The value " + Quoted(key) + " of " + Quoted(reference.name) +
                              " holds bytes that are not text, which a registry file cannot "
                              "carry unchanged; nothing was exported.");
    }
  }
  std::u16string text =
      u"[" + AddressBooksPath() + u"\\" + NativeToUtf16(reference.name) + u"]\r\n";
  for (const auto& [key, value] : reference.values) {
    const std::u16string wide = NativeToUtf16(value);
    text += u"\"" + Escaped(NativeToUtf16(key)) + u"\"=";
    if (wide.find_first_of(u"\r\n") != std::u16string::npos) {
      text += HexStringData(wide);
    } else {
      text += u"\"" + Escaped(wide) + u"\"";
    }
    text += u"\r\n";
  }
  text += u"\r\n";

  // What a registry editor would read back must be exactly what is stored: the same key with
  // the same values, and nothing else. Each key line starts afresh, so reading the entry alone
  // reads it as the whole file does.
  const RegistryFileContents back = ParseRegistryText(HeaderText() + text);
  if (back.references.size() != 1 || back.references[0].name != reference.name ||
      back.references[0].values != reference.values) {
    throw RegistryFileError("The reference " + Quoted(Printable(reference.name)) +
                            " cannot be written to a registry file so that it reads back "
                            "unchanged; nothing was exported.");
  }
  if (!back.faults.empty()) throw RegistryFileError(back.faults.front() + " Nothing was exported.");
  return text;
}

}  // namespace

RegistryFileWriter::RegistryFileWriter(std::function<void(std::string_view bytes)> out,
                                       bool distinctNames)
    : out_(std::move(out)), distinctNames_(distinctNames) {
  buffer_ = "\xFF\xFE";
  AppendUtf16Le(buffer_, HeaderText());
}

void RegistryFileWriter::Add(const StoredReference& reference) {
  const std::u16string text = CheckedEntryText(reference);
  if (!distinctNames_ && !seen_.insert(FoldedStoreName(NativeToUtf16(reference.name))).second) {
    throw RegistryFileError(
        "Two of the references have names that a registry file cannot tell apart; nothing was "
        "exported.");
  }
  AppendUtf16Le(buffer_, text);
  ++count_;
  if (buffer_.size() >= 64 * 1024) Flush();
}

void RegistryFileWriter::Flush() {
  if (!buffer_.empty()) out_(buffer_);
  buffer_.clear();
}

std::string RegistryFileBytes(const std::vector<StoredReference>& references) {
  std::string bytes;
  RegistryFileWriter writer([&](std::string_view part) { bytes.append(part); });
  for (const StoredReference& reference : references) writer.Add(reference);
  writer.Flush();
  return bytes;
}

RegistryFileContents ParseRegistryFile(std::string_view bytes) {
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    if (bytes.size() % 2 != 0) {
      throw RegistryFileError("The file is cut short: it ends in the middle of a character.");
    }
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = Utf8ToUtf16(bytes.substr(3));
  } else {
    text = Windows1252ToUtf16(bytes);
  }
  return ParseRegistryText(text);
}

namespace {

RegistryFileContents ParseRegistryText(const std::u16string& text) {
  const std::vector<std::u16string_view> lines = SplitLines(text);
  std::size_t next = 0;
  while (next < lines.size() && Trimmed(lines[next]).empty()) ++next;
  const std::u16string header = next < lines.size() ? Trimmed(lines[next]) : std::u16string();
  if (header != U16(kHeader5) && header != U16(kHeader4)) {
    throw RegistryFileError(std::string("This is not a registry file: it does not begin with \"") +
                            kHeader5 + "\" or \"" + kHeader4 + "\".");
  }
  // REGEDIT4 files hold hex(1) texts in the single-byte code page, 5.00 files in UTF-16.
  const bool oldFormat = header == U16(kHeader4);
  ++next;

  RegistryFileContents contents;
  const std::u16string prefix = AddressBooksPath() + u"\\";
  std::map<std::u16string, std::size_t> byFoldedName;  // index into contents.references
  StoredReference* current = nullptr;
  std::string currentKey;  // for notes, the key being read
  bool currentIgnored = true;
  bool notedIgnored = false;

  auto native = [&](const std::u16string& value, const std::string& where) {
    bool lossless = true;
    std::string out = Utf16ToNative(value, &lossless);
    if (!lossless) {
      contents.faults.push_back(where +
                                " holds a character that this system's settings cannot "
                                "store.");
    }
    return out;
  };

  for (std::size_t i = next; i < lines.size(); ++i) {
    std::u16string line = Trimmed(lines[i]);
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      const std::size_t close = line.rfind(u']');
      if (close == std::u16string::npos) {
        throw RegistryFileError("Line " + std::to_string(i + 1) +
                                " opens a key with \"[\" but does not close it.");
      }
      std::u16string path = line.substr(1, close - 1);
      current = nullptr;
      currentIgnored = true;
      notedIgnored = false;
      currentKey = Utf16ToUtf8(path);
      if (!path.empty() && path[0] == u'-') {
        contents.notes.push_back("The removal of the key [" + currentKey.substr(1) +
                                 "] is not carried out.");
        continue;
      }
      if (path.size() <= prefix.size() || !SameKeyName(path.substr(0, prefix.size()), prefix)) {
        continue;  // noted only when it holds values
      }
      const std::u16string wideName = path.substr(prefix.size());
      if (wideName.find(u'\\') != std::u16string::npos) {
        contents.notes.push_back("The key [" + currentKey +
                                 "] lies below a reference and is left out.");
        notedIgnored = true;
        continue;
      }
      const std::string name = native(wideName, "The name of the key [" + currentKey + "]");
      currentIgnored = false;
      const std::u16string folded = FoldedStoreName(wideName);
      auto found = byFoldedName.find(folded);
      if (found == byFoldedName.end()) {
        found = byFoldedName.emplace(folded, contents.references.size()).first;
        contents.references.push_back({name, {}});
      }
      current = &contents.references[found->second];
      continue;
    }

    // A value line.
    std::size_t pos = 0;
    std::u16string valueName;
    if (line[0] == u'@') {
      pos = 1;
    } else {
      std::optional<std::u16string> quoted = ReadQuoted(line, pos);
      if (!quoted) {
        throw RegistryFileError("Line " + std::to_string(i + 1) + " is neither a key nor a value.");
      }
      valueName = *quoted;
    }
    while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t')) ++pos;
    if (pos >= line.size() || line[pos] != u'=') {
      throw RegistryFileError("Line " + std::to_string(i + 1) + " has a value name without \"=\".");
    }
    ++pos;
    while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t')) ++pos;
    // Hex data alone goes on over lines that end in a backslash. Behind a text or in a
    // comment the backslash is the line's own: the next line is read for itself, so that a
    // key line after it is never taken into this reference's value.
    if (line.compare(pos, 3, u"hex") == 0) {
      while (line.back() == u'\\' && i + 1 < lines.size()) {
        // A key line ends the data even after a backslash.
        const std::u16string next = Trimmed(lines[i + 1]);
        if (!next.empty() && next[0] == u'[') break;
        line.pop_back();
        line += Trimmed(lines[++i]);
      }
    }
    const std::u16string data = line.substr(pos);

    if (currentIgnored) {
      if (!notedIgnored && !currentKey.empty()) {
        contents.notes.push_back("The key [" + currentKey +
                                 "] is not a reference and is left out.");
        notedIgnored = true;
      }
      continue;
    }
    std::string keyName = Utf16ToUtf8(valueName);
    const std::string where = "The value " + Quoted(keyName) + " of " + Quoted(current->name);
    // Value names match without regard to case, as in the registry: "path" is the Path.
    bool isReferenceKey = false;
    for (const std::string& key : ReferenceKeys()) {
      if (SameStoreName(key, keyName)) {
        keyName = key;
        isReferenceKey = true;
        break;
      }
    }
    if (!isReferenceKey) {
      contents.notes.push_back(
          where + (line[0] == u'@' ? std::string(" (the key's default)") : std::string()) +
          " is not one of a reference's values and is left out.");
      continue;
    }

    std::optional<std::u16string> value;
    if (!data.empty() && data[0] == u'"') {
      std::size_t at = 0;
      value = ReadQuoted(data, at);
      if (value && !Trimmed(std::u16string_view(data).substr(at)).empty() &&
          Trimmed(std::u16string_view(data).substr(at))[0] != u';') {
        value.reset();
      }
      if (!value) {
        throw RegistryFileError("Line " + std::to_string(i + 1) +
                                " has a text value that is not closed.");
      }
    } else if (data == u"-") {
      contents.notes.push_back("The removal of " + where + " is not carried out.");
      continue;
    } else if (data.rfind(u"hex(1):", 0) == 0) {
      std::optional<std::string> raw = HexBytes(std::u16string_view(data).substr(7));
      if (!raw) {
        throw RegistryFileError("Line " + std::to_string(i + 1) +
                                " has hex data that cannot be read.");
      }
      std::u16string decoded;
      if (oldFormat) {
        decoded = Windows1252ToUtf16(*raw);
      } else {
        for (std::size_t b = 0; b + 1 < raw->size(); b += 2) {
          decoded.push_back(
              static_cast<char16_t>(static_cast<unsigned char>((*raw)[b]) |
                                    (static_cast<unsigned char>((*raw)[b + 1]) << 8)));
        }
      }
      while (!decoded.empty() && decoded.back() == u'\0') decoded.pop_back();
      value = decoded;
    } else {
      contents.faults.push_back(where + " is not a text value; a reference holds texts only.");
      continue;
    }
    if (value->find(u'\0') != std::u16string::npos) {
      contents.faults.push_back(where + " holds a zero character.");
      continue;
    }
    std::string stored = native(*value, where);
    bool replaced = false;
    for (auto& [key, old] : current->values) {
      if (key == keyName) {
        old = stored;
        replaced = true;
      }
    }
    if (!replaced) current->values.emplace_back(keyName, std::move(stored));
  }
  return contents;
}

}  // namespace

ImportPlan PlanImport(const ReferenceStore& references, const RegistryFileContents& contents) {
  ImportPlan plan;
  plan.notes = contents.notes;
  plan.faults = contents.faults;
  // Each stored section under its folded name, the first of the listing where two fold alike,
  // so that every reference of the file is looked up once.
  std::unordered_map<std::string, std::string> existing;
  for (std::string& name : references.ListSections()) {
    existing.emplace(FoldedStoreName(name), std::move(name));
  }
  for (const StoredReference& reference : contents.references) {
    ImportItem item;
    item.name = reference.name;
    if (std::string problem = ReferenceStore::NameProblem(reference.name); !problem.empty()) {
      plan.faults.push_back("The reference " + Quoted(Printable(reference.name)) +
                            " cannot be stored: " + problem);
      continue;
    }
    if (const auto found = existing.find(FoldedStoreName(reference.name));
        found != existing.end()) {
      const std::string& name = found->second;
      item.replaces = true;
      if (name != reference.name) {
        plan.notes.push_back(Quoted(reference.name) + " is stored as the existing reference " +
                             Quoted(name) + ", whose spelling is kept.");
      }
      item.name = name;
    }
    // The editor's write: every key but SearchValueTwo is written, missing ones empty.
    std::set<std::string> present(ReferenceKeys().begin(), ReferenceKeys().end());
    std::map<std::string, std::string> given(reference.values.begin(), reference.values.end());
    const std::string fileName =
        given.count(reference_keys::kDisplayName) ? given[reference_keys::kDisplayName] : "";
    ReferenceSettings& v = item.values;
    v.DisplayName = item.name;
    v.Path = given[reference_keys::kPath];
    v.EmailField = given[reference_keys::kEmailField];
    v.EmailType = given.count(reference_keys::kEmailType) ? given[reference_keys::kEmailType]
                                                          : kEmailTypeSmtp;
    v.DisplayNameFormat = given[reference_keys::kDisplayNameFormat];
    v.SearchField = given[reference_keys::kSearchField];
    v.SearchValue = given[reference_keys::kSearchValue];
    v.SearchLogic = given[reference_keys::kSearchLogic];
    v.SearchValueTwo = given[reference_keys::kSearchValueTwo];
    v.OmitBlankAddresses = given.count(reference_keys::kOmitBlankAddresses)
                               ? given[reference_keys::kOmitBlankAddresses]
                               : "N";
    if (!SameStoreName(fileName, reference.name)) {
      plan.faults.push_back("The reference " + Quoted(reference.name) + " has the DisplayName " +
                            Quoted(fileName) + "; the two must be the same.");
    }
    if (v.SearchLogic != "BT" && !v.SearchValueTwo.empty()) {
      // The editor's write removes it, so it is not imported.
      plan.notes.push_back("The upper value of " + Quoted(reference.name) +
                           " is left out, since its filter is not \"Between\".");
      v.SearchValueTwo.clear();
    }
    for (ValueFinding& finding : StoredValueFindings(item.name, v, present)) {
      if (finding.severity == Severity::Fault) {
        plan.faults.push_back(Quoted(reference.name) + ": " + finding.text);
      } else {
        item.findings.push_back(std::move(finding));
      }
    }
    plan.items.push_back(std::move(item));
  }
  if (contents.references.empty() && plan.faults.empty()) {
    plan.faults.push_back(std::string("The file holds no reference below ") + kRegistryRoot + "\\" +
                          kAddressBooksRegistryKey + ".");
  }
  return plan;
}

std::vector<std::string> DescribeImport(const ImportPlan& plan) {
  std::vector<std::string> lines;
  for (const ImportItem& item : plan.items) {
    lines.push_back((item.replaces ? "Replace " : "Add ") + Quoted(item.name));
    for (const ValueFinding& finding : item.findings) lines.push_back("  Warning: " + finding.text);
  }
  for (const std::string& note : plan.notes) lines.push_back("Note: " + note);
  for (const std::string& fault : plan.faults) lines.push_back("Fault: " + fault);
  return lines;
}

std::vector<std::string> SummarizeImport(const ImportPlan& plan, std::size_t maxLines) {
  std::vector<std::string> all = DescribeImport(plan);
  if (all.size() <= maxLines) return all;
  constexpr std::size_t kNames = 3, kFaults = 3;
  auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::vector<std::string> lines;
  std::size_t warnings = 0;
  for (const bool replaces : {false, true}) {
    std::size_t n = 0;
    std::string names;
    for (const ImportItem& item : plan.items) {
      if (item.replaces != replaces) continue;
      if (n < kNames) names += (n ? ", " : "") + Quoted(item.name);
      ++n;
    }
    if (n == 0) continue;
    if (n > kNames) names += " and " + std::to_string(n - kNames) + " more";
    lines.push_back(std::string(replaces ? "Replace " : "Add ") +
                    count(n, "reference", "references") + ": " + names);
  }
  for (const ImportItem& item : plan.items) warnings += item.findings.size();
  if (warnings > 0 || !plan.notes.empty()) {
    std::string line;
    if (warnings > 0) line = count(warnings, "warning", "warnings");
    if (!plan.notes.empty()) {
      line += (line.empty() ? "" : " and ") + count(plan.notes.size(), "note", "notes");
    }
    lines.push_back(line + " (corvane-cli import --dry-run lists them all)");
  }
  for (std::size_t i = 0; i < plan.faults.size() && i < kFaults; ++i) {
    lines.push_back("Fault: " + plan.faults[i]);
  }
  if (plan.faults.size() > kFaults) {
    lines.push_back("and " + count(plan.faults.size() - kFaults, "fault", "faults") + " more");
  }
  return lines;
}

void ApplyImport(ReferenceStore& references, const ImportPlan& plan,
                 const ImportProgress& progress) {
  if (!plan.CanImport()) throw StoreError("The file cannot be imported.");
  struct Before {
    bool sectionExisted = false;
    std::map<std::string, std::string> values;  // the reference keys it held
  };
  const std::vector<std::string>& keys = ReferenceKeys();
  std::vector<Before> before(plan.items.size());
  if (plan.items.size() * 4 >= references.ListSections().size()) {
    // A plan that is not small beside the store: every stored reference's values in one walk
    // of the store, kept for the plan's names alone.
    std::unordered_map<std::string, std::size_t> itemOf;
    itemOf.reserve(plan.items.size());
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
      itemOf.emplace(FoldedStoreName(plan.items[i].name), i);
    }
    references.Store().VisitSubsectionsWithValues(
        kApplication, kAddressBooks, keys,
        [&](std::string_view name, const std::vector<std::optional<std::string_view>>& values) {
          const auto found = itemOf.find(FoldedStoreName(name));
          if (found == itemOf.end()) return;
          for (std::size_t k = 0; k < keys.size(); ++k) {
            if (values[k]) before[found->second].values.emplace(keys[k], *values[k]);
          }
        });
    if (std::string problem = references.Store().Problem(); !problem.empty()) {
      throw StoreError(problem);
    }
  } else {
    // One read per key: a default that no stored text holds tells a missing key, and a
    // second read with another default settles a text that happens to equal the first.
    constexpr char kMissing[] = "\x01\x02missing", kMissingToo[] = "\x02\x01missing";
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
      const std::string section = ReferenceStore::SectionFor(plan.items[i].name);
      for (const std::string& key : keys) {
        std::string value = references.Store().ReadValue(kApplication, section, key, kMissing);
        if (value == kMissing) {
          value = references.Store().ReadValue(kApplication, section, key, kMissingToo);
          if (value == kMissingToo) continue;
        }
        before[i].values.emplace(key, std::move(value));
      }
    }
  }
  // What the store itself finds under the name decides too, so that a section is never
  // taken for new, and removed on a failure, because the plan missed it.
  for (std::size_t i = 0; i < plan.items.size(); ++i) {
    before[i].sectionExisted = plan.items[i].replaces || !before[i].values.empty();
  }
  try {
    references.Store().WriteGroup([&] {
      std::size_t done = 0;
      for (const ImportItem& item : plan.items) {
        references.WriteEditorReference(item.values);
        ++done;
        if (progress && (done % 256 == 0 || done == plan.items.size()) &&
            !progress(done, plan.items.size())) {
          throw ImportCancelled("The import was cancelled; nothing was imported.");
        }
      }
    });
  } catch (...) {
    // Whatever ended the writes (a refused write, a cancel, no memory left), the portable
    // store has rolled the group back; the registry keeps what was written before, so each
    // value that differs from before is put back. Keys that are not a reference's own are
    // never touched.
    for (std::size_t i = 0; i < before.size(); ++i) {
      const Before& b = before[i];
      const std::string& name = plan.items[i].name;
      try {
        if (!b.sectionExisted) {
          if (!PresentReferenceKeys(references, name).empty()) references.DeleteReference(name);
          continue;
        }
        const std::string section = ReferenceStore::SectionFor(name);
        const std::set<std::string> present = PresentReferenceKeys(references, name);
        for (const std::string& key : ReferenceKeys()) {
          const auto old = b.values.find(key);
          if (old == b.values.end()) {
            if (present.count(key)) references.Store().DeleteValue(kApplication, section, key);
          } else if (!present.count(key) || references.ReadKey(name, key) != old->second) {
            references.Store().WriteValue(kApplication, section, key, old->second);
          }
        }
      } catch (const StoreError&) {
      }
    }
    throw;
  }
}

}  // namespace corvane
