// The ISAM stand-in, loaded as Corvane loads it, on phonebooks built by the builder and by
// the corvane-phonebook tool; the overlay walk and the names reader read them back.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "isam/phonebook_builder.h"
#include "phonebook/category_names.h"
#include "phonebook/overlay_walk.h"
#include "platform/isam_abi.h"
#include "support/isam_doubles.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

using testing::LoggingIsam;
using testing::TempFolder;
using Keys = std::vector<std::string>;

// Takes phonebooks through a round trip: the builder or the command line tool writes them, then
// the library loaded by StandIn and the names reader read them back. A test either lets
// WalkOverlayValues drive the library, often through a log of its calls, or makes the Vmx calls
// itself. The handle from VmxOpen goes into each later call, and a next read needs a position, set
// by VmxBOF or a keyed read. The tool's tests judge its exit code, its output and the files it
// leaves. The sample folder, library and tool come from macros that must be defined when
// compiling.
const std::string kSample = CORVANE_SAMPLE_DIR;

std::unique_ptr<IsamLibrary> StandIn() { return LoadIsamLibraryFile(CORVANE_STANDIN_LIBRARY); }

// A phonebook whose entries carry these overlay values (empty: none), in this order.
std::string BuildOverlays(const TempFolder& folder, const Keys& overlays) {
  std::string error;
  const std::string dataFile = folder.File("~phone.isd");
  auto writer = vbis4032::PhonebookWriter::Create(dataFile, {"LastName", "Overlay"}, error);
  EXPECT_TRUE(writer) << error;
  int n = 0;
  for (const std::string& overlay : overlays) {
    // Entries are numbered from 1 in the order given. An empty overlay still makes an entry and
    // uses up a number, but gives no key in the overlay index.
    EXPECT_TRUE(writer->Add({"Entry " + std::to_string(++n), overlay}, error)) << error;
  }
  EXPECT_TRUE(writer->Finish(error)) << error;
  return dataFile;
}

TEST(StandIn, SamplePhonebookReadsBack) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(vbis4032::BuildPhonebookFolder(kSample + "/phonebook.csv",
                                             kSample + "/categories.txt", folder.File("pb"), error))
      << error;
  const std::string phonebook = folder.File("pb/~phone.isd");

  std::unique_ptr<IsamLibrary> library = StandIn();
  LoggingIsam logged(*library);
  // Windows-1252 bytes in byte order; the entry without an overlay is in no index, and the
  // two keys whose 15th character lies above 128 are passed without a retry.
  const Keys overlays = {"B\xFCro",
                         "Kunden",
                         "Lieferanten",
                         "Partnerfirmen Inland",
                         "Partnerfirmen \xC4gypten",
                         "Partnerfirmen \xD6sterreich",
                         "Presse",
                         "Privat",
                         "Verein"};
  EXPECT_EQ(WalkOverlayValues(logged, phonebook, "unused"), overlays);
  // Open, VmxBOF, the last next read that fails and the close make 4 calls; each key adds a next
  // and a keyed read, so 9 keys make 22. A retry with the other probe would add two more.
  EXPECT_EQ(logged.calls.size(), 4 + 2 * overlays.size());

  const auto names = ReadCategoryNames(phonebook);
  // The seventh name is empty and keeps its place, so the names after it stay at their own record
  // numbers. The last literal is split because the e after \xDF would otherwise be read as a
  // further hex digit.
  const std::array<std::string, 10> expected = {"B\xFCro",
                                                "Soci\xE9t\xE9",
                                                "Caf\xE9 Kunden",
                                                "Familie",
                                                "Freunde",
                                                "Lieferanten",
                                                "",
                                                "Presse & Medien",
                                                "Vereinsmitglieder",
                                                "Stra\xDF"
                                                "enfest 2024"};
  for (std::size_t n = 0; n < names.size(); ++n) {
    // The sample names fill records 0 to 9; records 10 to 23 have to come back empty.
    EXPECT_EQ(names[n], n < expected.size() ? expected[n] : "") << "record " << n;
  }
}

