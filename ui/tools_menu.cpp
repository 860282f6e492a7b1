#include "ui/tools_menu.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/text_codec.h"
#include "store/registry_file.h"
#include "ui/main_window.h"
#include "ui/report_dialog.h"

namespace corvane {

namespace {

constexpr char kRegistryFilter[] = "Registry Files (*.reg)|*.reg";

QString Lines(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) text += ToQt(line) + QLatin1Char('\n');
  return text;
}

}  // namespace

ToolsMenu::ToolsMenu(MainWindow& window, QMenuBar& bar) : QObject(&window), window_(window) {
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

void ToolsMenu::TestSelectedReference() {
  auto* list = window_.findChild<QListWidget*>(QStringLiteral("ExistingABList"));
  const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>{};
  if (selected.isEmpty()) {
    window_.Message(QStringLiteral("Please select the reference to test in the list."),
                    MessageIcon::Information);
    return;
  }
  const std::string name = FromQt(selected.first()->text());
  WindowServices& services = window_.Services();
  if (!services.checkReference) {
    window_.Message(QStringLiteral("No test of references is available."),
                    MessageIcon::Information);
    return;
  }
  ReportDialog dialog(ToQt(window_.State().AppTitle) + QStringLiteral(" - Test of ") + ToQt(name),
                      ToQt(services.checkReference(name)), &window_);
  if (services.runModal) {
    services.runModal(dialog);
  } else {
    dialog.exec();
  }
}

void ToolsMenu::ExportReferences() {
  WindowServices& services = window_.Services();
  std::string error;
  std::optional<std::vector<StoredReference>> references =
      CollectReferences(services.references, {}, error);
  if (!references || references->empty()) {
    window_.Message(references ? QStringLiteral("There is no reference to export.") : ToQt(error),
                    MessageIcon::Information);
    return;
  }
  FileDialogRequest request;
  request.cancelIsFailure = true;
  request.filter = QString::fromLatin1(kRegistryFilter);
  request.title = QStringLiteral("Export References");
  request.defaultExtension = QStringLiteral(".reg");
  request.fileName = QStringLiteral("Corvane references.reg");
  request.saveStyle = true;
  std::optional<QString> file;
  try {
    file = services.fileDialogs.Ask(&window_, request);
  } catch (const std::exception&) {
    return;
  }
  if (!file) return;
  if (!WriteWholeFile(FromQt(*file), RegistryFileBytes(*references), error)) {
    window_.Message(QStringLiteral("The references could not be exported. ") + ToQt(error),
                    MessageIcon::Critical);
    return;
  }
  window_.Message(
      QStringLiteral("%1 reference(s) exported to %2.").arg(references->size()).arg(*file),
      MessageIcon::Information);
}

void ToolsMenu::ImportReferences() {
  WindowServices& services = window_.Services();
  FileDialogRequest request;
  request.cancelIsFailure = true;
  request.filter = QString::fromLatin1(kRegistryFilter);
  request.title = QStringLiteral("Import References");
  request.defaultExtension = QStringLiteral(".reg");
  std::optional<QString> file;
  try {
    file = services.fileDialogs.Ask(&window_, request);
  } catch (const std::exception&) {
    return;
  }
  if (!file) return;

  std::string error;
  std::optional<std::string> bytes = ReadWholeFile(FromQt(*file), error);
  std::optional<RegistryFileContents> contents;
  if (bytes) contents = ParseRegistryFile(*bytes, error);
  if (!contents) {
    window_.Message(QStringLiteral("Nothing was imported. ") + ToQt(error), MessageIcon::Critical);
    return;
  }
  const ImportPlan plan = PlanImport(services.references, *contents);
  if (!plan.CanImport()) {
    window_.Message(QStringLiteral("Nothing was imported:\n\n") + Lines(DescribeImport(plan)),
                    MessageIcon::Critical);
    return;
  }
  if (window_.Message(QStringLiteral("Import these references from %1?\n\n").arg(*file) +
                          Lines(DescribeImport(plan)),
                      MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
    return;
  }
  try {
    ApplyImport(services.references, plan);
  } catch (const StoreError& failure) {
    window_.Message(QStringLiteral("Nothing was imported: ") + ToQt(failure.what()),
                    MessageIcon::Critical);
    return;
  }

  // The list shows what the store holds: new references that name a phonebook are appended,
  // as the wizard appends its own; a replaced one that is shown is loaded again.
  const QStringList listed = window_.ListedNames();
  auto* list = window_.findChild<QListWidget*>(QStringLiteral("ExistingABList"));
  const int current = list ? list->currentRow() : -1;
  bool reload = false;
  for (const ImportItem& item : plan.items) {
    const QString name = ToQt(item.name);
    const bool shown = listed.contains(name, Qt::CaseInsensitive);
    if (!shown && PathNamesPhonebook(item.values.Path)) window_.AppendReference(name);
    if (shown && current >= 0 && current < listed.size() &&
        listed[current].compare(name, Qt::CaseInsensitive) == 0) {
      reload = true;
    }
  }
  if (reload && list && list->isEnabled()) window_.SelectListEntry(current);
  window_.Message(QStringLiteral("%1 reference(s) imported.").arg(plan.items.size()),
                  MessageIcon::Information);
}

}  // namespace corvane
