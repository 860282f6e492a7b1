#include "ui/search_features.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <functional>
#include <optional>
#include <utility>

#include "criteria/search_criteria.h"
#include "phonebook/category_names.h"
#include "phonebook/overlay_walk.h"
#include "platform/qt/text_codec.h"
#include "store/reference_store.h"
#include "ui/accessible_names.h"
#include "ui/categories_window.h"
#include "ui/editor_combo.h"
#include "ui/focus_chain.h"
#include "ui/twips.h"
#include "ui/window_seams.h"
#include "ui/window_services.h"

namespace corvane {

namespace {

constexpr char kChoosePrompt[] = "Choose -->";
constexpr char kBetween[] = "Between";

// SearchField and Logic change only through their lists or when the program sets them:
// anything that would type into their text part is dropped. Keys that type nothing (arrows,
// Tab, Delete, F4) keep working. The combo box, not its line edit, has the focus and hands
// keys on to the line edit directly, so this watches the combo box; the mouse goes to the
// line edit itself, whose middle button pastes the X selection, so it watches that too.
class TypedCharacterFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) return true;
        break;
      default:
        break;
    }
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Paste)) return true;
      if (key->text().isEmpty()) return false;
      switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
          return false;
        default:
          break;
      }
      if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
          key->matches(QKeySequence::SelectAll)) {
        return false;
      }
      return true;
    }
    if (event->type() == QEvent::InputMethod) {
      auto* input = static_cast<QInputMethodEvent*>(event);
      if (!input->commitString().isEmpty()) {
        input->accept();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// With a screen reader listening, Qt's accessibility bridge holds each key back until the
// reader has seen it and then delivers it again. The Return that chose an entry of an open
// list thus reaches the list a second time, after the list has closed, and would choose the
// entry once more: "Category" would open a second Categories window once the first closed.
// A closed list takes no keys.
class ClosedListKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (const auto* list = qobject_cast<QWidget*>(watched); list && !list->isVisible()) {
          return true;
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

// A combo box whose list takes no keys while closed. Its list is made when it first opens
// (mouse, F4, Alt+Down and the accessible press all come through showPopup), not with the
// combo box: until then no key can have reached it, and the start builds no list that the
// user may never open.
class ClosedListComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

  // Makes the combo box editable as setEditable(true) does, with a line edit that completes
  // nothing: setEditable would make it a completer over the list for the caller to drop at
  // once. A line edit that already has a completer gets none, so `passing`, held only here,
  // stands in. The list itself is left to be made when something first needs it, as the
  // container made then is set up for an editable combo box all the same. A style that draws
  // the list as a menu sets up the list here, so setEditable does all of it there.
  void MakeEditable(QCompleter* passing) {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this)) {
      setEditable(true);
      setCompleter(nullptr);
      return;
    }
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    edit->setCompleter(passing);
    setLineEdit(edit);
    edit->setCompleter(nullptr);
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
  }

  void showPopup() override {
    if (!closedListKeys_) {
      // view() makes the list and its own key handling first; the filter installed after it
      // is asked first.
      closedListKeys_ = new ClosedListKeys(this);
      view()->installEventFilter(closedListKeys_);
    }
    QComboBox::showPopup();
  }

 private:
  ClosedListKeys* closedListKeys_ = nullptr;
};

// SearchField tells when its list is opened: from then on a choice is the user's own and
// runs the field choice.
class FieldComboBox : public ClosedListComboBox {
 public:
  FieldComboBox(QWidget* parent, std::function<void()> opening)
      : ClosedListComboBox(parent), opening_(std::move(opening)) {}
  void showPopup() override {
    opening_();
    ClosedListComboBox::showPopup();
  }

 private:
  std::function<void()> opening_;
};

