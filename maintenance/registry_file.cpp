#include "maintenance/registry_file.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "maintenance/registry_lines.h"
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
  std::string bytes = "\xFF\xFE";
  AppendUtf16Le(bytes, HeaderText() + text);
  const RegistryFileContents back = ParseRegistryFile(bytes);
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

namespace {

// A later value of a key takes the place of an earlier one.
void SetValue(StoredReference& reference, const std::string& key, std::string value) {
  for (auto& [k, old] : reference.values) {
    if (k == key) {
      old = std::move(value);
      return;
    }
  }
  reference.values.emplace_back(key, std::move(value));
}

// The whole file's references with their values, a value given twice taking the later one.
class ContentsVisitor : public RegistryFileVisitor {
 public:
  void Reference(std::size_t index, const std::string& name) override {
    if (index == contents.references.size()) contents.references.push_back({name, {}});
    current_ = index;
  }
  void Value(const std::string& key, std::string value) override {
    SetValue(contents.references[current_], key, std::move(value));
  }
  void Note(std::string note) override { contents.notes.push_back(std::move(note)); }
  void Fault(std::string fault) override { contents.faults.push_back(std::move(fault)); }

  RegistryFileContents contents;

 private:
  std::size_t current_ = 0;
};

// Reads the lines of a registry file and tells visitor what they hold for Corvane, in the
// file's order. Throws RegistryFileError when they are not a registry file at all.
void ReadRegistryLines(RegistryLineReader& lines, RegistryFileVisitor& visitor) {
  RegistryLine line;
  const bool any = lines.Next(line);
  const std::u16string header = any ? line.text : std::u16string();
  if (header != U16(kHeader5) && header != U16(kHeader4)) {
    throw RegistryFileError(std::string("This is not a registry file: it does not begin with \"") +
                            kHeader5 + "\" or \"" + kHeader4 + "\".");
  }
  // REGEDIT4 files hold hex(1) texts in the single-byte code page, 5.00 files in UTF-16.
  const bool oldFormat = header == U16(kHeader4);

  const std::u16string prefix = AddressBooksPath() + u"\\";
  // Each reference's index, in the order the file first names them, and that first name.
  std::unordered_map<std::u16string, std::pair<std::size_t, std::string>> byFoldedName;
  std::string current;     // the reference being read
  std::string currentKey;  // for notes, the key being read
  bool currentIgnored = true;
  bool notedIgnored = false;

  auto native = [&](const std::u16string& value, const std::string& where) {
    bool lossless = true;
    std::string out = Utf16ToNative(value, &lossless);
    if (!lossless) {
      visitor.Fault(where + " holds a character that this system's settings cannot store.");
    }
    return out;
  };

  while (lines.Next(line)) {
    if (line.text[0] == u';') continue;
    if (line.text[0] == u'[') {
      const std::u16string path = KeyLinePath(line);
      currentIgnored = true;
      notedIgnored = false;
      currentKey = Utf16ToUtf8(path);
      if (!path.empty() && path[0] == u'-') {
        visitor.Note("The removal of the key [" + currentKey.substr(1) + "] is not carried out.");
        continue;
      }
      if (path.size() <= prefix.size() || !SameKeyName(path.substr(0, prefix.size()), prefix)) {
        continue;  // noted only when it holds values
      }
      const std::u16string wideName = path.substr(prefix.size());
      if (wideName.find(u'\\') != std::u16string::npos) {
        visitor.Note("The key [" + currentKey + "] lies below a reference and is left out.");
        notedIgnored = true;
        continue;
      }
      std::string name = native(wideName, "The name of the key [" + currentKey + "]");
      currentIgnored = false;
      // A name that folds as an earlier one's is that reference again, under its first name.
      const auto found =
          byFoldedName.try_emplace(FoldedStoreName(wideName), byFoldedName.size(), std::move(name))
              .first;
      current = found->second.second;
      visitor.Reference(found->second.first, current);
      continue;
    }

    const RegistryValueLine value = SplitValueLine(line);
    if (currentIgnored) {
      if (!notedIgnored && !currentKey.empty()) {
        visitor.Note("The key [" + currentKey + "] is not a reference and is left out.");
        notedIgnored = true;
      }
      continue;
    }
    std::string keyName = Utf16ToUtf8(value.name);
    const std::string where = "The value " + Quoted(keyName) + " of " + Quoted(current);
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
      visitor.Note(where + (value.isDefault ? std::string(" (the key's default)") : std::string()) +
                   " is not one of a reference's values and is left out.");
      continue;
    }
    const RegistryValueData data = DecodeValueData(value.data, oldFormat, line.number);
    if (data.kind == RegistryValueData::Kind::kRemoval) {
      visitor.Note("The removal of " + where + " is not carried out.");
      continue;
    }
    if (data.kind == RegistryValueData::Kind::kOther) {
      visitor.Fault(where + " is not a text value; a reference holds texts only.");
      continue;
    }
    if (data.text.find(u'\0') != std::u16string::npos) {
      visitor.Fault(where + " holds a zero character.");
      continue;
    }
    visitor.Value(keyName, native(data.text, where));
  }
}

}  // namespace

