// import_replace_100k: the import of a registry file of 100,000 references that replace the
// 100,000 stored ones of the same names, on the portable store, from the file's bytes to the
// last write (read, plan, write); its anchor is the same import into an empty store, which
// adds them.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "bench/sample_references.h"
#include "maintenance/registry_file.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"

namespace {

constexpr int kReferences = 100000;

// A registry file of the references, each with its phonebook in folder.
std::string ExportedFile(const std::string& folder) {
  return corvane::RegistryFileBytes(corvane_bench::SampleReferences(kReferences, folder));
}

bool Import(corvane::SettingsStore& store, const std::string& bytes) {
  corvane::ReferenceStore references(store);
  const corvane::ImportPlan plan = corvane::PlanImport(references, corvane::RegistryFileIn(bytes));
  if (!plan.CanImport() || plan.items.size() != kReferences) return false;
  corvane::ApplyImport(references, plan);
  return true;
}

class Fixture {
 public:
  Fixture() {
    char folder[] = "/tmp/corvane-import-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    folder_ = folder;
    // Two files whose paths differ, taken in turn, so that every replacement changes a value.
    files_ = {ExportedFile("Data"), ExportedFile("Archive")};
    replaced_ = corvane::OpenSqliteSettingsStore(folder_ + "/replaced.sqlite3");
    if (!Import(*replaced_, files_[1])) std::abort();
  }
  ~Fixture() {
    replaced_.reset();
    std::filesystem::remove_all(folder_);
  }
  const std::string& File(int turn) const { return files_[turn % 2]; }
  corvane::SettingsStore& Replaced() { return *replaced_; }
  // A store without references, in a file of its own.
  std::unique_ptr<corvane::SettingsStore> Empty() {
    const std::string path = folder_ + "/added.sqlite3";
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    return corvane::OpenSqliteSettingsStore(path);
  }

 private:
  std::string folder_;
  std::vector<std::string> files_;
  std::unique_ptr<corvane::SettingsStore> replaced_;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

int turn = 0;

void Replace(benchmark::State& state) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    if (!Import(fixture.Replaced(), fixture.File(turn++))) {
      state.SkipWithError("the import did not replace every reference");
    }
  }
}

void Add(benchmark::State& state) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<corvane::SettingsStore> store = fixture.Empty();
    state.ResumeTiming();
    if (!Import(*store, fixture.File(0))) state.SkipWithError("the import did not add them all");
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(Replace)
    ->Name("import_replace_100k")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Apply(corvane_bench::WithSpread);
BENCHMARK(Add)
    ->Name("import_replace_100k.anchor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Apply(corvane_bench::WithSpread);

// Each import takes seconds: fewer repetitions than the others.
int main(int argc, char** argv) { return corvane_bench::RunInterleaved(argc, argv, 5); }
