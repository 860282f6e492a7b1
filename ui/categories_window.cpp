#include "ui/categories_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/text_codec.h"
#include "ui/app_state.h"
#include "ui/center_form.h"
#include "ui/focus_chain.h"
#include "ui/twips.h"

namespace corvane {

namespace {

constexpr double kColumnLefts[] = {180, 2850, 5460};
constexpr std::size_t kBoxesPerColumn = 8;
constexpr double kFirstBoxTop = 390;
constexpr double kBoxStep = 360;

}  // namespace

Categories::Categories(QWidget& owner, AppState& state)
    : QDialog(&owner), owner_(owner), state_(state) {
  setObjectName(QStringLiteral("Categories"));
  // An ordinary sizable window with the three title-bar buttons; no help button.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setModal(true);
  resize(TwipsToPixels(8265), TwipsToPixels(3960));
  CreateControls();
  Load();
}

Categories::~Categories() = default;

void Categories::CreateControls() {
  Frame1 = new QGroupBox(
      QStringLiteral("Phone Book Categories ... Please Select One or More to Control Filtering"),
      this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setGeometry(TwipsRect(30, 30, 8145, 3825));

  for (std::size_t n = 0; n < Category.size(); ++n) {
    auto* box = new QCheckBox(Frame1);
    box->setObjectName(QStringLiteral("Category(%1)").arg(n));
    const double left = kColumnLefts[n / kBoxesPerColumn];
    const double top = kFirstBoxTop + kBoxStep * static_cast<double>(n % kBoxesPerColumn);
    box->setGeometry(TwipsRect(left, top, 2355, 255));
    Category[n] = box;
  }

  ANDLogic = new QRadioButton(QStringLiteral("Every Match Required"), Frame1);
  ANDLogic->setObjectName(QStringLiteral("ANDLogic"));
  ANDLogic->setGeometry(TwipsRect(1980, 3420, 1995, 255));
  ANDLogic->setChecked(true);
  ORLogic = new QRadioButton(QStringLiteral("Single Match Sufficient"), Frame1);
  ORLogic->setObjectName(QStringLiteral("ORLogic"));
  ORLogic->setGeometry(TwipsRect(4320, 3420, 2055, 255));

  ApplyButton = new QPushButton(QStringLiteral("Apply"), Frame1);
  ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
  ApplyButton->setGeometry(TwipsRect(6990, 3420, 1005, 285));
  // Return on a check box must not apply the choice behind the user's back.
  ApplyButton->setAutoDefault(false);
  ApplyButton->setDefault(false);
  connect(ApplyButton, &QPushButton::clicked, this, [this] { CategoryApply(); });

  QWidget* previous = Category[0];
  for (std::size_t n = 1; n < Category.size(); ++n) {
    setTabOrder(previous, Category[n]);
    previous = Category[n];
  }
  setTabOrder(previous, ApplyButton);
  setTabOrder(ApplyButton, ANDLogic);
  setTabOrder(ANDLogic, ORLogic);

  // The border is sizable: a window made smaller than its frame keeps Tab to the boxes that
  // still show.
  std::vector<QWidget*> order(Category.begin(), Category.end());
  order.insert(order.end(), {ApplyButton, ANDLogic, ORLogic});
  new VisibleFocusChain(*this, std::move(order));
}

void Categories::Load() {
  AppState& state = state_;
  setWindowIcon(owner_.windowIcon());
  setWindowTitle(ToQt(state.AppTitle));
  CenterForm(*this);
  state.CategoryFlags = ClearedCategoryFlags();
}

void Categories::NameCategories(const std::array<std::string, kCategoryCount>& names) {
  for (std::size_t n = 0; n < Category.size(); ++n) {
    // A name is data: "Presse & Medien" must not turn its "&" into a shortcut.
    const QString name = PhonebookToQt(names[n]);
    Category[n]->setText(QString(name).replace(u'&', QStringLiteral("&&")));
    // A box whose name could not be read still says which category it stands for.
    Category[n]->setAccessibleName(
        name.trimmed().isEmpty() ? QStringLiteral("Category %1").arg(n + 1) : name);
  }
}

void Categories::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void Categories::CategoryApply() {
  std::array<bool, kCategoryCount> selected{};
  for (std::size_t n = 0; n < Category.size(); ++n) {
    // A greyed box counts as ticked: only an unticked one leaves its category out.
    selected[n] = Category[n]->checkState() != Qt::Unchecked;
  }
  state_.CategoryFlags = CategoryFlagsText(selected);
  emit matchLogicChosen(ANDLogic->isChecked() ? QStringLiteral("All Matches")
                                              : QStringLiteral("Any Match"));
  accept();
}

}  // namespace corvane