RegistryFileContents ParseRegistryFile(std::string_view bytes) {
  RegistryLineReader lines(BytesSource(bytes), bytes.size());
  ContentsVisitor visitor;
  ReadRegistryLines(lines, visitor);
  return std::move(visitor.contents);
}

RegistryFileReading RegistryFileAt(const std::string& path) {
  return [path](RegistryFileVisitor& visitor) {
    const auto failed = [&](const std::string& problem) {
      return FileError("Cannot read " + path + ": " + problem + ".");
    };
    FileReader file;
    if (const std::string problem = file.Open(path, kRegistryFileSizeLimit); !problem.empty()) {
      throw failed(problem);
    }
    RegistryLineReader lines(
        [&](char* buffer, std::size_t size) {
          const std::optional<std::size_t> got = file.Read(buffer, size);
          if (!got) throw failed("it cannot be read");
          return *got;
        },
        file.Size());
    ReadRegistryLines(lines, visitor);
  };
}

RegistryFileReading RegistryFileIn(std::string_view bytes) {
  return [bytes](RegistryFileVisitor& visitor) {
    RegistryLineReader lines(BytesSource(bytes), bytes.size());
    ReadRegistryLines(lines, visitor);
  };
}

namespace {

// What ParseRegistryFile read, told again as the file would tell it.
RegistryFileReading RegistryFileOf(const RegistryFileContents& contents) {
  auto kept = std::make_shared<const RegistryFileContents>(contents);
  return [kept](RegistryFileVisitor& visitor) {
    for (const std::string& note : kept->notes) visitor.Note(note);
    for (const std::string& fault : kept->faults) visitor.Fault(fault);
    for (std::size_t i = 0; i < kept->references.size(); ++i) {
      visitor.Reference(i, kept->references[i].name);
      for (const auto& [key, value] : kept->references[i].values) visitor.Value(key, value);
    }
  };
}

const std::string* GivenValue(const StoredReference& reference, const char* key) {
  for (const auto& [k, value] : reference.values) {
    if (k == key) return &value;
  }
  return nullptr;
}

// The editor's write of the file's reference under the name it is stored as: every key but
// SearchValueTwo is written, missing ones empty, and SearchValueTwo only for "Between".
ReferenceSettings ImportedValues(const StoredReference& reference, const std::string& name) {
  const auto given = [&](const char* key, const char* missing = "") {
    const std::string* value = GivenValue(reference, key);
    return value ? *value : std::string(missing);
  };
  ReferenceSettings v;
  v.DisplayName = name;
  v.Path = given(reference_keys::kPath);
  v.EmailField = given(reference_keys::kEmailField);
  v.EmailType = given(reference_keys::kEmailType, kEmailTypeSmtp);
  v.DisplayNameFormat = given(reference_keys::kDisplayNameFormat);
  v.SearchField = given(reference_keys::kSearchField);
  v.SearchValue = given(reference_keys::kSearchValue);
  v.SearchLogic = given(reference_keys::kSearchLogic);
  v.SearchValueTwo = given(reference_keys::kSearchValueTwo);
  v.OmitBlankAddresses = given(reference_keys::kOmitBlankAddresses, "N");
  if (v.SearchLogic != "BT") v.SearchValueTwo.clear();
  return v;
}

std::uint64_t Digest(const ReferenceSettings& v) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  const auto add = [&](const std::string& text) {
    for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001B3ull;
    hash = (hash ^ 0xFFu) * 0x100000001B3ull;  // not a byte of any text: where one ends
  };
  for (const std::string* field :
       {&v.DisplayName, &v.Path, &v.EmailField, &v.EmailType, &v.DisplayNameFormat, &v.SearchField,
        &v.SearchValue, &v.SearchLogic, &v.SearchValueTwo, &v.OmitBlankAddresses}) {
    add(*field);
  }
  return hash;
}

