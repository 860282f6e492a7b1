#include "ui/reference_editor.h"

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
#include "ui/reference_list.h"
#include "ui/reference_rules_qt.h"
#include "ui/search_features.h"
#include "ui/twips.h"
#include "ui/window_seams.h"
#include "ui/window_services.h"

namespace corvane {

namespace {

constexpr char kDescriptionPrompt[] = "Please Enter a Description.";

}  // namespace

ReferenceEditor::ReferenceEditor(QWidget& window, QGroupBox& frame, QComboBox& emailType,
                                 ReferenceList& list, SearchFeatures& search,
                                 WindowServices& services, EditorLayout& layout)
    : QObject(&frame),
      window_(window),
      frame_(frame),
      EmailType(&emailType),
      list_(list),
      search_(search),
      services_(services),
      layout_(layout) {}

void ReferenceEditor::CreateControls() {
  Label6 = FrameLabel(frame_, "Label6", "Location of the Referenced Nimbra32 Telephone Book",
                      TwipsRect(180, 1920, 5865, 285));
  BrosweTB = new QPushButton(QStringLiteral("Browse"), &frame_);
  BrosweTB->setObjectName(QStringLiteral("BrosweTB"));
  BrosweTB->setGeometry(TwipsRect(6090, 1830, 975, 285));
  TBPath = new QLineEdit(&frame_);
  TBPath->setObjectName(QStringLiteral("TBPath"));
  TBPath->setGeometry(TwipsRect(180, 2190, 6900, 315));
  Label1 =
      FrameLabel(frame_, "Label1", "Descriptive Reference to the Selected Nimbra32 Telephone Book",
                 TwipsRect(180, 2640, 5865, 285));
  DisplayName = new QLineEdit(&frame_);
  DisplayName->setObjectName(QStringLiteral("DisplayName"));
  DisplayName->setGeometry(TwipsRect(180, 2910, 6900, 315));
  Label4 = FrameLabel(frame_, "Label4", "Display Name As ...", TwipsRect(180, 3390, 1695, 195));
  ABDisplayNameFormat[0] = new QRadioButton(QStringLiteral("Last, First"), &frame_);
  ABDisplayNameFormat[0]->setObjectName(QStringLiteral("ABDisplayNameFormat(0)"));
  ABDisplayNameFormat[0]->setGeometry(TwipsRect(150, 3660, 1005, 225));
  ABDisplayNameFormat[1] = new QRadioButton(QStringLiteral("First, Last"), &frame_);
  ABDisplayNameFormat[1]->setObjectName(QStringLiteral("ABDisplayNameFormat(1)"));
  ABDisplayNameFormat[1]->setGeometry(TwipsRect(1170, 3660, 1035, 225));
  Label3 = FrameLabel(frame_, "Label3",
                      "Telephone Number Field (1-20) Containing Electronic Address ...",
                      TwipsRect(2340, 3480, 2355, 465));
  Label3->setWordWrap(true);
  eMailField = new QLineEdit(&frame_);
  eMailField->setObjectName(QStringLiteral("eMailField"));
  eMailField->setGeometry(TwipsRect(4770, 3510, 435, 315));
  CancelNew = new QPushButton(QStringLiteral("Cancel"), &frame_);
  CancelNew->setObjectName(QStringLiteral("CancelNew"));
  CancelNew->setGeometry(TwipsRect(5340, 3555, 820, 285));
  ApplyNewData = new QPushButton(QStringLiteral("Apply"), &frame_);
  ApplyNewData->setObjectName(QStringLiteral("ApplyNewData"));
  ApplyNewData->setGeometry(TwipsRect(6240, 3555, 820, 285));
}

void ReferenceEditor::Connect() {
  connect(&list_, &ReferenceList::entryChosen, this, [this] { LoadSelectedReference(); });
  connect(BrosweTB, &QPushButton::clicked, this, [this] { BrowseForPhonebook(); });
  connect(CancelNew, &QPushButton::clicked, this, [this] { layout_.CollapseLayout(); });
  connect(ApplyNewData, &QPushButton::clicked, this, [this] { ApplyReference(); });
}

std::vector<QWidget*> ReferenceEditor::TabOrder() const {
  return {BrosweTB,
          TBPath,
          CancelNew,
          eMailField,
          ABDisplayNameFormat[0],
          ABDisplayNameFormat[1],
          DisplayName,
          ApplyNewData};
}

void ReferenceEditor::LoadSelectedReference() {
  const int selected = list_.selectedRow();
  const int row = selected < 0 ? list_.currentRow() : selected;
  if (row < 0) return;
  AppState& state = services_.state;

  // The selection of the stored field below must not run the field choice.
  search_.BeginReferenceLoad();
  list_.SetSelectedKey(FromQt(list_.text(row)));
  const ReferenceSettings stored = services_.references.ReadReference(list_.SelectedKey());
  // CurrentReference takes what the look-ups and Apply go on; the search values are shown.
  ReferenceSettings& current = state.CurrentReference;
  current.DisplayName = stored.DisplayName;
  current.EmailType = stored.EmailType;
  current.EmailField = stored.EmailField;
  current.Path = stored.Path;
  current.DisplayNameFormat = stored.DisplayNameFormat;

  search_.ShowStored(stored);
  DisplayName->setText(ToQt(list_.SelectedKey()));
  TBPath->setText(ToQt(current.Path));
  ShowComboText(EmailType, ToQt(current.EmailType));
  eMailField->setText(ToQt(ShownEmailField(current.EmailField)));
  ABDisplayNameFormat[ShowsLastNameFirst(current.DisplayNameFormat) ? 0 : 1]->setChecked(true);

  // A read that failed (another program keeps the store locked) gave empty values, which
  // must not pass for the reference's own.
  if (const std::string problem = services_.references.Store().Problem(); !problem.empty()) {
    ShowMessage(window_, services_,
                QStringLiteral("The reference '") + ToQt(list_.SelectedKey()) +
                    QStringLiteral("' could not be read: ") + ToQt(problem),
                MessageIcon::Critical);
  }
}

void ReferenceEditor::NewReferenceInPanel() {
  std::optional<QString> chosen;
  {
    const FocusReturn focusBack(window_);
    chosen = services_.fileDialogs.Ask(&window_, PhonebookFileRequest(services_.references, false));
  }
  if (!chosen) {
    list_.SelectListEntry(0);
    return;
  }
  if (!layout_.EditExpanded()) layout_.ExpandForEdit();

  DisplayName->clear();
  TBPath->setText(*chosen);
  ShowComboText(EmailType, QString());
  eMailField->clear();
  ABDisplayNameFormat[0]->setChecked(true);
  search_.ClearForNewReference();

  // No other reference may be loaded over the typed one until Apply or Cancel.
  list_.setEnabled(false);
  DisplayName->setFocus();
  DisplayName->setText(QString::fromLatin1(kDescriptionPrompt));
  DisplayName->selectAll();
}

void ReferenceEditor::BrowseForPhonebook() {
  std::optional<QString> chosen;
  {
    const FocusReturn focusBack(window_);
    chosen = services_.fileDialogs.Ask(&window_, PhonebookFileRequest(services_.references, true));
  }
  if (chosen) TBPath->setText(*chosen);
}

void ReferenceEditor::RefuseEntry(const EntryProblem& problem) {
  ShowMessage(window_, services_, ToQt(problem.message), MessageIcon::Critical);
  switch (problem.field) {
    case EntryField::DisplayName:
      DisplayName->setFocus();
      break;
    case EntryField::Path:
      TBPath->setFocus();
      break;
    case EntryField::SearchField:
      // The Tab moves on to Logic, the field that is missing, once this handler returns.
      search_.FocusSearchField();
      services_.keys.QueueTab(&window_);
      break;
    case EntryField::SearchValueTwo:
      search_.FocusSearchValueTwo();
      break;
    case EntryField::EmailField:
      eMailField->setFocus();
      break;
  }
}

void ReferenceEditor::ApplyReference() {
  AppState& state = services_.state;
  EditorEntries entries;
  entries.name = FromQt(DisplayName->text());
  entries.path = FromQt(TBPath->text());
  entries.emailField = FromQt(eMailField->text());
  entries.firstLast = ABDisplayNameFormat[1]->isChecked();
  entries.searchField = FromQt(search_.SearchFieldText());
  entries.logic = FromQt(search_.LogicText());
  entries.searchValueTwo = FromQt(search_.SearchValueTwoText());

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
  const int existingRow = list_.Names().FindListed(DisplayName->text());
  if (existingRow >= 0) {
    if (ShowMessage(window_, services_, QString::fromLatin1(kAlreadyUsedQuestion),
                    MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
      DisplayName->setFocus();
      return;
    }
    // The entry's own spelling names the section the list shows and keeps DisplayName equal
    // to it, whatever case the store folds.
    values.DisplayName = FromQt(list_.text(existingRow));
    state.CurrentReference.DisplayName = values.DisplayName;
  }
  const bool newReference = existingRow < 0;

  values.SearchField = search_.StoredSearchFieldText();
  values.SearchValue = FromQt(search_.SearchValueToStore());
  values.SearchLogic = LogicCodeFor(FromQt(search_.LogicText()));
  values.SearchValueTwo = FromQt(search_.SearchValueTwoText());
  values.OmitBlankAddresses = search_.OmitsBlankAddresses() ? "Y" : "N";

  try {
    services_.references.WriteEditorReference(values);
  } catch (const StoreError& error) {
    // Nothing is listed that the store does not hold, and the layout stays so that the
    // typed values are still there to apply again.
    ShowMessage(window_, services_,
                QStringLiteral("The reference could not be saved: ") + ToQt(error.what()),
                MessageIcon::Critical);
    return;
  }

  int newRow = -1;
  if (newReference) {
    list_.Names().Append(ToQt(values.DisplayName));
    newRow = list_.count() - 1;
    list_.SelectListEntry(newRow);
  }
  layout_.CollapseLayout();
  if (newReference) list_.SelectListEntry(newRow);
  layout_.CollapseGeometry();
}

void ReferenceEditor::MirrorPath(const QString& path) { TBPath->setText(path); }

void ReferenceEditor::MirrorDescription(const QString& description) {
  DisplayName->setText(description);
}

double ReferenceEditor::CancelTopTwips() const { return TopTwips(CancelNew); }
double ReferenceEditor::ApplyTopTwips() const { return TopTwips(ApplyNewData); }

void ReferenceEditor::PlaceButtons(double cancelTop, double applyTop) {
  SetTopTwips(CancelNew, cancelTop);
  SetTopTwips(ApplyNewData, applyTop);
}

}  // namespace corvane
