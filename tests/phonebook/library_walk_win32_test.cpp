// The overlay walk through phonebook libraries loaded as Windows DLLs and called as a Visual
// Basic program calls them: one that behaves as a closed library may, and the stand-in
// vbis4032.dll on a phonebook file. Every BSTR and VARIANT text of a walk comes from
// oleaut32's allocator, which is watched here: after the walk none may stay and none may
// have been freed twice. The test runs under Wine's checking heap as well.

// The system headers need windows.h first.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
// clang-format on
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "phonebook/overlay_walk.h"
#include "support/temp_folder.h"
#include "tests/phonebook/closed_isam_library.h"

namespace corvane {
namespace {

using testing::Escaped;
using Keys = std::vector<std::string>;

// Sees every allocation and release of the task allocator, which BSTRs come from once
// oleaut32 keeps no cache of freed ones.
class AllocationWatch final : public IMallocSpy {
 public:
  void Start() {
    live_.clear();
    strayFrees_ = 0;
    watching_ = true;
  }
  // How many allocations of the walk stayed, and how many releases were of nothing it holds.
  std::pair<std::size_t, int> Stop() {
    watching_ = false;
    return {live_.size(), strayFrees_};
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == IID_IMallocSpy) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives as long as the program
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    if (watching_ && block != nullptr) live_.insert(block);
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL) override {
    if (!watching_ || block == nullptr) return block;
    if (live_.erase(block) == 0) {
      // Not handed out during the walk: freed already. Kept from the heap, which it would
      // harm, and counted.
      ++strayFrees_;
      return nullptr;
    }
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** request, BOOL) override {
    if (watching_ && block != nullptr) live_.erase(block);
    *request = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override {
    if (watching_ && block != nullptr) live_.insert(block);
    return block;
  }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int allocated) override { return allocated; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  std::set<void*> live_;
  int strayFrees_ = 0;
  bool watching_ = false;
};

AllocationWatch& Watch() {
  static AllocationWatch* watch = [] {
    // Without its cache oleaut32 gets and returns every BSTR through the task allocator.
    using SetOaNoCacheFunction = void(WINAPI*)();
    const auto noCache = reinterpret_cast<SetOaNoCacheFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("oleaut32.dll"), "SetOaNoCache")));
    EXPECT_NE(noCache, nullptr);
    if (noCache) noCache();
    auto* made = new AllocationWatch;
    EXPECT_EQ(CoRegisterMallocSpy(made), S_OK);
    return made;
  }();
  return *watch;
}

struct Walked {
  Keys listed;
  std::size_t leftAllocations = 0;
  int strayFrees = 0;
};

Walked WatchedWalk(IsamLibrary& library, const std::string& path, const std::string& access) {
  Watch().Start();
  Walked walked;
  walked.listed = WalkOverlayValues(library, path, access);
  std::tie(walked.leftAllocations, walked.strayFrees) = Watch().Stop();
  return walked;
}

Keys Lines(const std::string& text) {
  Keys lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ClosedLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = LoadIsamLibraryFile(CLOSED_LIBRARY).release();
    module_ = LoadLibraryA(CLOSED_LIBRARY);
    ASSERT_NE(module_, nullptr);
    start_ = reinterpret_cast<ClosedLibraryStartFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ClosedLibraryStart")));
    calls_ = reinterpret_cast<ClosedLibraryCallsFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ClosedLibraryCalls")));
    problems_ = reinterpret_cast<ClosedLibraryProblemsFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ClosedLibraryProblems")));
    ASSERT_TRUE(start_ && calls_ && problems_);
  }

  // One walk with the library's choices made from seed; what the library saw is checked:
  // the texts Corvane handed back and the allocations of the walk.
  Keys Walk(const Keys& index, unsigned seed, bool openFails = false) {
    std::vector<const char*> bytes;
    std::vector<int> lengths;
    for (const std::string& key : index) {
      bytes.push_back(key.data());
      lengths.push_back(static_cast<int>(key.size()));
    }
    start_(bytes.data(), lengths.data(), static_cast<int>(index.size()), seed, openFails);
    const Walked walked = WatchedWalk(*library_, "C:/Nimbra/~phone.isd", kAccess);
    EXPECT_EQ(problems_(), std::string()) << "seed " << seed;
    EXPECT_EQ(walked.leftAllocations, 0u) << "seed " << seed << ": allocations never freed";
    EXPECT_EQ(walked.strayFrees, 0) << "seed " << seed << ": texts freed twice";
    calls = Lines(calls_());
    return walked.listed;
  }

  // The call lines of a walk that lists these values with these probes.
  static Keys CallsListing(const Keys& probes) {
    Keys lines = {"VmxOpen C:/Nimbra/~phone " + Escaped(kAccess), "VmxBOF", "next read"};
    for (const std::string& probe : probes) {
      lines.push_back("keyed read " + Escaped(probe));
      lines.push_back("next read");
    }
    lines.push_back("VmxClose");
    return lines;
  }

  static inline const std::string kAccess{"lic\0ence \x80", 10};
  static inline IsamLibrary* library_ = nullptr;
  static inline HMODULE module_ = nullptr;
  static inline ClosedLibraryStartFunction start_ = nullptr;
  static inline ClosedLibraryCallsFunction calls_ = nullptr;
  static inline ClosedLibraryProblemsFunction problems_ = nullptr;
  Keys calls;
};