// What the plan says of one reference of the file, and the notes and faults it adds.
struct PlannedReference {
  ImportItem item;
  bool refused = false;  // a name that cannot be stored: no item
  std::vector<std::string> notes;
  std::vector<std::string> faults;
};

// Names looked up by their folded form for a few bytes each beside the names themselves:
// the hashes of the folded names, sorted, each with the name's number, the first of the
// names where two fold alike.
class FoldedNameIndex {
 public:
  // Indexes the names nameOf(0) to nameOf(count - 1).
  template <typename NameOf>
  FoldedNameIndex(std::size_t count, NameOf nameOf) {
    entries_.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      entries_.push_back({HashOf(FoldedStoreName(nameOf(i))), i});
    std::sort(entries_.begin(), entries_.end());
  }

  // The number of the first name that folds as folded does, nullopt when none does; nameOf
  // as given to the constructor.
  template <typename NameOf>
  std::optional<std::size_t> Find(const std::string& folded, NameOf nameOf) const {
    const std::size_t hash = HashOf(folded);
    for (auto entry = std::lower_bound(entries_.begin(), entries_.end(), Entry{hash, 0});
         entry != entries_.end() && entry->hash == hash; ++entry) {
      if (FoldedStoreName(nameOf(entry->number)) == folded) return entry->number;
    }
    return std::nullopt;
  }

 private:
  struct Entry {
    std::size_t hash;
    std::size_t number;
    bool operator<(const Entry& other) const {
      return hash != other.hash ? hash < other.hash : number < other.number;
    }
  };
  static std::size_t HashOf(std::string_view folded) {
    return std::hash<std::string_view>{}(folded);
  }

  std::vector<Entry> entries_;
};

// The store's sections, each found by its folded name.
class StoredNames {
 public:
  explicit StoredNames(std::vector<std::string> names)
      : names_(std::move(names)),
        index_(names_.size(), [&](std::size_t i) -> const std::string& { return names_[i]; }) {}
  // The stored spelling of the section that folds as folded does, nullptr when none does.
  const std::string* Find(const std::string& folded) const {
    const std::optional<std::size_t> found =
        index_.Find(folded, [&](std::size_t i) -> const std::string& { return names_[i]; });
    return found ? &names_[*found] : nullptr;
  }

 private:
  std::vector<std::string> names_;
  FoldedNameIndex index_;
};