void KeepTextToList(QComboBox* combo) {
  combo->setInsertPolicy(QComboBox::NoInsert);
  auto* filter = new TypedCharacterFilter(combo);
  combo->installEventFilter(filter);
  combo->lineEdit()->installEventFilter(filter);
  // Paste from the context menu or a drop would type just the same.
  combo->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
  combo->lineEdit()->setAcceptDrops(false);
}

}  // namespace

QLabel* FrameLabel(QGroupBox& frame, const char* name, const char* caption, QRect place) {
  auto* control = new QLabel(QString::fromLatin1(caption), &frame);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(place);
  // Cut at the bottom, never at the top.
  control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return control;
}

SearchFeatures::SearchFeatures(QWidget& window, QGroupBox& frame, WindowServices& services)
    : QObject(&frame), window_(window), frame_(frame), services_(services) {}

void SearchFeatures::CreateControls() {
  Label10 = FrameLabel(frame_, "Label10",
                       "---  Search Features for Filtering Telephone Book Entries  ---",
                       TwipsRect(1380, 4140, 4335, 285));
  Label7 = FrameLabel(frame_, "Label7", "Search Field", TwipsRect(180, 4470, 1155, 225));
  Label9 = FrameLabel(frame_, "Label9", "Search Logic", TwipsRect(2460, 4470, 1155, 225));
  Label8 = FrameLabel(frame_, "Label8", "Search Value", TwipsRect(4140, 4470, 2925, 225));
  // None of these combo boxes completes what is typed (see MakeEditable).
  QCompleter passing;
  passing.setCompletionMode(QCompleter::InlineCompletion);
  auto* field = new FieldComboBox(&frame_, [this] { SuppressFieldClick = false; });
  SearchField = field;
  SearchField->setObjectName(QStringLiteral("SearchField"));
  field->MakeEditable(&passing);
  SearchField->setGeometry(TwipsRect(180, 4680, 2025, 315));
  KeepTextToList(SearchField);
  auto* logic = new ClosedListComboBox(&frame_);
  Logic = logic;
  Logic->setObjectName(QStringLiteral("Logic"));
  logic->MakeEditable(&passing);
  Logic->setGeometry(TwipsRect(2460, 4665, 1395, 315));
  KeepTextToList(Logic);
  SearchValue = new QLineEdit(&frame_);
  SearchValue->setObjectName(QStringLiteral("SearchValue"));
  SearchValue->setGeometry(TwipsRect(4140, 4665, 2925, 315));
  SearchValueTwo = new QLineEdit(&frame_);
  SearchValueTwo->setObjectName(QStringLiteral("SearchValueTwo"));
  SearchValueTwo->setGeometry(TwipsRect(4140, 5040, 2925, 315));
  SearchValueTwo->hide();
  auto* overlay = new ClosedListComboBox(&frame_);
  OverlayList = overlay;
  OverlayList->setObjectName(QStringLiteral("OverlayList"));
  // A typed value stays as typed; completing it from the list would pick a value unasked.
  overlay->MakeEditable(&passing);
  OverlayList->setInsertPolicy(QComboBox::NoInsert);
  OverlayList->setGeometry(TwipsRect(4620, 4665, 2925, 315));
  OverlayList->hide();
  OmitChecked =
      new QCheckBox(QStringLiteral("Omit Entries where the Electronic Address is blank."), &frame_);
  OmitChecked->setObjectName(QStringLiteral("OmitChecked"));
  OmitChecked->setGeometry(TwipsRect(180, 5580, 4065, 225));
}

void SearchFeatures::Connect() {
  // activated, not currentIndexChanged: the user's choices only, never the load's own
  // selection of the stored entry.
  connect(SearchField, &QComboBox::activated, this, [this] { FieldChoice(); });
  connect(Logic, &QComboBox::activated, this, [this] { LogicChoice(); });
  connect(OverlayList, &QComboBox::activated, this, [this] { OverlayChoice(); });
  connect(OverlayList->lineEdit(), &QLineEdit::textEdited, this,
          [this] { overlayTextChosen_ = true; });
}

