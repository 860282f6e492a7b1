// The command line beside SQLite's own command-line program on the same portable store, each
// a process of its own started afresh for every measurement:
//   cli_export_10k      corvane-cli export of 10,000 references; anchor: sqlite3 .dump
//   cli_import_10k      corvane-cli import of their registry file into an empty store;
//                       anchor: sqlite3 restoring the dump into an empty file
//   cli_list_json_100k  corvane-cli list --json of 100,000 references; anchor: sqlite3 -json
//                       of every reference's name and path
// Every run also records the process's peak resident memory as the counter "peak_MB".
//   cli_export_memory   what each reference beyond the first 10,000 adds to the peak memory
//   cli_import_memory   of an export (an import into an empty store) of 100,000 references,
//                       beside the same of 10,000, in bytes: flat memory shows as about 0
//   cli_import_replace_memory  the same for an import that replaces every stored reference
//                       of the store, each of which then has another Path

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "bench/sample_references.h"
#include "maintenance/registry_file.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"

extern char** environ;

namespace {

// The references, each with its phonebook in folder.
std::vector<corvane::StoredReference> References(int count, const std::string& folder = "Data") {
  return corvane_bench::SampleReferences(count, folder);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) std::abort();
}

// A store of the references, written and closed again as a previous run would leave it.
void MakeStore(const std::string& path, const std::string& registryFile) {
  std::unique_ptr<corvane::SettingsStore> store = corvane::OpenSqliteSettingsStore(path);
  corvane::ReferenceStore references(*store);
  const corvane::ImportPlan plan =
      corvane::PlanImport(references, corvane::ParseRegistryFile(registryFile));
  if (!plan.CanImport()) std::abort();
  corvane::ApplyImport(references, plan);
}

void RemoveStore(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::remove(path + suffix);
  }
}

