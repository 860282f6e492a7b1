// Saves pictures of Corvane's windows as a user sees them, for a look at the layouts and
// for the README.
//   screenshot_tour <folder> [scene...]
// runs every registered scene (or the ones named) and writes <folder>/<picture>.png.

#include "screenshot_tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <utility>
#include <vector>

#include "ui/look.h"
#include "ui/reference_list.h"
#include "ui/twips.h"

namespace corvane::screens {
namespace {

// The name is kept as a bare pointer. CORVANE_SCENE passes a string literal, which lives as long
// as the program; a temporary string would not do.
struct Entry {
  const char* name;
  Scene scene;
};

// The list is created on the first call, because scenes register from static initialisers in
// several source files whose relative order is not fixed. A plain global vector might be used
// before it was constructed.
std::vector<Entry>& Scenes() {
  static std::vector<Entry> scenes;
  return scenes;
}

// The order of the calls matters: scenes pick these references by row number, for example row 0 in
// main_editing and row 2 in main_advanced.
void AddDemoReferences(testing::ScriptedWindowServices& services) {
  testing::MemorySettingsStore& store = services.store;
  services.AddReference("Clients", "/home/ann/phonebooks/clients/~phone.isd", "2", "L, F");
  services.AddReference("Family and Friends", "/home/ann/phonebooks/private/~phone.isd", "0",
                        "F L");
  services.AddReference("Suppliers 1998", "/home/ann/phonebooks/trade/~phone.isd", "4", "L, F");
  // Only this reference gets filter settings, with both search values filled, so the Advanced
  // layout has something to show.
  const std::string suppliers = ReferenceStore::SectionFor("Suppliers 1998");
  store.Put(suppliers, "SearchField", "00");
  store.Put(suppliers, "SearchLogic", "BT");
  store.Put(suppliers, "SearchValue", "A");
  store.Put(suppliers, "SearchValueTwo", "Mz");
  store.Put(suppliers, "OmitBlankAddresses", "Y");
  store.Put("Main", "Corvane Wizard", "Yes");
}

}  // namespace

// Returns the number of scenes so far, 1 for the first. The macro needs some value to initialise
// its constant with and ignores which one it is.
int AddScene(const char* name, Scene scene) {
  Scenes().push_back({name, std::move(scene)});
  return static_cast<int>(Scenes().size());
}

// The demo references are stored here, before a window exists, so a scene can still add to the
// store or change it ahead of its first call to Main().
Stage::Stage(QString folder) : folder_(std::move(folder)) { AddDemoReferences(services_); }

// Members go in reverse order of declaration, so the window is destroyed before the services it
// was created with.
Stage::~Stage() = default;

// Loads the window from the services on the first call only. Whatever the window should find at
// start-up has to be in place before then.
MainWindow& Stage::Main() {
  if (!main_) {
    main_ = std::make_unique<MainWindow>(services_.Services());
    main_->Load();
    main_->show();
    // Waits until the window is really on the screen; only then can it be activated and pictured
    // reliably.
    QTest::qWaitForWindowExposed(main_.get());
    main_->activateWindow();
    Settle();
  }
  return *main_;
}

// Repeats because handling one event may queue others, such as a layout change followed by a
// repaint. Five rounds of 20 ms make a pause of at least about 100 ms.
void Stage::Settle() {
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::processEvents();
    QTest::qWait(20);
  }
}

void Stage::Save(QWidget& window, const QString& name) {
  Settle();
  Save(window.grab(), name);
}

// Both overloads end here, so the two counters that decide the exit code change in step with the
// files written. The name "main-tooltip" becomes <folder>/main-tooltip.png.
void Stage::Save(const QPixmap& picture, const QString& name) {
  const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
  if (picture.save(path)) {
    ++saved;
    std::printf("%s\n", qPrintable(path));
  } else {
    ++failed;
    std::fprintf(stderr, "screenshot_tour: could not write %s\n", qPrintable(path));
  }
}

}  // namespace corvane::screens

using corvane::screens::Find;
using corvane::screens::Stage;

CORVANE_SCENE(main_collapsed) { stage.Save(stage.Main(), QStringLiteral("main-collapsed")); }

