// Scenes of the Tools menu: the menu open beside File, and the report of a reference on the
// sample phonebook in its dialog.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "isam/phonebook_builder.h"
#include "maintenance/reference_report.h"
#include "platform/ini_files.h"
#include "screenshot_tour.h"
#include "support/list_entries.h"

using corvane::MainWindow;
using corvane::screens::Find;
using corvane::screens::Stage;

// Opens the menu through the menu bar, as a click on its title would, and pictures it from the
// screen. A grab of the main window alone would leave out the menu.
CORVANE_SCENE(tools_menu) {
  MainWindow& main = stage.Main();
  QMenu* tools = Find<QMenu>(main, QStringLiteral("mTools"));
  // Pops the menu up without blocking, so the scene goes on and can take the picture while the
  // menu is open.
  main.menuBar()->setActiveAction(tools->menuAction());
  stage.Settle();
  // The menu is a window of its own: the picture is the screen around both.
  const QRect area = main.frameGeometry().united(tools->geometry()).adjusted(-4, -4, 4, 4);
  // Window 0 stands for the whole screen, so the picture holds whatever is drawn inside the
  // rectangle, with a margin of 4 on each side. The grab is already a pixmap and goes to the
  // overload that does not settle first; hence the explicit Settle() above.
  stage.Save(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                          area.height()),
             QStringLiteral("tools-menu"));
  tools->hide();
}

// Prepares everything the report reads inside one temporary folder, then triggers the menu action
// and saves the dialog that comes up. An early return counts a failure, so the tour ends with a
// non-zero exit code.
CORVANE_SCENE(tools_report) {
  // A reference on the sample phonebook, a registered service and the provider beside it.
  QTemporaryDir folder;
  const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/tools/sample/";
  const std::string root = folder.path().toStdString();
  std::string error;
  if (!vbis4032::BuildPhonebookFolder(sample + "phonebook.csv", sample + "categories.txt",
                                      root + "/Club", error)) {
    std::fprintf(stderr, "screens_tools: no sample phonebook: %s\n", error.c_str());
    ++stage.failed;
    return;
  }
  // A folder of the scene's own serves as the system folder, so the report does not depend on the
  // machine the tour runs on.
  const std::string system = root + "/system32";
  QDir().mkpath(QString::fromStdString(system));
  QFile service(QString::fromStdString(system + "/mapisvc.inf"));
  service.open(QIODevice::WriteOnly);
  service.write("[Services]\r\nDOVRENIXAB=Address Book(s) By Dovrenix\r\n");
  service.close();

  // Both objects are handed by reference to the report's sources below, so they have to live until
  // the menu action has returned.
  std::unique_ptr<corvane::IsamLibrary> isam = corvane::LoadIsamLibrary();
  std::unique_ptr<corvane::IniFiles> ini = corvane::PortableIniFiles();
  corvane::testing::ScriptedWindowServices& services = stage.Services();
  services.AddReference("Address book of the club", root + "/Club/~phone.isd", "1", "F L");
  // Captures the scene's locals by reference and builds the sources afresh on each call, so it may
  // run only while this scene does.
  services.checkReference = [&](const std::string& name) {
    const corvane::ReportSources sources{
        services.references, *isam, corvane::DescribeIsamLibrary(), "", *ini, system};
    return corvane::ReportText(corvane::CheckReference(sources, name));
  };
  MainWindow& main = stage.Main();
  auto* list = Find<corvane::ReferenceList>(main, QStringLiteral("ExistingABList"));
  const int club = corvane::testing::RowOf(list, QStringLiteral("Address book of the club"));
  if (club < 0) {
    ++stage.failed;
    return;
  }
  main.References().SelectListEntry(club);
  // Must be set before the action is triggered: the dialog is modal, and its picture can only be
  // taken from inside this handler while it is up.
  services.modals.OnModal(
      [&](QDialog& dialog) { stage.Save(dialog, QStringLiteral("tools-report")); });
  Find<QAction>(main, QStringLiteral("mToolsTest"))->trigger();
}