PlannedReference PlanReference(const StoredNames& existing, const StoredReference& reference) {
  PlannedReference planned;
  ImportItem& item = planned.item;
  item.name = reference.name;
  if (std::string problem = ReferenceStore::NameProblem(reference.name); !problem.empty()) {
    planned.faults.push_back("The reference " + Quoted(Printable(reference.name)) +
                             " cannot be stored: " + problem);
    planned.refused = true;
    return planned;
  }
  if (const std::string* found = existing.Find(FoldedStoreName(reference.name))) {
    const std::string& name = *found;
    item.replaces = true;
    if (name != reference.name) {
      planned.notes.push_back(Quoted(reference.name) + " is stored as the existing reference " +
                              Quoted(name) + ", whose spelling is kept.");
    }
    item.name = name;
  }
  const ReferenceSettings v = ImportedValues(reference, item.name);
  const std::string* fileName = GivenValue(reference, reference_keys::kDisplayName);
  if (!SameStoreName(fileName ? *fileName : std::string(), reference.name)) {
    planned.faults.push_back("The reference " + Quoted(reference.name) + " has the DisplayName " +
                             Quoted(fileName ? *fileName : std::string()) +
                             "; the two must be the same.");
  }
  const std::string* upper = GivenValue(reference, reference_keys::kSearchValueTwo);
  if (v.SearchLogic != "BT" && upper && !upper->empty()) {
    // The editor's write removes it, so it is not imported.
    planned.notes.push_back("The upper value of " + Quoted(reference.name) +
                            " is left out, since its filter is not \"Between\".");
  }
  const std::set<std::string> present(ReferenceKeys().begin(), ReferenceKeys().end());
  for (ValueFinding& finding : StoredValueFindings(item.name, v, present)) {
    if (finding.severity == Severity::Fault) {
      planned.faults.push_back(Quoted(reference.name) + ": " + finding.text);
    } else {
      item.findings.push_back(std::move(finding));
    }
  }
  item.listed = PathNamesPhonebook(v.Path);
  item.digest = Digest(v);
  return planned;
}

// Plans each reference once its key's values are read, and keeps only what the plan says of
// it. A reference that the file names again later is planned once all its values are read.
class Planner : public RegistryFileVisitor {
 public:
  explicit Planner(const StoredNames& existing) : existing_(existing) {}

  void Reference(std::size_t index, const std::string& name) override {
    End();
    if (index == references_.size()) {
      references_.emplace_back();
    } else if (!several_.count(index)) {
      several_.insert(index);
      references_[index] = {};
      refused_.erase(index);
      messages_.erase(index);
    }
    current_ = index;
    block_.name = name;
    block_.values.clear();
    open_ = true;
  }
  void Value(const std::string& key, std::string value) override {
    SetValue(block_, key, std::move(value));
  }
  void Note(std::string note) override { notes_.push_back(std::move(note)); }
  void Fault(std::string fault) override { faults_.push_back(std::move(fault)); }

  // The plan of a file read to its end; gathered holds the whole values of the references
  // named more than once.
  ImportPlan Plan(const std::map<std::size_t, StoredReference>& gathered) {
    End();
    for (const auto& [index, reference] : gathered)
      Keep(index, PlanReference(existing_, reference));
    ImportPlan plan;
    plan.notes = std::move(notes_);
    plan.faults = std::move(faults_);
    for (std::size_t i = 0; i < references_.size(); ++i) {
      if (const auto found = messages_.find(i); found != messages_.end()) {
        for (std::string& note : found->second.first) plan.notes.push_back(std::move(note));
        for (std::string& fault : found->second.second) plan.faults.push_back(std::move(fault));
      }
    }
    // The items in place, without the refused names.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < references_.size(); ++i) {
      if (refused_.count(i)) continue;
      if (several_.count(i)) plan.gathered.push_back(kept);
      if (kept != i) references_[kept] = std::move(references_[i]);
      ++kept;
    }
    references_.resize(kept);
    plan.items = std::move(references_);
    if (plan.items.empty() && refused_.empty() && plan.faults.empty()) {
      plan.faults.push_back(std::string("The file holds no reference below ") + kRegistryRoot +
                            "\\" + kAddressBooksRegistryKey + ".");
    }
    return plan;
  }

  const std::set<std::size_t>& Several() const { return several_; }

 private:
  void End() {
    if (!open_) return;
    open_ = false;
    if (!several_.count(current_)) Keep(current_, PlanReference(existing_, block_));
  }
  void Keep(std::size_t index, PlannedReference planned) {
    references_[index] = std::move(planned.item);
    if (planned.refused) refused_.insert(index);
    if (!planned.notes.empty() || !planned.faults.empty()) {
      messages_[index] = {std::move(planned.notes), std::move(planned.faults)};
    }
  }

  const StoredNames& existing_;
  std::vector<ImportItem> references_;  // one for each reference of the file, by its index
  std::set<std::size_t> refused_;
  std::set<std::size_t> several_;
  std::unordered_map<std::size_t, std::pair<std::vector<std::string>, std::vector<std::string>>>
      messages_;
  std::vector<std::string> notes_, faults_;  // of the file's parts
  StoredReference block_;                    // the values under the key being read
  std::size_t current_ = 0;
  bool open_ = false;
};