// A phonebook in WAL mode is read without a -wal or -shm file left beside the user's file.
TEST(StandIn, ReadingAPhonebookInWalModeLeavesNothingBehind) {
  TempFolder folder;
  const std::string phonebook = BuildOverlays(folder, {"Red", "Blue"});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(phonebook.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const std::vector<std::string> before = testing::FolderEntries(folder.Path());
  ASSERT_EQ(before, std::vector<std::string>{"~phone.isd"});

  std::unique_ptr<IsamLibrary> library = StandIn();
  EXPECT_EQ(WalkOverlayValues(*library, phonebook, ""), Keys({"Blue", "Red"}));
  library.reset();
  EXPECT_EQ(testing::FolderEntries(folder.Path()), before);
}

TEST(StandIn, WalkListsBlueGreenRed) {
  TempFolder folder;
  // Six entries, one without a key and two values given twice, out of order: the walk has to sort
  // out three distinct keys from five index entries.
  const std::string phonebook = BuildOverlays(folder, {"Red", "Blue", "Green", "", "Red", "Blue"});
  std::unique_ptr<IsamLibrary> library = StandIn();
  LoggingIsam logged(*library);
  EXPECT_EQ(WalkOverlayValues(logged, phonebook, ""), Keys({"Blue", "Green", "Red"}));
  EXPECT_EQ(logged.calls.size(), 10u);
  // Calls 0 and 1 are open and VmxBOF, then next and keyed reads alternate from call 2 to call 7.
  // Call 8 is the next read after "Red!", which finds nothing more, and call 9 closes.
  EXPECT_EQ(logged.calls[8].status, VMX_END_OF_INDEX);
}

TEST(StandIn, KeyedReadFindsTheFirstKeyNotBelowTheProbeByBytes) {
  TempFolder folder;
  const std::string fourteen = "ABCDEFGHIJKLMN";
  // Added out of order on purpose. By bytes the index runs: the two keys of 15 characters, ending
  // in 7F and 81, then "Blue", "Blue " (20), "Blue!" (21) and "Green".
  const std::string phonebook = BuildOverlays(
      folder, {"Green", "Blue!", "Blue ", "Blue", fourteen + "\x81", fourteen + "\x7F"});
  struct Case {
    std::string probe;
    std::optional<std::string> key;  // nothing: the next read fails
  };
  // "Blue" with a zero byte sorts after "Blue" but before "Blue ", so it passes exactly one key;
  // its length is given because the text would otherwise end at the zero byte. "Blue\xFF" reaches
  // "Green" only if bytes compare as unsigned, since FF as a signed char would sort below the
  // blank. "Gz" lies past the last key.
  const Case cases[] = {
      {"", fourteen + "\x7F"}, {fourteen + "\x80", fourteen + "\x81"},
      {"Blue", "Blue"},        {std::string("Blue\0", 5), "Blue "},
      {"Blue!", "Blue!"},      {"Blue\xFF", "Green"},
      {"Gz", std::nullopt},
  };
  std::unique_ptr<IsamLibrary> library = StandIn();
  std::string fileName = phonebook.substr(0, phonebook.size() - 4);
  int32_t handle = 0;
  ASSERT_EQ(library->VmxOpen(fileName, 0, 3, handle, ""), VMX_OK);
  EXPECT_EQ(fileName, phonebook);  // the library names the file it opened
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probe);
    std::string probe = c.probe, key, entryText;
    IsamExtraValue extra;
    const int16_t keyed = library->VmxGet(handle, 5, VMX_KEYED_READ, probe, key, entryText, extra);
    // The keyed read sets the position and this read delivers the key found there, not the one
    // after it. The key is therefore checked only after both calls.
    const int16_t next = library->VmxGet(handle, 5, VMX_NEXT_READ, probe, key, entryText, extra);
    if (c.key) {
      EXPECT_EQ(keyed, VMX_OK);
      EXPECT_EQ(next, VMX_OK);
      EXPECT_EQ(key, *c.key);
      EXPECT_EQ(extra.kind, VMX_VALUE_NUMBER);
      // In these phonebooks the entry text is the entry's number in decimal, so the two outputs
      // have to agree.
      EXPECT_EQ(entryText, std::to_string(static_cast<int>(extra.number)));
    } else {
      EXPECT_NE(keyed, VMX_OK);
      EXPECT_NE(next, VMX_OK);
    }
  }
  EXPECT_EQ(library->VmxClose(handle), VMX_OK);
}

