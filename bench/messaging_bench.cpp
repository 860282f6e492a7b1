// The activation of the main window when the service is already registered: the cost the
// user pays each time the focus returns to the main window.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/interleaved.h"
#include "messaging/service_registration.h"
#include "platform/ini_files.h"

namespace {

// A registered service file of 2,000 lines laid out as the messaging system installs it:
// the two service lists first, then one section per service and provider.
std::string RegisteredServiceFile() {
  std::string text = "[Services]\r\n";
  for (int i = 0; i < 20; ++i)
    text += "Service" + std::to_string(i) + "=Example Service " + std::to_string(i) + "\r\n";
  text += "DOVRENIXAB=Address Book(s) By Dovrenix\r\n\r\n[Default Services]\r\n";
  for (int i = 0; i < 20; ++i)
    text += "Service" + std::to_string(i) + "=Example Service " + std::to_string(i) + "\r\n";
  text += "DOVRENIXAB=Address Book(s) By Dovrenix\r\n\r\n";
  int lines = 46;
  for (int section = 0; lines < 2000; ++section) {
    text += "[Provider" + std::to_string(section) + "]\r\n";
    ++lines;
    for (int key = 0; key < 8 && lines < 1999; ++key, ++lines) {
      text += "PR_PROVIDER_KEY_" + std::to_string(key) + "=value of provider " +
              std::to_string(section) + " key " + std::to_string(key) + "\r\n";
    }
    if (lines < 2000) {
      text += "\r\n";
      ++lines;
    }
  }
  return text;
}

class ServiceFolder {
 public:
  ServiceFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::ofstream out(File(), std::ios::binary);
    const std::string text = RegisteredServiceFile();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  ~ServiceFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Directory() const { return path_.string(); }
  std::string File() const { return corvane::ServiceFilePath(Directory()); }

 private:
  std::filesystem::path path_;
};

void ActivationRegistered(benchmark::State& state) {
  ServiceFolder folder;
  const std::string directory = folder.Directory();
  for (auto _ : state) {
    corvane::RegisterProviderService(*corvane::NativeIniFiles(), directory);
  }
  if (std::filesystem::file_size(folder.File()) != RegisteredServiceFile().size()) {
    state.SkipWithError("the registered file was written to");
  }
}

void PlainRead(benchmark::State& state) {
  ServiceFolder folder;
  const std::string file = folder.File();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::filesystem::file_size(file), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
}

// Real time is what the report reads; both run on this thread alone, so it is also the
// CPU time and needs no UseRealTime, which would rename the figures.
BENCHMARK(ActivationRegistered)
    ->Name("activation_registered")
    ->Unit(benchmark::kMillisecond)
    ->Apply(corvane_bench::WithSpread);
BENCHMARK(PlainRead)
    ->Name("activation_registered.anchor")
    ->Unit(benchmark::kMillisecond)
    ->Apply(corvane_bench::WithSpread);

}  // namespace

int main(int argc, char** argv) { return corvane_bench::RunInterleaved(argc, argv); }