// The whole values of the references given, from every key line that names them.
class Gatherer : public RegistryFileVisitor {
 public:
  explicit Gatherer(const std::set<std::size_t>& wanted) : wanted_(wanted) {}
  void Reference(std::size_t index, const std::string& name) override {
    current_ = nullptr;
    if (!wanted_.count(index)) return;
    current_ = &gathered[index];
    current_->name = name;
  }
  void Value(const std::string& key, std::string value) override {
    if (current_) SetValue(*current_, key, std::move(value));
  }
  void Note(std::string) override {}
  void Fault(std::string) override {}

  std::map<std::size_t, StoredReference> gathered;

 private:
  const std::set<std::size_t>& wanted_;
  StoredReference* current_ = nullptr;
};

}  // namespace

ImportPlan PlanImport(const ReferenceStore& references, RegistryFileReading file) {
  // Each stored section under its folded name, the first of the listing where two fold alike,
  // so that every reference of the file is looked up once.
  const StoredNames existing(references.ListSections());
  Planner planner(existing);
  file(planner);
  Gatherer gatherer(planner.Several());
  if (!planner.Several().empty()) file(gatherer);
  ImportPlan plan = planner.Plan(gatherer.gathered);
  plan.file = std::move(file);
  return plan;
}

ImportPlan PlanImport(const ReferenceStore& references, const RegistryFileContents& contents) {
  return PlanImport(references, RegistryFileOf(contents));
}

