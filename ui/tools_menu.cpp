#include "ui/tools_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <memory>
#include <new>
#include <unordered_set>

#include "maintenance/registry_file.h"
#include "platform/qt/text_codec.h"
#include "ui/app_state.h"
#include "ui/focus_chain.h"
#include "ui/reference_rules_qt.h"
#include "ui/report_dialog.h"
#include "ui/window_seams.h"
#include "ui/window_services.h"

namespace corvane {

namespace {

constexpr char kRegistryFilter[] = "Registry Files (*.reg)|*.reg";

// Imports of this many references or more show their progress (after half a second).
constexpr std::size_t kImportProgressFrom = 1000;

// "1 reference", "2 references".
QString References(std::size_t count) {
  // Only exactly 1 takes the singular, so 0 gives "0 references".
  return QString::number(count) +
         (count == 1 ? QStringLiteral(" reference") : QStringLiteral(" references"));
}

// Each line ends in a newline, the last one too; no lines give an empty text.
QString Lines(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) text += ToQt(line) + QLatin1Char('\n');
  return text;
}

// What went wrong, for the user, when a step failed in a way it has no message of its own for.
QString Reason(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) {
    return QStringLiteral("There is not enough memory for it.");
  }
  return ToQt(error.what());
}

}  // namespace

ToolsMenu::ToolsMenu(QWidget& window, WindowServices& services, ListedReferences& list,
                     QMenuBar& bar)
    : QObject(&bar), window_(window), services_(services), list_(list) {
  mTools = bar.addMenu(QStringLiteral("&Tools"));
  mTools->setObjectName(QStringLiteral("mTools"));
  auto item = [this](const char* name, const char* caption) {
    QAction* action = mTools->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  connect(item("mToolsTest", "&Test Selected Reference..."), &QAction::triggered, this,
          &ToolsMenu::TestSelectedReference);
  mTools->addSeparator()->setObjectName(QStringLiteral("hold10"));
  connect(item("mToolsExport", "&Export References..."), &QAction::triggered, this,
          &ToolsMenu::ExportReferences);
  connect(item("mToolsImport", "&Import References..."), &QAction::triggered, this,
          &ToolsMenu::ImportReferences);
}

MessageAnswer ToolsMenu::Tell(const QString& text, MessageIcon icon, MessageButtons buttons) {
  return ShowMessage(window_, services_, text, icon, buttons);
}

void ToolsMenu::TestSelectedReference() {
  const int row = list_.SelectedListRow();
  const QStringList listed = list_.ListedNames();
  if (row < 0 || row >= listed.size()) {
    Tell(QStringLiteral("Please select the reference to test in the list."),
         MessageIcon::Information);
    return;
  }
  const std::string name = FromQt(listed[row]);
  WindowServices& services = services_;
  if (!services.checker) {
    Tell(QStringLiteral("No test of references is available."), MessageIcon::Information);
    return;
  }
  const FocusReturn focusBack(window_);
  ReportDialog dialog(ToQt(services_.state.AppTitle) + QStringLiteral(" - Test of ") + ToQt(name),
                      ToQt(services.checker->CheckReference(name)), &window_);
  RunModal(services_, dialog);
}

// Neither command may end the program: whatever fails is said, and the window goes on.
void ToolsMenu::ExportReferences() {
  try {
    ExportNow();
  } catch (const std::exception& error) {
    Tell(QStringLiteral("Nothing was exported: ") + Reason(error), MessageIcon::Critical);
  }
}

void ToolsMenu::ImportReferences() {
  try {
    ImportNow();
  } catch (const std::exception& error) {
    Tell(QStringLiteral("Nothing was imported: ") + Reason(error), MessageIcon::Critical);
  }
}

void ToolsMenu::ExportNow() {
  WindowServices& services = services_;
  // Whether there is anything to export, before a file is asked for: the walk stops at the
  // first listed reference.
  struct Found {};
  bool any = false;
  try {
    VisitCollectedReferences(services.references, {}, [&](const StoredReference&) {
      any = true;
      throw Found{};
    });
  } catch (const Found&) {
  } catch (const StoreError& error) {
    Tell(QStringLiteral("Nothing was exported: ") + ToQt(error.what()), MessageIcon::Critical);
    return;
  }
  if (!any) {
    Tell(QStringLiteral("There is no reference to export."), MessageIcon::Information);
    return;
  }
  const FocusReturn focusBack(window_);
  FileDialogRequest request;
  request.cancelIsFailure = true;
  request.filter = QString::fromLatin1(kRegistryFilter);
  request.title = QStringLiteral("Export References");
  request.defaultExtension = QStringLiteral(".reg");
  request.fileName = QStringLiteral("Corvane references.reg");
  request.saveStyle = true;
  const std::optional<QString> file = services.fileDialogs.Ask(&window_, request);
  if (!file) return;
  // The references go from the store into the file one at a time; the file takes the place of
  // an older one only once all of them are written.
  std::size_t count = 0;
  try {
    WriteWholeFileWith(FromQt(*file), [&](const std::function<bool(std::string_view)>& write) {
      RegistryFileWriter writer([&](std::string_view part) { write(part); }, true);
      VisitCollectedReferences(services.references, {},
                               [&](const StoredReference& reference) { writer.Add(reference); });
      writer.Flush();
      count = writer.Count();
    });
  } catch (const FileError& error) {
    Tell(QStringLiteral("The references could not be exported. ") + ToQt(error.what()),
         MessageIcon::Critical);
    return;
  } catch (const StoreError& error) {
    Tell(QStringLiteral("Nothing was exported: ") + ToQt(error.what()), MessageIcon::Critical);
    return;
  }
  Tell(References(count) + QStringLiteral(" exported to %1.").arg(*file), MessageIcon::Information);
}

void ToolsMenu::ImportNow() {
  WindowServices& services = services_;
  const FocusReturn focusBack(window_);
  FileDialogRequest request;
  request.cancelIsFailure = true;
  request.filter = QString::fromLatin1(kRegistryFilter);
  request.title = QStringLiteral("Import References");
  request.defaultExtension = QStringLiteral(".reg");
  const std::optional<QString> file = services.fileDialogs.Ask(&window_, request);
  if (!file) return;

  // The file is read in parts, once for the plan and once more for the import.
  ImportPlan plan;
  try {
    plan = PlanImport(services.references, RegistryFileAt(FromQt(*file)));
  } catch (const FileError& error) {
    Tell(QStringLiteral("Nothing was imported. ") + ToQt(error.what()), MessageIcon::Critical);
    return;
  } catch (const StoreError& error) {
    Tell(QStringLiteral("Nothing was imported: ") + ToQt(error.what()), MessageIcon::Critical);
    return;
  }
  // A few lines, whatever the file holds: a box of all 100,000 names would not fit any screen.
  if (!plan.CanImport()) {
    Tell(QStringLiteral("Nothing was imported:\n\n") + Lines(SummarizeImport(plan)),
         MessageIcon::Critical);
    return;
  }
  if (Tell(QStringLiteral("Import these references from %1?\n\n").arg(*file) +
               Lines(SummarizeImport(plan)),
           MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
    return;
  }
  // A long import shows how far it is, with Cancel, which puts back what was written.
  std::unique_ptr<QProgressDialog> progress;
  ImportProgress report;
  if (plan.items.size() >= kImportProgressFrom) {
    progress = std::make_unique<QProgressDialog>(
        QStringLiteral("Importing %1...").arg(References(plan.items.size())),
        QStringLiteral("Cancel"), 0, static_cast<int>(plan.items.size()), &window_);
    progress->setObjectName(QStringLiteral("ImportProgress"));
    progress->setAccessibleName(QStringLiteral("Import progress"));
    progress->setWindowTitle(ToQt(services_.state.AppTitle));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    report = [&progress](std::size_t done, std::size_t) {
      progress->setValue(static_cast<int>(done));
      QCoreApplication::processEvents();
      return !progress->wasCanceled();
    };
  }
  try {
    ApplyImport(services.references, plan, report);
  } catch (const ImportCancelled& cancelled) {
    progress.reset();
    Tell(ToQt(cancelled.what()), MessageIcon::Information);
    return;
  } catch (const StoreError& failure) {
    progress.reset();
    Tell(QStringLiteral("Nothing was imported: ") + ToQt(failure.what()), MessageIcon::Critical);
    return;
  }
  progress.reset();

  // The list shows what the store holds: new references that name a phonebook are appended,
  // as the wizard appends its own; a replaced one that is shown is loaded again. Each name is
  // looked up once among the listed ones, folded as the store folds it.
  const QStringList listed = list_.ListedNames();
  const int current = list_.SelectedListRow();
  auto folded = [](const QString& name) {
    return FoldedStoreName(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()),
                                               static_cast<std::size_t>(name.size())));
  };
  std::unordered_set<std::u16string> shownNames;
  shownNames.reserve(static_cast<std::size_t>(listed.size()));
  for (const QString& name : listed) shownNames.insert(folded(name));
  const std::u16string selected =
      current >= 0 && current < listed.size() ? folded(listed[current]) : std::u16string();
  bool reload = false;
  for (const ImportItem& item : plan.items) {
    const QString name = ToQt(item.name);
    const std::u16string key = folded(name);
    const bool shown = shownNames.count(key) != 0;
    if (!shown && item.listed) {
      list_.AppendReference(name);
      shownNames.insert(key);
    }
    if (shown && !selected.empty() && key == selected) reload = true;
  }
  if (reload && list_.ListTakesSelection()) list_.SelectListEntry(current);
  Tell(References(plan.items.size()) + QStringLiteral(" imported."), MessageIcon::Information);
}

}  // namespace corvane
