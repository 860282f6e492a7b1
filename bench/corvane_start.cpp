// Corvane started as app/main.cpp starts it, over a store of the benchmark's, reporting to
// the benchmark on a pipe. What it reports depends on the mode:
//   corvane_start start REPORT_FD STORE   peak memory once the main window is completely drawn
//   corvane_start ready REPORT_FD STORE   reports when the first key reaches the reference list
//                                         (the benchmark sends keys until one does)
//   corvane_start idle REPORT_FD STORE    resident and peak memory once the program has gone
//                                         idle after its first paint
//   corvane_start browse REPORT_FD STORE  the phonebook file dialog opened twice from the editor
//                                         as soon as the window is drawn, the editor opened and
//                                         drawn: ms to each first paint
//   corvane_start apply REPORT_FD STORE   a new reference typed into the editor and applied:
//                                         ms from the click to the window completely drawn,
//                                         and ms spent in the click's handler
// Controls are found by their objectName and driven as a user drives them.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/program.h"
#include "bench/child_report.h"
#include "platform/settings_store.h"
#include "ui/main_window.h"

namespace {

using corvane_bench::NowMs;
using corvane_bench::PaintWatch;
using corvane_bench::ReportAndExit;

// How long the program is left alone after its first paint before Apply's reference is
// typed: longer than it takes anyone to find the button on a new window.
constexpr int kIdleMs = 700;

template <typename T>
T* Control(QWidget* window, const char* name) {
  T* control = window->findChild<T*>(QString::fromLatin1(name));
  if (!control) _exit(6);
  return control;
}

// Opens the file dialog through Browse and reports, once it is drawn, the time from the
// click; the dialog is then cancelled. next() runs after the dialog has closed.
void TimeBrowse(QWidget* window, std::function<void(double)> next) {
  auto* watch =
      new PaintWatch([](QWidget* painted) { return qobject_cast<QFileDialog*>(painted); });
  auto* browse = Control<QPushButton>(window, "BrosweTB");
  auto began = std::make_shared<double>(0);
  auto took = std::make_shared<double>(0);
  watch->Arm([=] {
    *took = NowMs() - *began;
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    }
  });
  QTimer::singleShot(0, window, [=] {
    *began = NowMs();
    browse->click();  // returns once the dialog has closed
    delete watch;
    next(*took);
  });
}

void BrowseTwice(QWidget* window, int fd) {
  // Browse lies in the editor, which the toolbar's "Modify Selected Reference" shows; it is
  // clicked as soon as the editor is on the screen, with no pause for the program.
  auto* shown = new PaintWatch(window);
  shown->Arm([=] {
    TimeBrowse(window, [=](double first) {
      QTimer::singleShot(100, window, [=] {
        TimeBrowse(window, [=](double second) {
          ReportAndExit(fd, std::to_string(first) + " " + std::to_string(second));
        });
      });
    });
  });
  Control<QAbstractButton>(window, "toolbutton(0)")->click();
}

void ApplyNewReference(QWidget* window, int fd) {
  Control<QAbstractButton>(window, "toolbutton(0)")->click();
  const std::string name = "Benchmark reference " + std::to_string(getpid());
  Control<QLineEdit>(window, "DisplayName")->setText(QString::fromStdString(name));
  Control<QLineEdit>(window, "TBPath")->setText(QStringLiteral("/home/ann/phonebooks/~phone.isd"));
  Control<QLineEdit>(window, "eMailField")->setText(QStringLiteral("2"));
  QTimer::singleShot(100, window, [=] {
    auto* watch = new PaintWatch(window);
    auto began = std::make_shared<double>(0);
    auto handled = std::make_shared<double>(0);
    // The whole pause, and the part of it spent in the click's own handler.
    watch->Arm([=] {
      ReportAndExit(fd, std::to_string(NowMs() - *began) + " " + std::to_string(*handled));
    });
    *began = NowMs();
    Control<QPushButton>(window, "ApplyNewData")->click();
    *handled = NowMs() - *began;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string mode = argv[1];
  const int reportFd = std::atoi(argv[2]);
  const std::string storePath = argv[3];

  std::unique_ptr<corvane::SettingsStore> settings = corvane::OpenSqliteSettingsStore(storePath);
  corvane::ListingAhead ahead(*settings);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  corvane::PrepareApplication(app);
  if (!settings->Problem().empty()) return 4;
  return corvane::RunProgram(
      app, *settings, ahead, [] { _exit(5); },
      [&](corvane::MainWindow& window) {
        QWidget* main = &window;
        if (mode == "start") {
          corvane_bench::ReportFirstPaint(main, reportFd);
          return;
        }
        if (mode == "ready") {
          new corvane_bench::KeyWatch(Control<QWidget>(main, "ExistingABList"), reportFd);
          return;
        }
        if (mode == "idle") {
          new corvane_bench::IdleWatch(main, reportFd);
          return;
        }
        auto* watch = new PaintWatch(main);
        watch->Arm([=] {
          if (mode == "browse") BrowseTwice(main, reportFd);
          if (mode == "apply") {
            QTimer::singleShot(kIdleMs, main, [=] { ApplyNewReference(main, reportFd); });
          }
        });
      });
}
