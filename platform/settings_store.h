#pragma once

// The per-user hierarchical store of texts: application, section (levels separated by a
// backslash) and key. On Windows it is the registry, whose layout the address-book provider
// reads; elsewhere an SQLite database of our own that behaves the same way.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A write or delete that the store refused (read-only store, full disk, access denied, a
// section name it cannot take), or a listing that could not be read whole (see
// ReferenceStore). The text says what went wrong in words a user can read.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The values of one section during SettingsStore::WriteSection. Each call is the store's
// call of the same name on that section (WriteValue, ReadValue, DeleteValue), with the same
// result, the same errors and the same effect on another reader the moment it returns.
class SectionWriter {
 public:
  virtual void Write(const std::string& key, const std::string& value) = 0;
  virtual std::string Read(const std::string& key, const std::string& defaultValue) const = 0;
  virtual void Delete(const std::string& key) = 0;

 protected:
  ~SectionWriter() = default;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The stored value, or defaultValue when the key or its section does not exist.
  virtual std::string ReadValue(const std::string& application, const std::string& section,
                                const std::string& key, const std::string& defaultValue) const = 0;
  // Stores the value, creating the section and every level above it. Throws StoreError.
  virtual void WriteValue(const std::string& application, const std::string& section,
                          const std::string& key, const std::string& value) = 0;
  // Removes one key; a missing key or section is no error. Throws StoreError.
  virtual void DeleteValue(const std::string& application, const std::string& section,
                           const std::string& key) = 0;
  // Removes the section with all its keys and every section below it. Throws StoreError.
  virtual void DeleteSection(const std::string& application, const std::string& section) = 0;
  // Names one level below section, in the store's enumeration order; empty when the section
  // does not exist or cannot be opened.
  virtual std::vector<std::string> ListSubsections(const std::string& application,
                                                   const std::string& section) const = 0;

  // Calls visit(name, value) for each name that ListSubsections gives, in its order, with
  // the value of key in that subsection (defaultValue when missing); the views last for
  // the call only, and visit must not call the store. The same as ListSubsections followed by one
  // ReadValue per name, which is what this default does; the portable store answers from one
  // snapshot in two index scans.
  virtual void VisitSubsectionsWithValue(
      const std::string& application, const std::string& section, const std::string& key,
      const std::string& defaultValue,
      const std::function<void(std::string_view name, std::string_view value)>& visit) const {
    for (const std::string& name : ListSubsections(application, section)) {
      const std::string value = ReadValue(application, section + "\\" + name, key, defaultValue);
      // A failed read stops the visit, so that Problem() still tells of it afterwards.
      if (!Problem().empty()) return;
      visit(name, value);
    }
  }

  // Calls visit(name, values) for each name that ListSubsections gives, in its order, with
  // values[i] the value of keys[i] in that subsection, nullopt where that key is missing; the
  // views last for the call only, and visit must not call the store. The same as
  // ListSubsections followed by the reads of every key, which is what this default does (two
  // reads with different defaults tell a missing key); the portable store answers from one
  // snapshot in one index scan per key, in memory that does not grow with the subsections.
  virtual void VisitSubsectionsWithValues(
      const std::string& application, const std::string& section,
      const std::vector<std::string>& keys,
      const std::function<void(std::string_view name,
                               const std::vector<std::optional<std::string_view>>& values)>& visit)
      const {
    constexpr char kMissing[] = "\x01", kMissingToo[] = "\x02";
    std::vector<std::optional<std::string>> texts(keys.size());
    std::vector<std::optional<std::string_view>> values(keys.size());
    for (const std::string& name : ListSubsections(application, section)) {
      const std::string below = section + "\\" + name;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string value = ReadValue(application, below, keys[i], kMissing);
        if (value == kMissing) {
          value = ReadValue(application, below, keys[i], kMissingToo);
          if (value == kMissingToo) {
            texts[i].reset();
            continue;
          }
        }
        texts[i] = std::move(value);
      }
      if (!Problem().empty()) return;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        values[i] = texts[i] ? std::optional<std::string_view>(*texts[i]) : std::nullopt;
      }
      visit(name, values);
    }
  }

  // Runs work with a writer for one section, for several values of it written one after
  // the other: every value is still stored on its own, in the order work writes them, as the
  // same calls one by one would store them. The registry opens the section's key once for
  // all of them (creating it at the first write), instead of every level of its path for
  // each value; this default makes the calls one by one. Throws StoreError for a name the
  // store refuses before work runs, and whatever work's calls throw.
  virtual void WriteSection(const std::string& application, const std::string& section,
                            const std::function<void(SectionWriter& values)>& work);

  // Runs work so that another process sees all of its writes or none of them, where the
  // store can promise that (the portable store: one transaction). The registry has no
  // transactions; there the writes simply happen in order. If work throws, the portable
  // store rolls back and the exception goes on to the caller.
  virtual void WriteGroup(const std::function<void()>& work) { work(); }

  // Empty when the store can be used; otherwise a message for the user that names the file
  // (for example a store file that is not a database). Checked at start-up. It also tells
  // when the last read failed, so that its default or empty list is not taken for the
  // store's content.
  virtual std::string Problem() const { return {}; }

  // True when the store cannot be used, or the last read failed, only because another
  // program keeps it locked: trying again later may succeed.
  virtual bool Locked() const { return false; }

  // A second connection to the same store, for one long read made ahead on another thread
  // while this one is in use: it never waits for another program's lock (a locked store
  // fails at once, as its Problem() then says) and tells no wait observer. Nothing where the
  // store has none, or where no read of it takes long enough to pay for a second connection.
  virtual std::unique_ptr<SettingsStore> OpenReaderAhead() const { return nullptr; }
};

