// The category names reader over real files in a temporary folder, and over a file access
// that can refuse to open or read, which a test with every permission cannot otherwise see.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "phonebook/category_names.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

using testing::TempFolder;

// Checks how category names come out of a file of fixed 50-byte records, where record n starts at
// byte n * 50 and 24 records are read for a phonebook. Most tests put real bytes in a TempFolder
// and pass the path of the phonebook, from which the reader works out the names file beside it.
// CountingAccess stands between reader and disk and logs look-ups, opens, offsets and closes;
// RefusingAccess answers without any disk. The helpers here make the zero-byte and blank fill that
// brings a literal up to 50 bytes.
std::string Z(std::size_t n) { return std::string(n, '\0'); }
std::string B(std::size_t n) { return std::string(n, ' '); }

// Counts what the reader does through the real file system, to show what it opened.
class CountingAccess : public RecordFileAccess {
 public:
  struct Counted : RecordFile {
    Counted(std::unique_ptr<RecordFile> file, CountingAccess& owner)
        : file(std::move(file)), owner(owner) {}
    // The reader gives a file back by destroying it, so a close is counted here. The owner is held
    // by reference and has to outlive every file it handed out.
    ~Counted() override { ++owner.closes; }
    std::optional<std::size_t> ReadAt(uint64_t offset, char* buffer, std::size_t size) override {
      owner.offsets.push_back(offset);
      return file->ReadAt(offset, buffer, size);
    }
    std::unique_ptr<RecordFile> file;
    CountingAccess& owner;
  };
  bool IsOrdinaryFile(const std::string& path) override {
    lookedUp.push_back(path);
    return NativeRecordFileAccess().IsOrdinaryFile(path);
  }
  std::unique_ptr<RecordFile> OpenForReading(const std::string& path) override {
    // Counted before the real open, so that a refused open shows up too. A null result is passed
    // on as it is, not wrapped, and then adds nothing to closes.
    ++opens;
    std::unique_ptr<RecordFile> file = NativeRecordFileAccess().OpenForReading(path);
    if (!file) return nullptr;
    return std::make_unique<Counted>(std::move(file), *this);
  }
  std::vector<std::string> lookedUp;
  std::vector<uint64_t> offsets;
  int opens = 0;
  int closes = 0;
};

// The mixed cases fix the order of trimming: zero bytes go from the end first, then blanks from
// both ends. "Kund", 20 blanks, 26 zero bytes loses both fills. With the fills swapped, the record
// ends in blanks, so no zero byte is cut; the blanks then go and the 20 zero bytes stay in the
// name.
TEST(BinaryGet, CleansTheFillOfARecord) {
  struct Case {
    const char* what;
    std::string record;
    std::string name;
  };
  const Case cases[] = {
      {"8 letters, 42 zero bytes", "Lieferer" + Z(42), "Lieferer"},
      {"2 blanks, 8 letters, 40 blanks", B(2) + "Lieferer" + B(40), "Lieferer"},
      {"50 zero bytes", Z(50), ""},
      {"50 blanks", B(50), ""},
      {"a zero byte inside the name", "Kund" + Z(1) + "e" + Z(44), "Kund" + Z(1) + "e"},
      {"zero bytes then blanks", "Kund" + Z(20) + B(26), "Kund" + Z(20)},
      {"blanks then zero bytes", "Kund" + B(20) + Z(26), "Kund"},
      {"tabs are not fill", "\tKunden\t" + Z(42), "\tKunden\t"},
      {"Windows-1252 bytes as stored", "B\xFCro \x80" + Z(44), "B\xFCro \x80"},
      {"all 50 bytes", std::string(50, 'x'), std::string(50, 'x')},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.record.size(), 50u);
    // Record 2, so that the record's offset counts as well.
    const std::string file = folder.Write("~phone.ist", std::string(100, 'y') + c.record + "zz");
    // Records count from 0: record 2 starts at 2 * 50 = 100, just behind the y bytes. A wrong
    // offset would bring in a y, and a read longer than 50 bytes a z.
    EXPECT_EQ(Binary_Get(file, 2), c.name);
  }
}