std::vector<QWidget*> SearchFeatures::TabOrder() const {
  return {SearchValue, SearchField, Logic, OmitChecked, SearchValueTwo, OverlayList};
}

void SearchFeatures::Load() {
  LoadSearchFields();
  SearchField->setCurrentIndex(-1);
  SearchField->setEditText(QString());
  LogicNormal();
  Logic->setCurrentIndex(-1);
  Logic->setEditText(QString());
  SearchValue->clear();
}

void SearchFeatures::LoadSearchFields() {
  SearchField->clear();
  for (const SearchFieldEntry& entry : SearchFieldTable()) {
    SearchField->addItem(ToQt(entry.text), entry.fieldNumber);
  }
}

void SearchFeatures::LogicNormal() {
  Logic->clear();
  for (const std::string& text : ComparisonList()) Logic->addItem(ToQt(text));
}

void SearchFeatures::LogicMatches() {
  Logic->clear();
  for (const std::string& text : MatchList()) Logic->addItem(ToQt(text));
}

void SearchFeatures::FieldChoice() {
  AppState& state = services_.state;
  if (SuppressFieldClick) return;

  OverlayList->hide();
  SearchValue->show();
  SearchValueTwo->hide();
  SearchValue->clear();
  SearchValueTwo->clear();

  const QString field = SearchField->currentText();
  if (field == QString::fromLatin1(kCategoryFieldText)) {
    // The names of the reference loaded last, not of a path typed but not yet applied.
    const std::array<std::string, kCategoryNameCount> names =
        ReadCategoryNames(state.CurrentReference.Path);
    Categories window(window_, state);
    connect(&window, &Categories::matchLogicChosen, this,
            [this](const QString& text) { ShowMatchLogic(text); });
    window.NameCategories(names);
    LogicMatches();
    Logic->setCurrentIndex(-1);
    Logic->setEditText(QString());
    SearchValue->clear();
    {
      const FocusReturn focusBack(window_);
      TakeKeyboardBack(window);
      RunModal(services_, window);
    }
    SearchValue->setText(ToQt(state.CategoryFlags));
    return;
  }

  if (field == QString::fromLatin1(kOverlayFieldText)) {
    auto coverValuePlace = [this] {
      OverlayList->move(SearchValue->x(), OverlayList->y());
      SearchValue->hide();
      OverlayList->show();
    };
    Logic->clear();
    Logic->addItem(QStringLiteral("="));
    coverValuePlace();
    OverlayList->clear();
    // The walk reports nothing: a missing library or phonebook gives no values.
    for (const std::string& value :
         WalkOverlayValues(services_.isam, state.CurrentReference.Path, services_.isamAccessText)) {
      OverlayList->addItem(PhonebookToQt(value));
    }
    ShowComboText(Logic, QStringLiteral("="));
    overlayTextChosen_ = true;
    OverlayList->setCurrentIndex(-1);
    if (OverlayList->count() > 0) {
      OverlayList->setEditText(QString::fromLatin1(kOverlayPrompt));
      OverlayList->setFocus();
      OverlayList->lineEdit()->selectAll();
    } else {
      OverlayList->setEditText(QString());
      OverlayList->setFocus();
    }
    coverValuePlace();
    return;
  }

  LogicNormal();
  ShowComboText(Logic, QString::fromLatin1(kChoosePrompt));
  // Acts once this handler has returned, moving the focus on from SearchField to Logic.
  services_.keys.QueueTab(&window_);
}

void SearchFeatures::LogicChoice() {
  if (!SearchValue->isHidden()) SearchValue->setFocus();
  if (Logic->currentText() == QString::fromLatin1(kBetween)) {
    SearchValueTwo->show();
    Label8->setText(QStringLiteral("Lower Value ... Upper Value"));
  } else {
    SearchValueTwo->hide();
    Label8->setText(QStringLiteral("Search Value"));
  }
  NameSearchValues(window_);
}