TEST(StandIn, CallsAfterAFailedOpenFailHarmlessly) {
  TempFolder folder;
  const std::string phonebook = BuildOverlays(folder, {"Blue"});
  folder.Write("notes.isd", "not a phonebook\n");
  struct Case {
    const char* what;
    std::string fileName;
    int16_t mode;
    int16_t status;
  };
  // Names are passed without ".isd", which the library adds itself; this is how "notes" reaches
  // notes.isd. The last case names a valid phonebook, so that only the mode can be the reason for
  // the refusal.
  const Case cases[] = {
      {"missing file", folder.File("gone"), 0, VMX_CANNOT_OPEN},
      {"empty name", "", 0, VMX_CANNOT_OPEN},
      {"not a phonebook", folder.File("notes"), 0, VMX_CANNOT_OPEN},
      {"a folder", folder.Path(), 0, VMX_CANNOT_OPEN},
      {"mode other than read only", phonebook.substr(0, phonebook.size() - 4), 1, VMX_BAD_MODE},
  };
  std::unique_ptr<IsamLibrary> library = StandIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string fileName = c.fileName, probe, key = "kept", entryText;
    // Starts at a value no failed open may leave behind: it has to come back as 0, which the calls
    // below then use as a handle.
    int32_t handle = 99;
    IsamExtraValue extra;
    EXPECT_EQ(library->VmxOpen(fileName, c.mode, 3, handle, ""), c.status);
    EXPECT_EQ(handle, 0);
    // Only a successful open rewrites the name to that of the file it opened.
    EXPECT_EQ(fileName, c.fileName);
    EXPECT_EQ(library->VmxBOF(handle, 5), VMX_BAD_HANDLE);
    EXPECT_EQ(library->VmxGet(handle, 5, VMX_NEXT_READ, probe, key, entryText, extra),
              VMX_BAD_HANDLE);
    // A refused read leaves the caller's key as it was.
    EXPECT_EQ(key, "kept");
    EXPECT_EQ(library->VmxClose(handle), VMX_BAD_HANDLE);
  }
  // The walk makes its calls even after a failed open, so it relies on these refusals to end with
  // an empty list.
  EXPECT_TRUE(WalkOverlayValues(*library, folder.File("gone.isd"), "").empty());
}

TEST(StandIn, RefusesReadsItCannotServe) {
  TempFolder folder;
  // A phonebook without entries still has its overlay index: VmxBOF below succeeds and only the
  // read finds the end.
  const std::string phonebook = BuildOverlays(folder, {});
  std::unique_ptr<IsamLibrary> library = StandIn();
  std::string fileName = phonebook.substr(0, phonebook.size() - 4), probe, key, entryText;
  IsamExtraValue extra;
  int32_t handle = 0;
  ASSERT_EQ(library->VmxOpen(fileName, 0, 3, handle, ""), VMX_OK);
  // Comes before any VmxBOF, because an open alone sets no position.
  EXPECT_EQ(library->VmxGet(handle, 5, VMX_NEXT_READ, probe, key, entryText, extra),
            VMX_NO_POSITION);
  EXPECT_EQ(library->VmxBOF(handle, 4), VMX_BAD_INDEX);
  ASSERT_EQ(library->VmxBOF(handle, 5), VMX_OK);
  EXPECT_EQ(library->VmxGet(handle, 5, 0x2003, probe, key, entryText, extra), VMX_BAD_OPERATION);
  // The refused operation has not cost the position set by VmxBOF: the answer is the end of the
  // index, not a missing position.
  EXPECT_EQ(library->VmxGet(handle, 5, VMX_NEXT_READ, probe, key, entryText, extra),
            VMX_END_OF_INDEX);
  EXPECT_EQ(library->VmxClose(handle), VMX_OK);
  // The first close ends the handle, so a second one is refused like any unknown handle.
  EXPECT_EQ(library->VmxClose(handle), VMX_BAD_HANDLE);
}