TEST(ReadCategoryNames, ShortFilesGiveNamesUpToTheirEnd) {
  // Every record of the full file is 50 copies of its own letter.
  std::string full;
  for (char letter = 'A'; letter < 'A' + 24; ++letter) full += std::string(50, letter);
  struct Case {
    std::size_t size;
    std::size_t wholeRecords;  // names of 50 letters
    std::size_t partLength;    // the letters of the next name; the rest are empty
  };
  const Case cases[] = {
      {0, 0, 0}, {49, 0, 49}, {50, 1, 0}, {75, 1, 25}, {100, 2, 0}, {1199, 23, 49}, {1200, 24, 0},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE("file of " + std::to_string(c.size) + " bytes");
    folder.Write("~phone.ist", full.substr(0, c.size));
    // The reader needs only the phonebook's path: no ~phone.isd exists in this folder.
    const auto names = ReadCategoryNames(folder.File("~phone.isd"));
    for (std::size_t n = 0; n < names.size(); ++n) {
      // For 75 bytes, record 0 is whole and gives 50 times A, record 1 has the 25 bytes left and
      // gives 25 times B, and records 2 to 23 lie past the end and are empty.
      const std::size_t length = n < c.wholeRecords ? 50 : n == c.wholeRecords ? c.partLength : 0;
      EXPECT_EQ(names[n], std::string(length, static_cast<char>('A' + n))) << "record " << n;
    }
  }
}

TEST(ReadCategoryNames, OpensTheFileOncePerRecordInOrder) {
  TempFolder folder;
  folder.Write("~phone.ist", "B\xFCro" + Z(46) + "Soci\xE9t\xE9" + Z(43));
  CountingAccess access;
  const auto names = ReadCategoryNames(folder.File("~phone.isd"), access);
  EXPECT_EQ(names[0], "B\xFCro");
  EXPECT_EQ(names[1], "Soci\xE9t\xE9");
  EXPECT_EQ(names[2], "");
  // The file holds two records, yet all 24 are opened and read: reaching the end gives an empty
  // name and does not stop the loop.
  EXPECT_EQ(access.opens, 24);
  EXPECT_EQ(access.closes, 24);
  ASSERT_EQ(access.offsets.size(), 24u);
  for (std::size_t n = 0; n < 24; ++n) EXPECT_EQ(access.offsets[n], n * 50);
}