void VisitImportValues(
    const ImportPlan& plan,
    const std::function<void(const ImportItem&, const ReferenceSettings&)>& visit) {
  if (!plan.CanImport()) throw StoreError("The file cannot be imported.");
  class Reader : public RegistryFileVisitor {
   public:
    Reader(const ImportPlan& plan,
           const std::function<void(const ImportItem&, const ReferenceSettings&)>& visit)
        : plan_(plan), visit_(visit) {
      for (const std::size_t index : plan.gathered) gathered_[index];
    }
    void Reference(std::size_t index, const std::string& name) override {
      End();
      const auto gathered = gathered_.find(index);
      if (index >= plan_.items.size() || (gathered == gathered_.end() && index != next_)) {
        throw Changed();
      }
      if (index == next_) ++next_;
      current_ = gathered == gathered_.end() ? &block_ : &gathered->second;
      current_->name = name;
      if (current_ == &block_) block_.values.clear();
      index_ = index;
    }
    void Value(const std::string& key, std::string value) override {
      if (current_) SetValue(*current_, key, std::move(value));
    }
    void Note(std::string) override {}
    void Fault(std::string) override {}

    void Finish() {
      End();
      if (next_ != plan_.items.size()) throw Changed();
      for (const auto& [index, reference] : gathered_) Hand(index, reference);
    }

   private:
    static StoreError Changed() {
      return StoreError("The file changed while it was imported; nothing was imported.");
    }
    void End() {
      if (current_ == &block_) Hand(index_, block_);
      current_ = nullptr;
    }
    void Hand(std::size_t index, const StoredReference& reference) {
      const ImportItem& item = plan_.items[index];
      const ReferenceSettings values = ImportedValues(reference, item.name);
      if (Digest(values) != item.digest) throw Changed();
      visit_(item, values);
    }

    const ImportPlan& plan_;
    const std::function<void(const ImportItem&, const ReferenceSettings&)>& visit_;
    std::map<std::size_t, StoredReference> gathered_;
    StoredReference block_;
    StoredReference* current_ = nullptr;
    std::size_t index_ = 0;
    std::size_t next_ = 0;  // the next reference the file is to name for the first time
  };
  Reader reader(plan, visit);
  plan.file(reader);
  reader.Finish();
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

namespace {

// What the references that an import writes held before it, set aside in a scratch file so
// that the memory it takes does not grow with the references: one record per reference that
// held any of the reference keys, made as they are read and read back one at a time only to
// undo a failed import. A record is the item's number in the plan (8 bytes), then per key of
// ReferenceKeys() a mark (0 missing, 1 present) and for a present one its length (4 bytes)
// and text.
class ImportUndo {
 public:
  explicit ImportUndo(std::size_t items) : recorded_(items, false) {
    if (std::string problem = file_.Create(); !problem.empty()) Refuse(problem);
  }

  // The values of the item's reference keys, nullopt where one is missing; a later record of
  // the same item is ignored, as the store's first one counts.
  void Record(std::size_t item, const std::vector<std::optional<std::string_view>>& values) {
    if (recorded_[item]) return;
    bool any = false;
    for (const auto& value : values) any = any || value.has_value();
    if (!any) return;
    recorded_[item] = true;
    Number(item, 8);
    for (const auto& value : values) {
      pending_.push_back(value ? '\1' : '\0');
      if (value) {
        Number(value->size(), 4);
        pending_.append(*value);
      }
    }
    if (pending_.size() >= kPart) Spill();
  }

  // Writes out what is still held; throws StoreError, before anything was imported, when the
  // scratch file could not take all of it. (Record never throws, since it runs inside the
  // store's walk.)
  void Finish() {
    Spill();
    if (failed_) Refuse("the write failed: is the disk full?");
  }

  bool Recorded(std::size_t item) const { return recorded_[item]; }

  // Hands each record back in the order made: the item and its values per key (nullopt for
  // a missing one). False when the scratch file could not be read back whole.
  bool Visit(const std::function<void(
                 std::size_t item, const std::vector<std::optional<std::string>>& values)>& visit) {
    const std::size_t keys = ReferenceKeys().size();
    std::vector<std::optional<std::string>> values(keys);
    std::uint64_t at = 0;
    std::string buffer;
    std::size_t used = 0;
    // Makes sure that need bytes lie in buffer from used on.
    auto have = [&](std::size_t need) {
      if (buffer.size() - used >= need) return true;
      buffer.erase(0, used);
      used = 0;
      const std::size_t want = std::max(need - buffer.size(), kPart);
      const std::size_t kept = buffer.size();
      buffer.resize(kept + want);
      const std::optional<std::size_t> got = file_.ReadAt(at, buffer.data() + kept, want);
      if (!got) return false;
      buffer.resize(kept + *got);
      at += *got;
      return buffer.size() >= need;
    };
    auto number = [&](int bytes) {
      std::uint64_t n = 0;
      for (int i = 0; i < bytes; ++i) {
        n |= static_cast<std::uint64_t>(static_cast<unsigned char>(buffer[used + i])) << (8 * i);
      }
      used += bytes;
      return n;
    };
    while (at < file_.Size() || used < buffer.size()) {
      if (!have(8)) return false;
      const std::uint64_t item = number(8);
      if (item >= recorded_.size()) return false;
      for (std::size_t k = 0; k < keys; ++k) {
        if (!have(1)) return false;
        if (buffer[used++] == '\0') {
          values[k].reset();
          continue;
        }
        if (!have(4)) return false;
        const std::size_t length = number(4);
        if (!have(length)) return false;
        values[k].emplace(buffer, used, length);
        used += length;
      }
      visit(static_cast<std::size_t>(item), values);
    }
    return true;
  }

 private:
  static constexpr std::size_t kPart = 64 * 1024;

  [[noreturn]] static void Refuse(const std::string& problem) {
    throw StoreError("What the import replaces cannot be set aside (" + problem +
                     "); nothing was imported.");
  }

  void Number(std::uint64_t n, int bytes) {
    for (int i = 0; i < bytes; ++i) pending_.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  }

  void Spill() {
    if (!failed_ && !pending_.empty()) failed_ = !file_.Append(pending_);
    pending_.clear();
  }

  ScratchFile file_;
  std::string pending_;
  bool failed_ = false;
  std::vector<bool> recorded_;  // items whose reference held any reference key
};

// Puts back what one reference held: the reference keys that it had, with their values,
// and none of those that it lacked; keys that are not a reference's own are never touched.
void PutBack(ReferenceStore& references, const std::string& name,
             const std::vector<std::optional<std::string>>& values) {
  const std::string section = ReferenceStore::SectionFor(name);
  const std::set<std::string> present = PresentReferenceKeys(references, name);
  const std::vector<std::string>& keys = ReferenceKeys();
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::optional<std::string>& old = values[k];
    if (!old) {
      if (present.count(keys[k])) references.Store().DeleteValue(kApplication, section, keys[k]);
    } else if (!present.count(keys[k]) || references.ReadKey(name, keys[k]) != *old) {
      references.Store().WriteValue(kApplication, section, keys[k], *old);
    }
  }
}

}  // namespace