// The index numbers of the file's index table are the library's 16-bit index numbers: one
// outside that range makes the file no phonebook, never an index of the number it wraps to.
TEST(StandIn, AnIndexNumberOutsideSixteenBitsFailsTheOpen) {
  struct Case {
    int64_t stored;
    int16_t index;  // the number it is read as, when it is one
    bool opens;
  };
  const Case cases[] = {
      {5 + 65536, 5, false},  {5 - 65536, 5, false}, {32768, -32768, false},
      {-32769, 32767, false}, {32767, 32767, true},  {-32768, -32768, true},
  };
  std::unique_ptr<IsamLibrary> library = StandIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TempFolder folder;
    const std::string phonebook = BuildOverlays(folder, {"Blue"});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(phonebook.c_str(), &db), SQLITE_OK);
    const std::string renumber =
        "UPDATE isam_indexes SET number = " + std::to_string(c.stored) + " WHERE number = 5";
    EXPECT_EQ(sqlite3_exec(db, renumber.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    std::string fileName = phonebook.substr(0, phonebook.size() - 4);
    int32_t handle = 0;
    const int16_t opened = library->VmxOpen(fileName, 0, 3, handle, "");
    if (c.opens) {
      ASSERT_EQ(opened, VMX_OK);
      EXPECT_EQ(library->VmxBOF(handle, c.index), VMX_OK);
      EXPECT_EQ(library->VmxBOF(handle, 5), VMX_BAD_INDEX);
      EXPECT_EQ(library->VmxClose(handle), VMX_OK);
    } else {
      EXPECT_EQ(opened, VMX_CANNOT_OPEN);
      EXPECT_EQ(handle, 0);
      EXPECT_EQ(library->VmxBOF(handle, c.index), VMX_BAD_HANDLE);
    }
  }
}

