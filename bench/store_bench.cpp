// listing_10k: the start-up listing of 10,000 stored references, half of whose paths name
// no phonebook, from the portable store; its anchor is the bare enumeration of the same
// sections on the same store.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"

namespace {

constexpr int kReferences = 10000;

class StoredReferences {
 public:
  StoredReferences() {
    char folder[] = "/tmp/corvane-store-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    folder_ = folder;
    store_ = corvane::OpenSqliteSettingsStore(folder_ + "/settings.sqlite3");
    corvane::ReferenceStore references(*store_);
    store_->WriteGroup([&] {
      for (int i = 0; i < kReferences; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Reference %05d", i);
        const std::string path =
            i % 2 == 0 ? "C:\\Nimbra\\Data\\~phone.isd" : "C:\\Nimbra\\Data\\archive.isd";
        references.WriteWizardReference(name, path, "0", "L, F");
      }
    });
    // Start-up finds the store as a previous run left it: closed, its log folded back in.
    store_ = corvane::OpenSqliteSettingsStore(folder_ + "/settings.sqlite3");
  }
  ~StoredReferences() {
    store_.reset();
    std::filesystem::remove_all(folder_);
  }
  corvane::SettingsStore& Store() { return *store_; }

 private:
  std::string folder_;
  std::unique_ptr<corvane::SettingsStore> store_;
};

StoredReferences& Stored() {
  static StoredReferences stored;
  return stored;
}

void Listing(benchmark::State& state) {
  corvane::ReferenceStore references(Stored().Store());
  for (auto _ : state) {
    std::vector<std::string> names = references.ListReferences();
    if (names.size() != kReferences / 2) state.SkipWithError("wrong number of references listed");
    benchmark::DoNotOptimize(names);
  }
}

void Enumeration(benchmark::State& state) {
  corvane::SettingsStore& store = Stored().Store();
  for (auto _ : state) {
    std::vector<std::string> names =
        store.ListSubsections(corvane::kApplication, corvane::kAddressBooks);
    if (names.size() != kReferences) state.SkipWithError("wrong number of sections listed");
    benchmark::DoNotOptimize(names);
  }
}

}  // namespace

BENCHMARK(Listing)
    ->Name("listing_10k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(corvane_bench::WithSpread);
BENCHMARK(Enumeration)
    ->Name("listing_10k.anchor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(corvane_bench::WithSpread);

int main(int argc, char** argv) { return corvane_bench::RunInterleaved(argc, argv); }