constexpr unsigned kSeeds = 150;

TEST_F(ClosedLibrary, WalkListsEachDistinctKeyWhateverTheLibraryDoesWithItsTexts) {
  struct Case {
    const char* what;
    Keys index, listed, probes;
  };
  const Case cases[] = {
      {"no entries", {}, {}, {}},
      {"repeated keys",
       {"Red", "Blue", "Green", "Red", "Blue"},
       {"Blue", "Green", "Red"},
       {"Blue!", "Green!", "Red!"}},
      {"empty key, zero bytes, high bytes, 14, 15 and 20 characters",
       {std::string("A\0B", 3), "Zwanzig Zeichen lang",
        "\xFC"
        "ber",
        std::string("A\0C", 3), "", "Vierzehn Zeich", std::string("B\xFF\0", 3), "Fuenfzehn Zeich",
        "B\x80", std::string("A\0B", 3)},
       {"", std::string("A\0B", 3), std::string("A\0C", 3), "B\x80", std::string("B\xFF\0", 3),
        "Fuenfzehn Zeich", "Vierzehn Zeich", "Zwanzig Zeichen lang",
        "\xFC"
        "ber"},
       {"!", std::string("A\0B!", 4), std::string("A\0C!", 4), "B\x80!", std::string("B\xFF\0!", 4),
        "Fuenfzehn Zeic\x80", "Vierzehn Zeich!", "Zwanzig Zeiche\x80",
        "\xFC"
        "ber!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
      ASSERT_EQ(Walk(c.index, seed), c.listed) << "seed " << seed;
      ASSERT_EQ(calls, CallsListing(c.probes)) << "seed " << seed;
    }
  }
}

TEST_F(ClosedLibrary, LongIndexIsWalkedToItsEnd) {
  // Keys that differ in their first two bytes, each given one to three times, with tails of
  // any bytes: each is listed once, in byte order.
  std::mt19937 random(7);
  Keys index, listed;
  for (int i = 0; i < 150; ++i) {
    std::string key{static_cast<char>(0x22 + i / 100), static_cast<char>(0x22 + i % 100)};
    const std::size_t tail = random() % 25;
    for (std::size_t n = 0; n < tail; ++n) key += static_cast<char>(random() % 256);
    listed.push_back(key);
    for (unsigned copies = 1 + random() % 3; copies > 0; --copies) index.push_back(key);
  }
  std::shuffle(index.begin(), index.end(), random);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    ASSERT_EQ(Walk(index, seed), listed) << "seed " << seed;
    ASSERT_EQ(calls.size(), 4 + 2 * listed.size()) << "seed " << seed;
  }
}

TEST_F(ClosedLibrary, FailedOpenListsNothingAndStillCloses) {
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    ASSERT_EQ(Walk({"Blue", "Green"}, seed, true), Keys()) << "seed " << seed;
    ASSERT_EQ(calls, CallsListing({})) << "seed " << seed;
  }
}

// A phonebook data file as the stand-in reads it: index 5 over the overlay field.
void WritePhonebook(const std::string& path, const Keys& overlays) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE entries(record INTEGER PRIMARY KEY, \"Overlay\" BLOB);"
                         "CREATE TABLE isam_indexes(number INTEGER PRIMARY KEY, field TEXT);"
                         "INSERT INTO isam_indexes VALUES (5, 'Overlay');"
                         "CREATE INDEX overlay ON entries(\"Overlay\", record);"
                         "PRAGMA user_version = 1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "INSERT INTO entries(\"Overlay\") VALUES (?1)", -1, &insert, nullptr),
      SQLITE_OK);
  for (const std::string& overlay : overlays) {
    sqlite3_bind_blob(insert, 1, overlay.data(), static_cast<int>(overlay.size()),
                      SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

TEST(StandInLibrary, ServesTheWalkAsThePhonebooksOwnLibraryWould) {
  testing::TempFolder folder;
  const std::string path = folder.File("~phone.isd");
  WritePhonebook(path, {"Kunden", std::string("Null\0Byte", 9),
                        "B\xFC"
                        "ro",
                        "Kunden", "Partnerfirmen Ausland"});
  std::unique_ptr<IsamLibrary> library = LoadIsamLibraryFile(STANDIN_LIBRARY);
  const Walked walked = WatchedWalk(*library, path, "");
  EXPECT_EQ(walked.listed, Keys({"B\xFC"
                                 "ro",
                                 "Kunden", std::string("Null\0Byte", 9), "Partnerfirmen Ausland"}));
  EXPECT_EQ(walked.leftAllocations, 0u);
  EXPECT_EQ(walked.strayFrees, 0);

  const Walked missing = WatchedWalk(*library, folder.File("gone/~phone.isd"), "");
  EXPECT_TRUE(missing.listed.empty());
  EXPECT_EQ(missing.leftAllocations, 0u);
  EXPECT_EQ(missing.strayFrees, 0);
}

}  // namespace
}  // namespace corvane
