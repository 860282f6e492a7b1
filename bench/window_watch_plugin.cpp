// A Qt generic plugin that the benchmark loads into an unchanged program under Wine (the
// installed corvane.exe, or the bare window), so that a program that knows nothing of the
// benchmark still tells it when the user could act:
//   QT_PLUGIN_PATH=<the folder above generic\>
//   QT_QPA_GENERIC_PLUGINS=corvanewatch:paint=WINDOW   once the top-level widget named WINDOW is
//                                                      completely drawn
//   QT_QPA_GENERIC_PLUGINS=corvanewatch:ready=CONTROL  as soon as a key reaches the widget
//                                                      named CONTROL (the benchmark sends keys
//                                                      through the X server until one does)
// It reports one line on the standard output, "PEAK_MB WIDTH HEIGHT" (the peak working set and
// the size of the program's top-level window), and the program leaves without its teardown.
// Qt creates generic plugins while QGuiApplication is made, before any window exists.

#include <QGenericPlugin>
#include <QMainWindow>
#include <string>

#include "bench/child_report.h"

namespace {

using corvane_bench::PaintWatch;

// The first visible main window of the program: its size is what the user sees.
QWidget* TopLevel() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
  }
  return nullptr;
}

[[noreturn]] void Report() {
  const QWidget* window = TopLevel();
  const int width = window ? window->width() : 0;
  const int height = window ? window->height() : 0;
  corvane_bench::ReportAndExit(1, std::to_string(corvane_bench::PeakResidentMB()) + " " +
                                      std::to_string(width) + " " + std::to_string(height));
}

// Reports when a key reaches the named widget, before anything of the program handles it.
class KeyByName : public QObject {
 public:
  explicit KeyByName(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        watched->objectName() == name_) {
      Report();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString name_;
};

}  // namespace

class WindowWatchPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_watch.json")

 public:
  QObject* create(const QString& key, const QString& parameters) override {
    if (key.compare(QLatin1String("corvanewatch"), Qt::CaseInsensitive) != 0) return nullptr;
    const qsizetype equals = parameters.indexOf(QLatin1Char('='));
    const QString mode = parameters.left(equals);
    const QString name = equals < 0 ? QString() : parameters.mid(equals + 1);
    if (name.isEmpty()) _exit(8);
    if (mode == QLatin1String("ready")) return new KeyByName(name);
    if (mode == QLatin1String("paint")) {
      auto* watch = new PaintWatch([name](QWidget* painted) {
        return painted->isWindow() && painted->objectName() == name;
      });
      watch->Arm([] { Report(); });
      return watch;
    }
    _exit(8);
  }
};

#include "window_watch_plugin.moc"