// A store waiting for another program to release it, for the user to see: Began when a wait
// starts, Waiting every few tens of milliseconds while it lasts, Ended when the store got
// what it waited for or gave up (it then fails with StoreError or, for a read, Problem()).
// Called on the thread that uses the store, from inside the store's call.
struct StoreWait {
  enum class Phase { Began, Waiting, Ended };
  Phase phase;
  std::chrono::milliseconds waited;  // since the wait began
  std::string what;                  // what is waited for, in words for the user
};
using StoreWaitObserver = std::function<void(const StoreWait& wait)>;

// The observer of every store's waits in this process (none: nobody is told); the windows
// show a busy cursor and, after about a second, what they wait for.
void SetStoreWaitObserver(StoreWaitObserver observer);
// Tells the observer, if any; for the stores.
void NotifyStoreWait(const StoreWait& wait);

// Empty when the store can take section as a section name, otherwise the reason, for the
// user. Refused: an empty name, an empty level ("A\\B"), a leading or trailing backslash,
// a level longer than 255 characters, a zero character.
std::string SectionNameProblem(const std::string& section);

// The names a store refuses to address, for every operation: the application and the
// section obey SectionNameProblem (the application is one more level of the path), and a
// key may hold anything but a zero character, which the single-byte registry routines would
// cut the name at. Empty when acceptable, otherwise the reason naming the refused name.
std::string NamesProblem(const std::string& application, const std::string& section);
std::string NamesProblem(const std::string& application, const std::string& section,
                         const std::string& key);

// Whether two section or key names are the same name for the store, the one rule that every
// part of Corvane asks: letter case does not count. The portable store folds A-Z and the
// Latin-1 capitals U+00C0-U+00DE (but U+00D7, the multiplication sign) to small letters; on
// Windows the registry upper-cases every letter that has a capital, as the system's
// upper-casing does, and FoldedNameCharacter gives that capital. Each character folds to one,
// so names of different lengths in UTF-16 never match.
char16_t FoldedNameCharacter(char16_t c);
std::u16string FoldedStoreName(std::u16string_view name);
bool SameStoreName(std::u16string_view a, std::u16string_view b);
// The same for native texts (UTF-8 off Windows, the ANSI code page on Windows).
std::string FoldedStoreName(std::string_view name);
bool SameStoreName(std::string_view a, std::string_view b);

// The user's own store: the registry on Windows, the SQLite store at
// DefaultSettingsStorePath() elsewhere.
std::unique_ptr<SettingsStore> OpenUserSettingsStore();

#ifndef _WIN32
// $XDG_CONFIG_HOME/corvane/settings.sqlite3, or ~/.config/corvane/settings.sqlite3, where
// ~ is HOME when it is an absolute path and the account's home from the system otherwise.
// The user's store creates its folders only inside that existing folder. Empty when the
// account has no home.
std::string DefaultSettingsStorePath();
// The portable store in the given file. Nothing is created until the first write, and no
// folder ever: the file's folder must exist (StoreFolderProblem says whether it does).
std::unique_ptr<SettingsStore> OpenSqliteSettingsStore(const std::string& path);
// Empty when the folder of a store named by the user exists, otherwise why the store cannot
// be used, naming the folder.
std::string StoreFolderProblem(const std::string& path);
#endif

}  // namespace corvane