void ApplyImport(ReferenceStore& references, const ImportPlan& plan,
                 const ImportProgress& progress) {
  if (!plan.CanImport()) throw StoreError("The file cannot be imported.");
  const std::vector<std::string>& keys = ReferenceKeys();
  ImportUndo undo(plan.items.size());
  if (plan.items.size() * 4 >= references.ListSections().size()) {
    // A plan that is not small beside the store: every stored reference's values in one walk
    // of the store, set aside for the plan's names alone.
    const auto itemName = [&](std::size_t i) -> const std::string& { return plan.items[i].name; };
    const FoldedNameIndex itemOf(plan.items.size(), itemName);
    references.Store().VisitSubsectionsWithValues(
        kApplication, kAddressBooks, keys,
        [&](std::string_view name, const std::vector<std::optional<std::string_view>>& values) {
          if (const auto item = itemOf.Find(FoldedStoreName(name), itemName)) {
            undo.Record(*item, values);
          }
        });
    if (std::string problem = references.Store().Problem(); !problem.empty()) {
      throw StoreError(problem);
    }
  } else {
    // One read per key: a default that no stored text holds tells a missing key, and a
    // second read with another default settles a text that happens to equal the first.
    constexpr char kMissing[] = "\x01\x02missing", kMissingToo[] = "\x02\x01missing";
    std::vector<std::string> texts(keys.size());
    std::vector<std::optional<std::string_view>> values(keys.size());
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
      const std::string section = ReferenceStore::SectionFor(plan.items[i].name);
      for (std::size_t k = 0; k < keys.size(); ++k) {
        values[k].reset();
        texts[k] = references.Store().ReadValue(kApplication, section, keys[k], kMissing);
        if (texts[k] == kMissing) {
          texts[k] = references.Store().ReadValue(kApplication, section, keys[k], kMissingToo);
          if (texts[k] == kMissingToo) continue;
        }
        values[k] = texts[k];
      }
      undo.Record(i, values);
    }
  }
  undo.Finish();
  try {
    references.Store().WriteGroup([&] {
      std::size_t done = 0;
      VisitImportValues(plan, [&](const ImportItem&, const ReferenceSettings& values) {
        references.WriteEditorReference(values);
        ++done;
        if (progress && (done % 256 == 0 || done == plan.items.size()) &&
            !progress(done, plan.items.size())) {
          throw ImportCancelled("The import was cancelled; nothing was imported.");
        }
      });
    });
  } catch (...) {
    // Whatever ended the writes (a refused write, a cancel, no memory left), the portable
    // store has rolled the group back; the registry keeps what was written before, so each
    // value that differs from before is put back. What the store itself found under a name
    // decides too, so that a section is never taken for new, and removed, because the plan
    // missed it.
    undo.Visit([&](std::size_t item, const std::vector<std::optional<std::string>>& values) {
      try {
        PutBack(references, plan.items[item].name, values);
      } catch (const StoreError&) {
      }
    });
    const std::vector<std::optional<std::string>> none(keys.size());
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
      if (undo.Recorded(i)) continue;
      const std::string& name = plan.items[i].name;
      try {
        if (plan.items[i].replaces) {
          PutBack(references, name, none);
        } else if (!PresentReferenceKeys(references, name).empty()) {
          references.DeleteReference(name);
        }
      } catch (const StoreError&) {
      }
    }
    throw;
  }
}

}  // namespace corvane