TEST(ReadCategoryNames, WhatIsNoOrdinaryFileIsNotOpened) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // folder as an argument.
    void (*make)(const TempFolder&);
  };
  const Case cases[] = {
      {"missing file", [](const TempFolder&) {}},
      {"folder of that name",
       [](const TempFolder& f) { std::filesystem::create_directory(f.File("~phone.ist")); }},
#ifdef _WIN32
      {"hidden file",
       [](const TempFolder& f) {
         SetFileAttributesA(f.Write("~phone.ist", "Hidden" + Z(44)).c_str(), FILE_ATTRIBUTE_HIDDEN);
       }},
      {"system file",
       [](const TempFolder& f) {
         SetFileAttributesA(f.Write("~phone.ist", "System" + Z(44)).c_str(), FILE_ATTRIBUTE_SYSTEM);
       }},
#else
      // Opening a FIFO without a writer would block the reader for good.
      {"FIFO",
       [](const TempFolder& f) { ASSERT_EQ(mkfifo(f.File("~phone.ist").c_str(), 0600), 0); }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    c.make(folder);
    CountingAccess access;
    const auto names = ReadCategoryNames(folder.File("~phone.isd"), access);
    for (const std::string& name : names) EXPECT_EQ(name, "");
    // The look-up is repeated for each record, and its refusal comes before any open.
    EXPECT_EQ(access.lookedUp.size(), 24u);
    EXPECT_EQ(access.opens, 0);
#ifdef _WIN32
    // Done while the folder still exists, as its destructor removes it at the end of this pass.
    // For the missing file the call merely fails, and nothing depends on its result.
    SetFileAttributesA(folder.File("~phone.ist").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
  }
}

// A names file that exists but refuses to be opened (another program holds it locked) or
// read.
class RefusingAccess : public RecordFileAccess {
 public:
  struct Unreadable : RecordFile {
    explicit Unreadable(int& closes) : closes(closes) {}
    ~Unreadable() override { ++closes; }
    std::optional<std::size_t> ReadAt(uint64_t, char*, std::size_t) override {
      return std::nullopt;
    }
    int& closes;
  };
  // Claims an ordinary file for any path, so that the reader goes on to the open, where the
  // refusal under test happens.
  bool IsOrdinaryFile(const std::string&) override { return true; }
  std::unique_ptr<RecordFile> OpenForReading(const std::string&) override {
    ++opens;
    if (!opens_succeed) return nullptr;
    return std::make_unique<Unreadable>(closes);
  }
  bool opens_succeed = false;
  int opens = 0;
  int closes = 0;
};

TEST(BinaryGet, FileThatCannotBeOpenedOrReadGivesEmptyNames) {
  for (bool opens : {false, true}) {
    SCOPED_TRACE(opens ? "read fails" : "open fails");
    RefusingAccess access;
    access.opens_succeed = opens;
    EXPECT_EQ(Binary_Get("C:\\pb\\~phone.ist", 3, access), "");
    const auto names = ReadCategoryNames("C:\\pb\\~phone.isd", access);
    for (const std::string& name : names) EXPECT_EQ(name, "");
    // One open for Binary_Get and 24 for ReadCategoryNames: a failure does not end the loop over
    // the records. A refused open leaves nothing to close; a file that opens but cannot be read is
    // closed each time.
    EXPECT_EQ(access.opens, 25);
    EXPECT_EQ(access.closes, opens ? 25 : 0);
  }
}

// "~phone.isd" has ten characters, and ten are cut whatever they spell, then "~phone.ist" is
// added. So "notes.text" goes as well, leaving its folder, while the bare name leaves nothing in
// front. "~phone.is" has only nine, which gives an empty file name and no look-up at all.
TEST(ReadCategoryNames, DropsTheLastTenCharactersWhateverTheyAre) {
  struct Case {
    std::string phonebookPath;
    std::string namesFile;  // empty: nothing is looked up
  };
  const Case cases[] = {
      {"C:\\Nimbra\\Daten\\~phone.isd", "C:\\Nimbra\\Daten\\~phone.ist"},
      {"C:\\Nimbra\\Daten\\~PHONE.ISD", "C:\\Nimbra\\Daten\\~phone.ist"},
      {"/srv/nimbra/~phone.isd", "/srv/nimbra/~phone.ist"},
      {"C:\\Nimbra\\Daten\\notes.text", "C:\\Nimbra\\Daten\\~phone.ist"},
      {"~phone.isd", "~phone.ist"},
      {"~phone.is", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phonebookPath);
    CountingAccess access;
    const auto names = ReadCategoryNames(c.phonebookPath, access);
    EXPECT_EQ(CategoryNamesFileFor(c.phonebookPath), c.namesFile);
    if (c.namesFile.empty()) {
      EXPECT_TRUE(access.lookedUp.empty());
    } else {
      EXPECT_EQ(access.lookedUp, std::vector<std::string>(24, c.namesFile));
    }
    for (const std::string& name : names) EXPECT_EQ(name, "");
  }
}

TEST(ReadCategoryNames, BareFileNameReadsTheCurrentFolder) {
  TempFolder folder;
  folder.Write("~phone.ist", "Familie" + Z(43));
  const std::filesystem::path previous = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is changed only around the read. It
  // goes back before the check and before the temporary folder is removed.
  std::filesystem::current_path(folder.Path());
  const auto names = ReadCategoryNames("~phone.isd");
  std::filesystem::current_path(previous);
  EXPECT_EQ(names[0], "Familie");
}

}  // namespace
}  // namespace corvane
