#pragma once

// References as registry files, the format the system's registry editor reads and writes:
// "Windows Registry Editor Version 5.00" in UTF-16LE with a byte order mark and CRLF line
// ends, one key per reference below HKEY_CURRENT_USER\Software\VB and VBA Program
// Settings\NIMBRA\Address Books, one "Key"="value" line per stored value. Reading also takes
// the older "REGEDIT4" files, whose texts are Windows-1252.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "maintenance/reference_checks.h"
#include "platform/file_system.h"
#include "store/reference_store.h"

namespace corvane {

// A registry file that cannot be read or made: what() says why, for the user. A FileError,
// as a file that cannot be read or written whole is.
class RegistryFileError : public FileError {
 public:
  using FileError::FileError;
};

// The registry key that holds one key per reference, below HKEY_CURRENT_USER.
inline constexpr char kRegistryRoot[] = "HKEY_CURRENT_USER";
inline constexpr const char* kAddressBooksRegistryKey = kReferencesRegistryKey.data();

// One reference's stored values, in the order of ReferenceKeys(); native texts.
struct StoredReference {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
};

// The references named (every listed one when names is empty), each with the keys its
// section holds. Throws RegistryFileError when a name is not a stored reference, and
// StoreError when the store's list could not be read.
std::vector<StoredReference> CollectReferences(const ReferenceStore& references,
                                               const std::vector<std::string>& names);

// The same references handed to visit one at a time (the reference lasts for the call
// only), so that a listing of any length is held one reference at a time; every listed
// one is read in one walk of the store. visit must not call the store. Throws as
// CollectReferences, where the listing ends short after the references visited so far.
void VisitCollectedReferences(const ReferenceStore& references,
                              const std::vector<std::string>& names,
                              const std::function<void(const StoredReference&)>& visit);

// Makes a registry file one reference at a time, handing its bytes to out in parts of some
// tens of kilobytes: the header when the first part goes out, each reference's key and
// values once Add has checked them. Add throws RegistryFileError, with nothing of that
// reference made, for a reference that a registry editor would not read back exactly as it
// is stored (a name that NameProblem refuses, a value that is not text) and for a name that
// the file could not tell from an earlier one's. With distinctNames the caller vouches that
// no two names fold alike (the store's own listing, whose sections the store tells apart by
// the same rule), and the names are not kept to compare: the writer's memory stays the same
// for any number of references.
class RegistryFileWriter {
 public:
  explicit RegistryFileWriter(std::function<void(std::string_view bytes)> out,
                              bool distinctNames = false);
  void Add(const StoredReference& reference);
  // Hands out the bytes made so far; the file is complete after the last Add and Flush.
  void Flush();
  std::size_t Count() const { return count_; }