// The library cuts off any call that runs longer than a second, as if it found nothing, so
// that no phonebook holds the window that walks it. Here every entry's overlay value takes
// milliseconds to compute and an index read would compute a thousand of them.
TEST(StandIn, ACallPastTheTimeLimitIsCutOffAndFindsNothing) {
  constexpr std::chrono::milliseconds kCallLimit{1000};
  TempFolder folder;
  const std::string phonebook = folder.File("~phone.isd");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(phonebook.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(
      sqlite3_exec(db,
                   "PRAGMA user_version = 1;"
                   "CREATE TABLE isam_indexes (number INTEGER PRIMARY KEY, field TEXT);"
                   "INSERT INTO isam_indexes VALUES (5, 'Overlay');"
                   "CREATE TABLE entries (record INTEGER PRIMARY KEY, Seed BLOB);"
                   "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 1000) "
                   "INSERT INTO entries (Seed) SELECT 'x' FROM r;"
                   // Declared afterwards, so that the inserts did not compute the column.
                   "PRAGMA writable_schema = ON;"
                   "UPDATE sqlite_schema SET sql = 'CREATE TABLE entries (record INTEGER PRIMARY "
                   "KEY, Seed BLOB, Overlay BLOB GENERATED ALWAYS AS (length(replace(printf("
                   "''%.*c'', 2000000, Seed), ''x'', ''yz''))) VIRTUAL)' WHERE name = 'entries';",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  std::unique_ptr<IsamLibrary> library = StandIn();
  std::string fileName = phonebook.substr(0, phonebook.size() - 4), probe, key = "kept", entryText;
  IsamExtraValue extra;
  int32_t handle = 0;
  ASSERT_EQ(library->VmxOpen(fileName, 0, 3, handle, ""), VMX_OK);
  ASSERT_EQ(library->VmxBOF(handle, 5), VMX_OK);
  const auto started = std::chrono::steady_clock::now();
  const int16_t status = library->VmxGet(handle, 5, VMX_NEXT_READ, probe, key, entryText, extra);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_NE(status, VMX_OK);
  EXPECT_EQ(key, "kept");
  EXPECT_GE(took, kCallLimit * 9 / 10);
  EXPECT_LT(took, 2 * kCallLimit);
  EXPECT_EQ(library->VmxClose(handle), VMX_OK);

  // The walk ends at the first read that finds nothing.
  EXPECT_TRUE(WalkOverlayValues(*library, phonebook, "").empty());
}

struct ToolRun {
  int exitCode;
  std::string output;
};

// The arguments go to the shell as they stand, so callers put paths in single quotes. Error output
// is joined to normal output, which lets one string hold any message of the tool.
ToolRun RunTool(const std::string& arguments) {
  const std::string command =
      std::string("'") + CORVANE_PHONEBOOK_TOOL + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{-1, ""};
  if (pipe == nullptr) return run;
  std::array<char, 256> chunk;
  std::size_t got;
  // Read to the end before pclose, which waits for the process: a tool with much to say could
  // otherwise block on a full pipe.
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    run.output.append(chunk.data(), got);
  const int status = pclose(pipe);
  // Anything but a normal exit gives -1, as a failed popen does, so it cannot pass for one of the
  // expected codes 0, 1 and 2.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(PhonebookTool, BuildsTheSampleFolder) {
  TempFolder folder;
  // Neither "new" nor "pb" exists yet; the tool has to create both.
  const std::string out = folder.File("new/pb");
  const ToolRun run = RunTool("build --entries '" + kSample + "/phonebook.csv' --categories '" +
                              kSample + "/categories.txt' --out '" + out + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The names file has its full 1200 bytes although the sample has fewer names: unused records are
  // written too.
  EXPECT_EQ(std::filesystem::file_size(out + "/~phone.ist"), 24u * 50u);
  std::unique_ptr<IsamLibrary> library = StandIn();
  EXPECT_EQ(WalkOverlayValues(*library, out + "/~phone.isd", "").size(), 9u);
  EXPECT_EQ(ReadCategoryNames(out + "/~phone.isd")[2], "Caf\xE9 Kunden");
}

TEST(PhonebookTool, RefusesWhatItCannotWrite) {
  TempFolder folder;
  const std::string categories = folder.Write("categories.txt", "B\xC3\xBCro\n");
  std::string tooMany;
  for (int n = 0; n < 25; ++n) tooMany += "Kategorie " + std::to_string(n) + "\n";
  struct Case {
    const char* what;
    std::string csv, categories;
    const char* message;
  };
  // Rows count from 1 with the header as the first, so a fault in the first entry is reported as
  // row 2. An empty categories text stands for the good file written above, which leaves the CSV
  // as the only fault.
  const Case cases[] = {
      {"field that the phonebook lacks", "LastName,Nickname\nVoss,Henni\n", "", "Nickname"},
      {"character without a Windows-1252 form", "LastName\nY\xC4\xB1ld\xC4\xB1z\n", "", "row 2"},
      {"row with too few fields", "LastName,Overlay\nVoss\n", "", "row 2"},
      {"unterminated quote", "LastName\n\"Voss\n", "", "quoted field"},
      {"25 category names", "LastName\nVoss\n", tooMany, "at most 24"},
      {"category name of 51 bytes", "LastName\nVoss\n", std::string(51, 'k') + "\n", "50 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string csv = folder.Write("entries.csv", c.csv);
    const std::string names =
        c.categories.empty() ? categories : folder.Write("many.txt", c.categories);
    const ToolRun run = RunTool("build --entries '" + csv + "' --categories '" + names +
                                "' --out '" + folder.File("out") + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // Neither file may be left, even when only one input is bad. All cases share the output
    // folder, so a file left by one would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/~phone.isd")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/~phone.ist")));
  }
  // Exit code 2 is for a wrong command line, here missing options or no command, and 1 for input
  // that is refused.
  EXPECT_EQ(RunTool("build --entries only.csv").exitCode, 2);
  EXPECT_EQ(RunTool("").exitCode, 2);
}

// The category names file is written as every file Corvane writes: a pipe in its place, which
// a plain write would wait on for a reader, is refused at once and stays a pipe.
TEST(PhonebookBuilder, TheCategoryNamesFileIsNeverWrittenIntoAPipe) {
  TempFolder folder;
  const std::string file = folder.File("~phone.ist");
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(vbis4032::WriteCategoryNamesFile(file, {"Blue"}, error));
  EXPECT_EQ(error,
            "cannot write " + file + ": it is not an ordinary file (a device, a pipe or the like)");
  EXPECT_TRUE(std::filesystem::is_fifo(file));
}

TEST(PhonebookBuilder, ParsesQuotedCsvFields) {
  struct Case {
    std::string text;
    std::vector<Keys> rows;
  };
  // A last row counts without its line end. Inside quotes a comma or line break is text and two
  // quotes make one. "a,," has two commas and so three fields, while an empty text has no rows at
  // all, not one with an empty field.
  const Case cases[] = {
      {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"\"8, place du March\xC3\xA9\",\"say \"\"hi\"\"\"\n",
       {{"8, place du March\xC3\xA9", "say \"hi\""}}},
      {"\"two\nlines\",x\n", {{"two\nlines", "x"}}},
      {"a,,\n", {{"a", "", ""}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto rows = vbis4032::ParseCsv(c.text, error);
    // Failure is told by a missing result, not by an empty list, so the empty text has to pass
    // this check as well.
    ASSERT_TRUE(rows) << error;
    EXPECT_EQ(*rows, c.rows);
  }
}

}  // namespace
}  // namespace corvane
