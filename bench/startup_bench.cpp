// startup_100: from starting the program to its first drawn main window, with 100 stored
// references in the portable store; its anchor is a bare QMainWindow shown once by an
// otherwise empty Qt program. startup_100_rss: the peak resident memory of the same two
// programs. Each run is a fresh process (this executable started again in a child role),
// so that every start pays for what a real start pays for and has a peak of its own.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/program.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"
#include "ui/main_window.h"

namespace {

constexpr int kReferences = 100;
constexpr char kChildFlag[] = "--startup-child";

// ---- The child: one start of a program, reported on a pipe once its window is drawn.

// Reports the first paint of the window once the whole window has been drawn.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget& window, int reportFd) : reportFd_(reportFd) {
    window.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      QTimer::singleShot(0, [this] {
        const char done = 1;
        if (write(reportFd_, &done, 1) != 1) _exit(3);
        // Leaving without the teardown: the start is over and the peak is reached.
        _exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int reportFd_;
  bool reported_ = false;
};

int RunBareWindow(int argc, char** argv, int reportFd) {
  QApplication app(argc, argv);
  QMainWindow window;
  FirstPaint report(window, reportFd);
  window.show();
  return app.exec();
}

// The program's own start, as app/main.cpp makes it, with the store at a path of ours.
int RunCorvane(int argc, char** argv, int reportFd, const std::string& storePath) {
  QApplication app(argc, argv);
  corvane::PrepareApplication(app);
  std::unique_ptr<corvane::SettingsStore> settings = corvane::OpenSqliteSettingsStore(storePath);
  if (!settings->Problem().empty()) return 4;
  std::unique_ptr<FirstPaint> report;
  return corvane::RunProgram(
      app, *settings, [] { _exit(5); },
      [&](corvane::MainWindow& window) {
        report = std::make_unique<FirstPaint>(window, reportFd);
      });
}

// ---- The parent: a prepared home and the timed starts.

class DemoHome {
 public:
  DemoHome() {
    char folder[] = "/tmp/corvane-startup-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    root_ = folder;
    std::filesystem::create_directories(root_ / "runtime");
    chmod((root_ / "runtime").c_str(), 0700);
    std::filesystem::create_directories(root_ / "wine/drive_c/windows/system32");
    std::ofstream(root_ / "wine/drive_c/windows/system32/mapisvc.inf") << "[Services]\r\n";
    std::unique_ptr<corvane::SettingsStore> store = corvane::OpenSqliteSettingsStore(StorePath());
    corvane::ReferenceStore references(*store);
    store->WriteGroup([&] {
      for (int i = 0; i < kReferences; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Phonebook %03d", i);
        references.WriteWizardReference(name, "/home/ann/phonebooks/~phone.isd", "0", "L, F");
      }
    });
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("WINEPREFIX", (root_ / "wine").c_str(), 1);
  }
  ~DemoHome() { std::filesystem::remove_all(root_); }
  std::string StorePath() const { return (root_ / "settings.sqlite3").string(); }

 private:
  std::filesystem::path root_;
};

DemoHome& Home() {
  static DemoHome home;
  return home;
}

struct Start {
  double seconds = 0;  // from the fork to the drawn window
  double peakMB = 0;
};

Start StartChild(const char* role) {
  const std::string store = Home().StorePath();
  int report[2];
  if (pipe(report) != 0) std::abort();
  const auto began = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const std::string fd = std::to_string(report[1]);
    execl("/proc/self/exe", "startup_bench", kChildFlag, role, fd.c_str(), store.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(report[1]);
  char done = 0;
  const bool drawn = read(report[0], &done, 1) == 1;
  const auto ended = std::chrono::steady_clock::now();
  close(report[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!drawn || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup_bench: the %s start failed (status %d)\n", role, status);
    std::abort();
  }
  return {std::chrono::duration<double>(ended - began).count(), usage.ru_maxrss / 1024.0};
}

void TimedStart(benchmark::State& state, const char* role) {
  Home();
  StartChild(role);  // the first start also warms the file cache
  for (auto _ : state) state.SetIterationTime(StartChild(role).seconds);
}

void PeakMemory(benchmark::State& state, const char* role) {
  Home();
  double peak = 0;
  for (auto _ : state) peak = std::max(peak, StartChild(role).peakMB);
  state.counters["value_MB"] = peak;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], kChildFlag) == 0) {
    const int reportFd = std::atoi(argv[3]);
    int qtArgc = 1;
    if (std::strcmp(argv[2], "bare") == 0) return RunBareWindow(qtArgc, argv, reportFd);
    return RunCorvane(qtArgc, argv, reportFd, argv[4]);
  }
  benchmark::RegisterBenchmark("startup_100", TimedStart, "corvane")
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("startup_100.anchor", TimedStart, "bare")
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  // Real time decides how many starts the memory figures take: the parent itself only waits.
  benchmark::RegisterBenchmark("startup_100_rss", PeakMemory, "corvane")
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("startup_100_rss.anchor", PeakMemory, "bare")
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