// Runs the program with stdin and stdout from and to the files given ("/dev/null" for none);
// false unless it ended with status 0. peakMB is its peak resident memory.
bool Run(const std::vector<std::string>& command, const std::string& in, const std::string& out,
         double& peakMB) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return false;
  peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Fixture {
 public:
  Fixture() {
    char folder[] = "/tmp/corvane-cli-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    folder_ = folder;
    // Made in a process of its own: a child's peak memory counts the memory of the process
    // that started it, which thus stays small.
    const pid_t maker = fork();
    if (maker < 0) std::abort();
    if (maker == 0) {
      Make();
      _exit(0);
    }
    int status = 0;
    if (waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::abort();
    }
  }
  ~Fixture() { std::filesystem::remove_all(folder_); }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

 private:
  void Make() const {
    WriteFile(File("10k.reg"), corvane::RegistryFileBytes(References(10000)));
    MakeStore(File("10k.sqlite3"), corvane::RegistryFileBytes(References(10000)));
    MakeStore(File("100k.sqlite3"), corvane::RegistryFileBytes(References(100000)));
    WriteFile(File("100k.reg"), corvane::RegistryFileBytes(References(100000)));
    MakeStore(File("10k-old.sqlite3"), corvane::RegistryFileBytes(References(10000, "Old")));
    MakeStore(File("100k-old.sqlite3"), corvane::RegistryFileBytes(References(100000, "Old")));
    double peak = 0;
    if (!Run({"sqlite3", File("10k.sqlite3"), ".dump"}, "/dev/null", File("10k.sql"), peak)) {
      std::abort();
    }
  }

  std::string folder_;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Runs the command once per iteration; fresh names a store file removed before each run.
void Measure(benchmark::State& state, const std::vector<std::string>& command,
             const std::string& in, const std::string& out, const std::string& fresh = {}) {
  double peak = 0;
  for (auto _ : state) {
    if (!fresh.empty()) {
      state.PauseTiming();
      RemoveStore(fresh);
      state.ResumeTiming();
    }
    if (!Run(command, in, out, peak)) state.SkipWithError("the command failed");
  }
  state.counters["peak_MB"] = peak;
}

const std::string kCli = CORVANE_CLI;

void Export(benchmark::State& state) {
  Fixture& f = Shared();
  Measure(state, {kCli, "--store", f.File("10k.sqlite3"), "export", "-o", f.File("out.reg")},
          "/dev/null", "/dev/null");
}
void Dump(benchmark::State& state) {
  Fixture& f = Shared();
  Measure(state, {"sqlite3", f.File("10k.sqlite3"), ".dump"}, "/dev/null", f.File("out.sql"));
}

void Import(benchmark::State& state) {
  Fixture& f = Shared();
  Measure(state, {kCli, "--store", f.File("new.sqlite3"), "import", f.File("10k.reg")}, "/dev/null",
          "/dev/null", f.File("new.sqlite3"));
}
void Restore(benchmark::State& state) {
  Fixture& f = Shared();
  Measure(state, {"sqlite3", f.File("new.sqlite3")}, f.File("10k.sql"), "/dev/null",
          f.File("new.sqlite3"));
}

void ListJson(benchmark::State& state) {
  Fixture& f = Shared();
  Measure(state, {kCli, "--store", f.File("100k.sqlite3"), "list", "--json"}, "/dev/null",
          f.File("list.json"));
}
void SelectJson(benchmark::State& state) {
  Fixture& f = Shared();
  Measure(state,
          {"sqlite3", "-json", f.File("100k.sqlite3"),
           "SELECT s.name, v.data AS path FROM section s JOIN value v"
           " ON v.key = 'path' AND v.section = s.path"
           " WHERE s.parent = 'nimbra\\address books' ORDER BY s.path"},
          "/dev/null", f.File("select.json"));
}

// The peak memory of the command on 10,000 and on 100,000 references (count replaced in each
// of its parts), and what each of the 90,000 more added to it. The store file fresh is
// removed before each run and, when copied names one ("COUNT" replaced too), made a copy of
// that.
void MeasureGrowth(benchmark::State& state, const std::vector<std::string>& command,
                   const std::string& fresh = {}, const std::string& copied = {}) {
  Fixture& f = Shared();
  double peaks[2] = {0, 0};
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> run;
      for (const std::string& part : command) {
        std::string filled = part;
        if (const std::size_t at = filled.find("COUNT"); at != std::string::npos) {
          filled.replace(at, 5, i == 0 ? "10k" : "100k");
        }
        run.push_back(filled.rfind("FILE:", 0) == 0 ? f.File(filled.substr(5)) : filled);
      }
      if (!fresh.empty()) RemoveStore(f.File(fresh));
      if (!copied.empty()) {
        std::string from = copied;
        from.replace(from.find("COUNT"), 5, i == 0 ? "10k" : "100k");
        std::filesystem::copy_file(f.File(from), f.File(fresh));
      }
      if (!Run(run, "/dev/null", "/dev/null", peaks[i])) state.SkipWithError("the command failed");
    }
  }
  state.counters["peak_10k_MB"] = peaks[0];
  state.counters["peak_100k_MB"] = peaks[1];
  state.counters["value_B_per_reference"] = (peaks[1] - peaks[0]) * 1024 * 1024 / 90000;
}

void ExportMemory(benchmark::State& state) {
  MeasureGrowth(state, {kCli, "--store", "FILE:COUNT.sqlite3", "export", "-o", "FILE:out.reg"});
}
void ImportMemory(benchmark::State& state) {
  MeasureGrowth(state, {kCli, "--store", "FILE:new.sqlite3", "import", "FILE:COUNT.reg"},
                "new.sqlite3");
}

void ImportReplaceMemory(benchmark::State& state) {
  MeasureGrowth(state, {kCli, "--store", "FILE:replaced.sqlite3", "import", "FILE:COUNT.reg"},
                "replaced.sqlite3", "COUNT-old.sqlite3");
}

void Register(const char* name, void (*run)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, run)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1)
      ->Apply(corvane_bench::WithSpread);
}

}  // namespace

int main(int argc, char** argv) {
  Register("cli_export_10k", Export);
  Register("cli_export_10k.anchor", Dump);
  Register("cli_import_10k", Import);
  Register("cli_import_10k.anchor", Restore);
  Register("cli_list_json_100k", ListJson);
  Register("cli_list_json_100k.anchor", SelectJson);
  Register("cli_export_memory", ExportMemory);
  Register("cli_import_memory", ImportMemory);
  Register("cli_import_replace_memory", ImportReplaceMemory);
  return corvane_bench::RunInterleaved(argc, argv, 9);
}