CORVANE_SCENE(main_tooltip) {
  corvane::MainWindow& main = stage.Main();
  // The index makes Find look for "toolbutton(3)"; the point is relative to the button's own top
  // left corner.
  QTest::mouseMove(Find<QAbstractButton>(main, "toolbutton", 3), QPoint(10, 10));
  stage.Save(main, QStringLiteral("main-tooltip"));
}

CORVANE_SCENE(main_editing) {
  corvane::MainWindow& main = stage.Main();
  Find<corvane::ReferenceList>(main, "ExistingABList")->setCurrentRow(0);
  Find<QAbstractButton>(main, "toolbutton", 0)->click();
  stage.Save(main, QStringLiteral("main-editing"));
}

CORVANE_SCENE(main_advanced) {
  corvane::MainWindow& main = stage.Main();
  Find<corvane::ReferenceList>(main, "ExistingABList")->setCurrentRow(2);
  Find<QAbstractButton>(main, "toolbutton", 3)->click();
  stage.Save(main, QStringLiteral("main-advanced"));
}

CORVANE_SCENE(main_file_menu) {
  corvane::MainWindow& main = stage.Main();
  QWidget* list = Find<corvane::ReferenceList>(main, "ExistingABList")->viewport();
  // Sent to the viewport, since that is the widget inside an item view that receives the mouse.
  QTest::mousePress(list, Qt::RightButton, {}, QPoint(list->width() / 3, 12));
  stage.Settle();
  // The menu is a window of its own: the picture is the main window with the menu drawn
  // where it popped up.
  const QRect menu(main.mapFromGlobal(Find<QMenu>(main, "mFile")->pos()),
                   Find<QMenu>(main, "mFile")->size());
  // The menu may reach beyond the window, even to the left of it or above. With a menu at (-20,
  // 50), the picture starts at (-20, 0), so the window is drawn at (20, 0) and the menu at (0,
  // 50).
  const QRect all = main.rect().united(menu);
  // In the screen's pixels, so that at 200 % the picture keeps every pixel of both grabs.
  const qreal ratio = main.devicePixelRatioF();
  // At a ratio of 2, an area of 400 by 300 gets 800 by 600 pixels. Setting the same ratio on the
  // pixmap lets the painter below go on using window coordinates.
  QPixmap picture(all.size() * ratio);
  picture.setDevicePixelRatio(ratio);
  // A new pixmap has undefined content, and the corners that neither window nor menu covers would
  // show it.
  picture.fill(Qt::white);
  {
    // The inner block ends the painter before the picture is saved; a pixmap should not be used
    // elsewhere while it is being painted on.
    QPainter painter(&picture);
    painter.drawPixmap(-all.topLeft(), main.grab());
    painter.drawPixmap(menu.topLeft() - all.topLeft(), Find<QMenu>(main, "mFile")->grab());
  }
  Find<QMenu>(main, "mFile")->hide();
  stage.Save(picture, QStringLiteral("main-file-menu"));
}

// Exits with 2 for a missing folder argument, with 1 when the folder cannot be created, a scene
// failed or no picture was saved, and with 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [scene...]\n", argv[0]);
    return 2;
  }
  // Qt takes the options it knows, such as -platform, out of argc and argv here, so the folder and
  // the scene names are read only afterwards.
  QApplication app(argc, argv);
  corvane::ApplyClassicLook(app);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "screenshot_tour: cannot create %s\n", argv[1]);
    return 1;
  }
  QStringList wanted;
  for (int i = 2; i < argc; ++i) wanted << QString::fromLocal8Bit(argv[i]);

  int saved = 0;
  int failed = 0;
  for (const auto& entry : corvane::screens::Scenes()) {
    // Without names every scene runs. A name that matches no scene is passed over, and it shows up
    // only if no picture at all was saved.
    if (!wanted.isEmpty() && !wanted.contains(QString::fromLatin1(entry.name))) continue;
    // A new stage for each scene keeps store changes, open layouts and scripted answers from
    // leaking into the next one.
    Stage stage(folder);
    entry.scene(stage);
    saved += stage.saved;
    failed += stage.failed;
  }
  if (saved == 0) std::fprintf(stderr, "screenshot_tour: no picture was saved\n");
  return failed == 0 && saved > 0 ? 0 : 1;
}
