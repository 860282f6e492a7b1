// The reference editor inside Frame2: loading the selected reference, the inline new
// reference, Browse and Apply.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "criteria/search_criteria.h"
#include "maintenance/reference_checks.h"
#include "platform/qt/text_codec.h"
#include "store/reference_rules.h"
#include "store/reference_store.h"
#include "ui/editor_combo.h"
#include "ui/focus_chain.h"
#include "ui/main_window.h"
#include "ui/reference_rules_qt.h"
#include "ui/twips.h"

namespace corvane {

namespace {

constexpr char kDescriptionPrompt[] = "Please Enter a Description.";

}  // namespace

void MainWindow::CreateEditorControls() {
  Label6 = FrameLabel(*Frame2, "Label6", "Location of the Referenced Nimbra32 Telephone Book",
                      TwipsRect(180, 1920, 5865, 285));
  BrosweTB = new QPushButton(QStringLiteral("Browse"), Frame2);
  BrosweTB->setObjectName(QStringLiteral("BrosweTB"));
  BrosweTB->setGeometry(TwipsRect(6090, 1830, 975, 285));
  TBPath = new QLineEdit(Frame2);
  TBPath->setObjectName(QStringLiteral("TBPath"));
  TBPath->setGeometry(TwipsRect(180, 2190, 6900, 315));
  Label1 = FrameLabel(*Frame2, "Label1", "Descriptive Reference to the Selected Nimbra32 Telephone Book",
                      TwipsRect(180, 2640, 5865, 285));
  DisplayName = new QLineEdit(Frame2);
  DisplayName->setObjectName(QStringLiteral("DisplayName"));
  DisplayName->setGeometry(TwipsRect(180, 2910, 6900, 315));
  Label4 = FrameLabel(*Frame2, "Label4", "Display Name As ...", TwipsRect(180, 3390, 1695, 195));
  ABDisplayNameFormat[0] = new QRadioButton(QStringLiteral("Last, First"), Frame2);
  ABDisplayNameFormat[0]->setObjectName(QStringLiteral("ABDisplayNameFormat(0)"));
  ABDisplayNameFormat[0]->setGeometry(TwipsRect(150, 3660, 1005, 225));
  ABDisplayNameFormat[1] = new QRadioButton(QStringLiteral("First, Last"), Frame2);
  ABDisplayNameFormat[1]->setObjectName(QStringLiteral("ABDisplayNameFormat(1)"));
  ABDisplayNameFormat[1]->setGeometry(TwipsRect(1170, 3660, 1035, 225));
  Label3 = FrameLabel(*Frame2, "Label3", "Telephone Number Field (1-20) Containing Electronic Address ...",
                      TwipsRect(2340, 3480, 2355, 465));
  Label3->setWordWrap(true);
  eMailField = new QLineEdit(Frame2);
  eMailField->setObjectName(QStringLiteral("eMailField"));
  eMailField->setGeometry(TwipsRect(4770, 3510, 435, 315));
  CancelNew = new QPushButton(QStringLiteral("Cancel"), Frame2);
  CancelNew->setObjectName(QStringLiteral("CancelNew"));
  CancelNew->setGeometry(TwipsRect(5340, 3555, 820, 285));
  ApplyNewData = new QPushButton(QStringLiteral("Apply"), Frame2);
  ApplyNewData->setObjectName(QStringLiteral("ApplyNewData"));
  ApplyNewData->setGeometry(TwipsRect(6240, 3555, 820, 285));
}

void MainWindow::ConnectEditor() {
  // Every selection the user makes loads the reference; a selection the program makes goes
  // through SelectListEntry, which loads by itself. A list without a selection (emptied, or
  // only a focus frame on an entry) loads nothing.
  connect(ExistingABList, &ReferenceList::itemSelectionChanged, this, [this] {
    if (selectingListEntry_ || ExistingABList->selectedRow() < 0) return;
    LoadSelectedReference();
  });
  connect(BrosweTB, &QPushButton::clicked, this, [this] { BrowseForPhonebook(); });
  connect(CancelNew, &QPushButton::clicked, this, [this] { CollapseLayout(); });
  connect(ApplyNewData, &QPushButton::clicked, this, [this] { ApplyReference(); });
}

void MainWindow::SelectListEntry(int row) {
  if (row < 0 || row >= ExistingABList->count()) return;
  selectingListEntry_ = true;
  ExistingABList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  selectingListEntry_ = false;
  LoadSelectedReference();
}

void MainWindow::LoadSelectedReference() {
  const int selected = ExistingABList->selectedRow();
  const int row = selected < 0 ? ExistingABList->currentRow() : selected;
  if (row < 0) return;
  AppState& state = State();

  // The selection of the stored field below must not run the field choice.
  search_->BeginReferenceLoad();
  state.SelectedKey = FromQt(ExistingABList->text(row));
  const ReferenceSettings stored = services_.references.ReadReference(state.SelectedKey);
  // CurrentReference takes what the look-ups and Apply go on; the search values are shown.
  ReferenceSettings& current = state.CurrentReference;
  current.DisplayName = stored.DisplayName;
  current.EmailType = stored.EmailType;
  current.EmailField = stored.EmailField;
  current.Path = stored.Path;
  current.DisplayNameFormat = stored.DisplayNameFormat;

  search_->ShowStored(stored);
  DisplayName->setText(ToQt(state.SelectedKey));
  TBPath->setText(ToQt(current.Path));
  ShowComboText(EmailType, ToQt(current.EmailType));
  eMailField->setText(ToQt(ShownEmailField(current.EmailField)));
  ABDisplayNameFormat[ShowsLastNameFirst(current.DisplayNameFormat) ? 0 : 1]->setChecked(true);

  // A read that failed (another program keeps the store locked) gave empty values, which
  // must not pass for the reference's own.
  if (const std::string problem = services_.references.Store().Problem(); !problem.empty()) {
    Message(QStringLiteral("The reference '") + ToQt(state.SelectedKey) +
                QStringLiteral("' could not be read: ") + ToQt(problem),
            MessageIcon::Critical);
  }
}

void MainWindow::NewReferenceInPanel() {
  std::optional<QString> chosen;
  {
    const FocusReturn focusBack(*this);
    chosen = services_.fileDialogs.Ask(this, PhonebookFileRequest(services_.references, false));
  }
  if (!chosen) {
    SelectListEntry(0);
    return;
  }
  if (!State().EditExpanded) ExpandForEdit();

  DisplayName->clear();
  TBPath->setText(*chosen);
  ShowComboText(EmailType, QString());
  eMailField->clear();
  ABDisplayNameFormat[0]->setChecked(true);
  search_->ClearForNewReference();

  // No other reference may be loaded over the typed one until Apply or Cancel.
  ExistingABList->setEnabled(false);
  DisplayName->setFocus();
  DisplayName->setText(QString::fromLatin1(kDescriptionPrompt));
  DisplayName->selectAll();
}

void MainWindow::BrowseForPhonebook() {
  std::optional<QString> chosen;
  {
    const FocusReturn focusBack(*this);
    chosen = services_.fileDialogs.Ask(this, PhonebookFileRequest(services_.references, true));
  }
  if (chosen) TBPath->setText(*chosen);
}

void MainWindow::RefuseEntry(const EntryProblem& problem) {
  Message(ToQt(problem.message), MessageIcon::Critical);
  switch (problem.field) {
    case EntryField::DisplayName:
      DisplayName->setFocus();
      break;
    case EntryField::Path:
      TBPath->setFocus();
      break;
    case EntryField::SearchField:
      // The Tab moves on to Logic, the field that is missing, once this handler returns.
      search_->FocusSearchField();
      services_.keys.QueueTab(this);
      break;
    case EntryField::SearchValueTwo:
      search_->FocusSearchValueTwo();
      break;
    case EntryField::EmailField:
      eMailField->setFocus();
      break;
  }
}

void MainWindow::ApplyReference() {
  AppState& state = State();
  EditorEntries entries;
  entries.name = FromQt(DisplayName->text());
  entries.path = FromQt(TBPath->text());
  entries.emailField = FromQt(eMailField->text());
  entries.firstLast = ABDisplayNameFormat[1]->isChecked();
  entries.searchField = FromQt(search_->SearchFieldText());
  entries.logic = FromQt(search_->LogicText());
  entries.searchValueTwo = FromQt(search_->SearchValueTwoText());

  state.CurrentReference.DisplayName = entries.name;
  // The checks run in their order and the first failing one stops Apply; all but the
  // telephone field's come before EmailType is taken.
  const std::optional<EntryProblem> problem = FirstEntryProblem(entries);
  if (problem && problem->field != EntryField::EmailField) {
    RefuseEntry(*problem);
    return;
  }
  ReferenceSettings values;
  values.DisplayName = entries.name;
  values.Path = entries.path;
  values.EmailType = kEmailTypeSmtp;
  state.CurrentReference.EmailType = values.EmailType;
  if (problem) {
    RefuseEntry(*problem);
    return;
  }
  values.EmailField = StoredEmailField(entries.emailField);
  state.CurrentReference.EmailField = values.EmailField;

  values.DisplayNameFormat = DisplayNameFormatCode(entries.firstLast);
  state.CurrentReference.DisplayNameFormat = values.DisplayNameFormat;

  // Found by the list itself: a copy of every name first would cost a long list more than
  // the search.
  const int existingRow = ExistingABList->Names().FindListed(DisplayName->text());
  if (existingRow >= 0) {
    if (Message(QString::fromLatin1(kAlreadyUsedQuestion), MessageIcon::Question,
                MessageButtons::YesNo) != MessageAnswer::Yes) {
      DisplayName->setFocus();
      return;
    }
    // The entry's own spelling names the section the list shows and keeps DisplayName equal
    // to it, whatever case the store folds.
    values.DisplayName = FromQt(ExistingABList->text(existingRow));
    state.CurrentReference.DisplayName = values.DisplayName;
  }
  const bool newReference = existingRow < 0;

  values.SearchField = search_->StoredSearchFieldText();
  values.SearchValue = FromQt(search_->SearchValueToStore());
  values.SearchLogic = LogicCodeFor(FromQt(search_->LogicText()));
  values.SearchValueTwo = FromQt(search_->SearchValueTwoText());
  values.OmitBlankAddresses = search_->OmitsBlankAddresses() ? "Y" : "N";

  try {
    services_.references.WriteEditorReference(values);
  } catch (const StoreError& error) {
    // Nothing is listed that the store does not hold, and the layout stays so that the
    // typed values are still there to apply again.
    Message(QStringLiteral("The reference could not be saved: ") + ToQt(error.what()),
            MessageIcon::Critical);
    return;
  }

  int newRow = -1;
  if (newReference) {
    ExistingABList->Names().Append(ToQt(values.DisplayName));
    newRow = ExistingABList->count() - 1;
    SelectListEntry(newRow);
  }
  CollapseLayout();
  if (newReference) SelectListEntry(newRow);
  CollapseGeometry();
}

}  // namespace corvane