 private:
  std::function<void(std::string_view bytes)> out_;
  std::string buffer_;
  bool distinctNames_;
  std::set<std::u16string> seen_;  // the folded names added, unless distinctNames_
  std::size_t count_ = 0;
};

// The registry file's bytes for the references.
std::string RegistryFileBytes(const std::vector<StoredReference>& references);

// What a registry file holds for Corvane: the references below the Address Books key, and
// a note for each part of the file that is left out.
struct RegistryFileContents {
  std::vector<StoredReference> references;
  std::vector<std::string> notes;
  std::vector<std::string> faults;  // values that cannot be taken (not text, not native)
};

// Throws RegistryFileError when the bytes are not a registry file at all.
RegistryFileContents ParseRegistryFile(std::string_view bytes);

// What the lines of a registry file hold for Corvane, told in the file's order.
class RegistryFileVisitor {
 public:
  virtual ~RegistryFileVisitor() = default;
  // A key line of the reference index, counted in the order the file first names them (a
  // name that folds as an earlier one's is that reference again), under the name it was first
  // given: the values up to the next key line are its own.
  virtual void Reference(std::size_t index, const std::string& name) = 0;
  // A value of that reference, under the key's own spelling; a later one of the same key
  // takes its place.
  virtual void Value(const std::string& key, std::string value) = 0;
  // A part of the file that is left out, and one that cannot be taken.
  virtual void Note(std::string note) = 0;
  virtual void Fault(std::string fault) = 0;
};

// A registry file that an import reads as often as it needs: the plan reads it once and the
// import once more, so that neither holds the file or all its values. Each call reads it from
// its start and tells visitor what it holds. Throws RegistryFileError when it is not a
// registry file at all and FileError when it cannot be read.
using RegistryFileReading = std::function<void(RegistryFileVisitor& visitor)>;

// The file at path, opened afresh and read in parts each time: only an ordinary file of at
// most kRegistryFileSizeLimit bytes.
RegistryFileReading RegistryFileAt(const std::string& path);
// A file's bytes in memory, which must outlive the reading.
RegistryFileReading RegistryFileIn(std::string_view bytes);

struct ImportItem {
  std::string name;  // the name it is stored under (an existing reference's own spelling)
  bool replaces = false;
  bool listed = false;  // its Path names a phonebook, so the reference list shows it
  std::vector<ValueFinding> findings;
  std::uint64_t digest = 0;  // of the values it writes, which the file must still hold
};

struct ImportPlan {
  std::vector<ImportItem> items;  // in the order the file first names them
  std::vector<std::string> notes;
  std::vector<std::string> faults;  // any fault: nothing is imported
  bool CanImport() const { return faults.empty() && !items.empty() && file; }

  RegistryFileReading file;           // read again for the values the import writes
  std::vector<std::size_t> gathered;  // items whose values lie under several key lines
};

// Checks every reference of the file as the editor would check it and says for each
// whether it is added or replaces a stored one. The plan keeps the names and what it found,
// not the values: it holds little beside each reference's name. Throws StoreError when the
// store's list could not be read, and what file throws.
ImportPlan PlanImport(const ReferenceStore& references, RegistryFileReading file);
// The same for what ParseRegistryFile read, which the plan keeps to import.
ImportPlan PlanImport(const ReferenceStore& references, const RegistryFileContents& contents);

// Hands each item of a plan that CanImport(), in the plan's order but for the gathered ones,
// which come last, with the values that the import writes for it, read from the file once
// more. Throws StoreError, after the items handed so far, when the file no longer holds what
// the plan found in it, and what the plan's file throws.
void VisitImportValues(
    const ImportPlan& plan,
    const std::function<void(const ImportItem&, const ReferenceSettings&)>& visit);

// The plan in words, one line each: what is added or replaced, then warnings, notes and
// faults.
std::vector<std::string> DescribeImport(const ImportPlan& plan);

// Told now and then, while an import writes, how many of its references are written; false
// cancels the import.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// An import that its progress cancelled; everything it had written is put back.
class ImportCancelled : public StoreError {
 public:
  using StoreError::StoreError;
};

// Writes every reference of a plan that CanImport(), each with the editor's write, in time
// linear in the plan's size, with the values VisitImportValues reads. All of them or none: a
// failure throws StoreError (a cancel ImportCancelled, a file that can no longer be read
// FileError) after putting back exactly what every replaced reference held. What they held is
// set aside in a ScratchFile, not in memory, before the first write; a scratch file that
// cannot be made or written throws StoreError with nothing written.
void ApplyImport(ReferenceStore& references, const ImportPlan& plan,
                 const ImportProgress& progress = {});

// The plan in a few lines that fit a message box: how many references are added and how many
// replaced, each with the first few names, and how many warnings and notes there are. The
// lines of DescribeImport themselves when there are no more than maxLines of them.
std::vector<std::string> SummarizeImport(const ImportPlan& plan, std::size_t maxLines = 12);

// Registry files larger than this are not read. Twice the service file's limit: an export of
// 100,000 references with short names and paths already holds some 63 MB, and Corvane must read
// back what it wrote.
inline constexpr std::uint64_t kRegistryFileSizeLimit = 128ull * 1024 * 1024;

}  // namespace corvane