void SearchFeatures::OverlayChoice() {
  SearchValue->setText(OverlayList->currentText());
  OverlayList->hide();
  SearchValue->show();
}

void SearchFeatures::ShowMatchLogic(const QString& text) { ShowComboText(Logic, text); }

void SearchFeatures::BeginReferenceLoad() {
  SuppressFieldClick = true;
  overlayTextChosen_ = false;
}

void SearchFeatures::ShowStored(const ReferenceSettings& stored) {
  // A stored number that names no field shows as no field at all.
  int fieldRow = -1;
  if (const std::optional<std::size_t> entryIndex = FindSearchField(stored.SearchField)) {
    const SearchFieldEntry& field = SearchFieldTable()[*entryIndex];
    fieldRow = SearchField->findData(field.fieldNumber);
    if (fieldRow < 0) {
      fieldRow = SearchField->findText(ToQt(field.text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
  }
  SearchField->setCurrentIndex(fieldRow);
  if (fieldRow < 0) SearchField->setEditText(QString());

  SearchValue->setText(ToQt(stored.SearchValue));

  SearchValueTwo->hide();
  if (const std::optional<LogicDisplay> display = LogicDisplayFor(stored.SearchLogic)) {
    if (display->matchList) {
      LogicMatches();
    } else {
      LogicNormal();
    }
    ShowComboText(Logic, ToQt(display->displayText));
    if (LogicUsesUpperValue(stored.SearchLogic)) {
      SearchValueTwo->show();
      SearchValueTwo->setText(ToQt(stored.SearchValueTwo));
    }
  } else {
    ShowComboText(Logic, ToQt(stored.SearchLogic));
  }

  OmitChecked->setChecked(stored.OmitBlankAddresses == "Y");
}

void SearchFeatures::ClearForNewReference() {
  SearchField->setCurrentIndex(-1);
  SearchField->setEditText(QString());
  SearchValue->clear();
  Logic->setCurrentIndex(-1);
  Logic->setEditText(QString());
}

QString SearchFeatures::SearchFieldText() const { return SearchField->currentText(); }
QString SearchFeatures::LogicText() const { return Logic->currentText(); }
QString SearchFeatures::SearchValueTwoText() const { return SearchValueTwo->text(); }
bool SearchFeatures::OmitsBlankAddresses() const { return OmitChecked->isChecked(); }

std::string SearchFeatures::StoredSearchFieldText() const {
  const QString shown = SearchField->currentText();
  if (shown.isEmpty()) return {};
  // The entry whose text is shown; a text typed over an entry names none of them, and the
  // reference is then stored without a filter field rather than with a field not shown.
  const int row = SearchField->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (row < 0) return {};
  bool numbered = false;
  const int number = SearchField->itemData(row).toInt(&numbered);
  if (numbered) return StoredSearchField(number);
  const std::string text = FromQt(shown);
  for (const SearchFieldEntry& entry : SearchFieldTable()) {
    if (entry.text == text) return StoredSearchField(entry.fieldNumber);
  }
  return {};
}

QString SearchFeatures::SearchValueToStore() const {
  // A loaded "Overlay" reference shows its value in SearchValue while OverlayList may still
  // show an older text; only a value picked or typed since the load replaces it.
  if (overlayTextChosen_ && !OverlayList->isHidden() &&
      SearchField->currentText() == QString::fromLatin1(kOverlayFieldText)) {
    const QString overlay = OverlayList->currentText();
    if (!overlay.isEmpty() && overlay != QString::fromLatin1(kOverlayPrompt)) return overlay;
  }
  return SearchValue->text();
}

void SearchFeatures::FocusSearchField() { SearchField->setFocus(); }
void SearchFeatures::FocusSearchValueTwo() { SearchValueTwo->setFocus(); }

double SearchFeatures::LogicTopTwips() const { return TopTwips(Logic); }

}  // namespace corvane
