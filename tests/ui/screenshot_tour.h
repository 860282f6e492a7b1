#pragma once

// The screenshot tour: scenes that set a window up over a prepared store and save pictures
// of it. Any file linked into the tour adds scenes of its own:
//
//   #include "screenshot_tour.h"
//   CORVANE_SCENE(wizard_page_0) {
//     corvane::MainWindow& main = stage.Main();
//     ... open a window, click through it ...
//     stage.Save(someWindow, "wizard-page-0");
//   }
//
// Scenes run in the order their files register them, each on a fresh stage.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "support/scripted_ui.h"
#include "ui/main_window.h"

class QPixmap;
class QWidget;

namespace corvane::screens {

// What a scene works with: scripted services over a memory store that holds three demo
// references, and the main window loaded on them as at start-up.
class Stage {
 public:
  explicit Stage(QString folder);
  ~Stage();

  testing::ScriptedWindowServices& Services() { return services_; }
  // Created, loaded and shown on first use, then the same window.
  MainWindow& Main();
  // Lets the window system deliver and draw what is pending.
  void Settle();
  // Saves what window shows as <folder>/<name>.png.
  void Save(QWidget& window, const QString& name);
  void Save(const QPixmap& picture, const QString& name);

  int saved = 0;
  int failed = 0;

 private:
  QString folder_;
  testing::ScriptedWindowServices services_;
  std::unique_ptr<MainWindow> main_;
};

// The control of root named name, found as a user's tools find it; a scene that names a
// control the window does not have is a fault of the tour, which stops there.
template <typename T>
T* Find(const QObject& root, const QString& name) {
  T* found = root.findChild<T*>(name);
  if (!found) qFatal("no control named %s", qPrintable(name));
  return found;
}
template <typename T>
T* Find(const QObject& root, const QString& name, int index) {
  return Find<T>(root, QStringLiteral("%1(%2)").arg(name).arg(index));
}

using Scene = std::function<void(Stage&)>;

// Registers a scene; the result only lets the registration run as a static initialiser.
int AddScene(const char* name, Scene scene);

}  // namespace corvane::screens

#define CORVANE_SCENE(name)                                          \
  static void CorvaneScene_##name(::corvane::screens::Stage& stage); \
  [[maybe_unused]] static const int corvaneSceneAdded_##name =       \
      ::corvane::screens::AddScene(#name, CorvaneScene_##name);      \
  static void CorvaneScene_##name(::corvane::screens::Stage& stage)
