// overlay_walk_1m: the overlay walk through the ISAM stand-in over 1,000,000 entries with
// 10,000 distinct overlay values; its anchor is the same work done directly in SQLite on the
// same file: one seek per distinct value through the same index, in one transaction.
// category_names: the 24 names of a phonebook, one open per record; its anchor reads the
// whole names file once.
//
// The phonebook is built once, before the first measurement, in a temporary folder.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "isam/phonebook_builder.h"
#include "phonebook/category_names.h"
#include "phonebook/overlay_walk.h"

namespace {

constexpr int kEntries = 1'000'000;
constexpr int kOverlays = 10'000;

class Phonebook {
 public:
  Phonebook() {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("corvane-phonebook-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    dataFile_ = (folder_ / vbis4032::kDataFileName).string();

    // One value in four has a 15th character above 128 ("Region 00042 S\xFC" "d"), so the
    // walk's retry is part of what is measured.
    std::vector<std::string> overlays;
    for (int n = 0; n < kOverlays; ++n) {
      char value[32];
      std::snprintf(value, sizeof value,
                    n % 4 == 0 ? "Region %05d S\xFC"
                                 "d"
                               : "Gruppe %05d",
                    n);
      overlays.push_back(value);
    }
    std::string error;
    auto writer = vbis4032::PhonebookWriter::Create(
        dataFile_, {"LastName", "FirstName", "Company", "Overlay"}, error);
    if (!writer) Fail(error);
    for (int i = 0; i < kEntries; ++i) {
      // 7919 is prime to 10,000: every value is used 100 times, spread over the file.
      const std::string& overlay = overlays[static_cast<std::size_t>((i * 7919LL) % kOverlays)];
      if (!writer->Add({"Name" + std::to_string(i), "Vorname" + std::to_string(i % 977),
                        "Firma " + std::to_string(i % 3001), overlay},
                       error)) {
        Fail(error);
      }
    }
    if (!writer->Finish(error)) Fail(error);

    std::vector<std::string> names = {"B\xFCro", "Soci\xE9t\xE9", "Caf\xE9 Kunden",
                                      "Familie", "Freunde",       "Lieferanten"};
    if (!vbis4032::WriteCategoryNamesFile((folder_ / vbis4032::kCategoryFileName).string(), names,
                                          error)) {
      Fail(error);
    }
  }
  ~Phonebook() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::string& DataFile() const { return dataFile_; }
  std::string NamesFile() const { return (folder_ / vbis4032::kCategoryFileName).string(); }

 private:
  [[noreturn]] static void Fail(const std::string& error) {
    std::fprintf(stderr, "phonebook_bench: %s\n", error.c_str());
    std::exit(1);
  }
  std::filesystem::path folder_;
  std::string dataFile_;
};

const Phonebook& SharedPhonebook() {
  static const Phonebook phonebook;
  return phonebook;
}

void OverlayWalk(benchmark::State& state) {
  const Phonebook& phonebook = SharedPhonebook();
  std::unique_ptr<corvane::IsamLibrary> library =
      corvane::LoadIsamLibraryFile(CORVANE_STANDIN_LIBRARY);
  for (auto _ : state) {
    std::vector<std::string> values =
        corvane::WalkOverlayValues(*library, phonebook.DataFile(), "");
    if (values.size() != kOverlays) state.SkipWithError("the walk missed overlay values");
    benchmark::DoNotOptimize(values);
  }
}

// Each next value is the smallest key above the last one: the walk's own steps, without the
// library's interface, its probes or its retries.
void SeekPerValue(benchmark::State& state) {
  const Phonebook& phonebook = SharedPhonebook();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* next = nullptr;
    std::vector<std::string> values;
    if (sqlite3_open_v2(phonebook.DataFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT \"Overlay\" FROM entries WHERE \"Overlay\" IS NOT NULL "
                           "ORDER BY \"Overlay\" LIMIT 1",
                           -1, &first, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT \"Overlay\" FROM entries WHERE \"Overlay\" > ?1 "
                           "ORDER BY \"Overlay\" LIMIT 1",
                           -1, &next, nullptr) == SQLITE_OK) {
      sqlite3_stmt* seek = first;
      while (sqlite3_step(seek) == SQLITE_ROW) {
        values.emplace_back(static_cast<const char*>(sqlite3_column_blob(seek, 0)),
                            static_cast<std::size_t>(sqlite3_column_bytes(seek, 0)));
        sqlite3_reset(seek);
        seek = next;
        sqlite3_bind_blob(next, 1, values.back().data(), static_cast<int>(values.back().size()),
                          SQLITE_STATIC);
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(first);
    sqlite3_finalize(next);
    sqlite3_close(db);
    if (values.size() != kOverlays) state.SkipWithError("the seeks missed overlay values");
    benchmark::DoNotOptimize(values);
  }
}

void CategoryNames(benchmark::State& state) {
  const Phonebook& phonebook = SharedPhonebook();
  for (auto _ : state) {
    auto names = corvane::ReadCategoryNames(phonebook.DataFile());
    if (names[2] != "Caf\xE9 Kunden") state.SkipWithError("the names were not read");
    benchmark::DoNotOptimize(names);
  }
}

void WholeNamesFile(benchmark::State& state) {
  const std::string file = SharedPhonebook().NamesFile();
  for (auto _ : state) {
    char bytes[24 * 50];
    std::FILE* in = std::fopen(file.c_str(), "rb");
    const std::size_t got = in ? std::fread(bytes, 1, sizeof bytes, in) : 0;
    if (in) std::fclose(in);
    if (got != sizeof bytes) state.SkipWithError("the names file was not read");
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(OverlayWalk)
    ->Name("overlay_walk_1m")
    ->Unit(benchmark::kMillisecond)
    ->Apply(corvane_bench::WithSpread);
BENCHMARK(SeekPerValue)
    ->Name("overlay_walk_1m.anchor")
    ->Unit(benchmark::kMillisecond)
    ->Apply(corvane_bench::WithSpread);
BENCHMARK(CategoryNames)
    ->Name("category_names")
    ->Unit(benchmark::kMillisecond)
    ->Apply(corvane_bench::WithSpread);
BENCHMARK(WholeNamesFile)
    ->Name("category_names.anchor")
    ->Unit(benchmark::kMillisecond)
    ->Apply(corvane_bench::WithSpread);

}  // namespace

int main(int argc, char** argv) { return corvane_bench::RunInterleaved(argc, argv); }
