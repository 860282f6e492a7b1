// No caption may be clipped: every label, button and frame title of the main window, the
// Categories window and the wizard fits the room its control gives it, in the faces and the
// style the program runs with. The room is the style's own: a check box's text comes after
// its indicator and spacing and keeps the focus frame's margin, a push button's stays inside
// its frame. A cut last line or an option's text running into its neighbour shows here as a
// number of pixels.

#include <gmock/gmock.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <sstream>

#include "editor_fixture.h"
#include "isam/phonebook_builder.h"
#include "ui/add_wizard.h"
#include "ui/look.h"

namespace corvane::testing {
namespace {

using ::testing::IsSupersetOf;

// The room a caption needs and the room its control gives it, in pixels.
struct Room {
  QSize needs;
  QSize has;
};

QString ControlName(const QWidget* control) {
  return control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                         : control->objectName();
}

std::optional<Room> LabelRoom(const QLabel& label) {
  if (label.text().isEmpty()) return std::nullopt;
  const QFontMetrics metrics(label.font());
  const int margin = label.margin();
  const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  if (!label.wordWrap()) {
    // The advance, rounded up to whole pixels as the label lays the line out.
    return Room{metrics.size(Qt::TextSingleLine, label.text()), room.size()};
  }
  // Wrapped as the label paints it: at its width, in its alignment, as many lines as it takes.
  const QRect unbounded(0, 0, room.width(), 100000);
  const QRect wrapped =
      metrics.boundingRect(unbounded, int(label.alignment()) | Qt::TextWordWrap, label.text());
  return Room{wrapped.size(), room.size()};
}

std::optional<Room> ButtonRoom(const QAbstractButton& button) {
  if (button.text().isEmpty()) return std::nullopt;
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  const QFontMetrics metrics(button.font());
  // A "&" that marks a shortcut takes no room; "&&" shows as one.
  const QSize text = metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, button.text());
  const QStyle& style = *button.style();
  const bool radio = qobject_cast<const QRadioButton*>(&button) != nullptr;
  if (radio || qobject_cast<const QCheckBox*>(&button)) {
    // Across: the indicator, the spacing after it, the text and the focus frame's margin, as
    // the style sizes such a control. Down: the text, which the style centres.
    const QSize whole = style.sizeFromContents(radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox,
                                               &option, text, &button);
    return Room{QSize(whole.width(), text.height()), button.size()};
  }
  const auto* push = qobject_cast<const QPushButton*>(&button);
  if (!push) return std::nullopt;
  if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
  // Inside the frame and the default button's ring.
  return Room{text, style.subElementRect(QStyle::SE_PushButtonContents, &option, &button).size()};
}

// The title with the frame's own margin before it, and as much again after it.
std::optional<Room> TitleRoom(const QGroupBox& box) {
  if (box.title().isEmpty()) return std::nullopt;
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.lineWidth = 1;
  option.textAlignment = box.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (box.isFlat()) option.features |= QStyleOptionFrame::Flat;
  const QRect title =
      box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  const int textWidth = QFontMetrics(box.font()).horizontalAdvance(box.title());
  return Room{QSize(2 * title.left() + std::max(textWidth, title.width()), title.height()),
              QSize(box.width(), title.height())};
}

// Every caption found in the windows walked so far; each control and text is judged once,
// however often a walk meets it.
class CaptionSurvey {
 public:
  void Walk(QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>())
      Judge(*label, label->text(), LabelRoom(*label));
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
      Judge(*button, button->text(), ButtonRoom(*button));
    }
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
      Judge(*box, box->title(), TitleRoom(*box));
  }

  std::set<std::string> Measured() const { return measured_; }

  // One line per caption that does not fit.
  std::string Misfits() const {
    std::ostringstream lines;
    for (const auto& [key, room] : misfits_) {
      lines << key << ": needs " << room.needs.width() << " x " << room.needs.height()
            << " px, has " << room.has.width() << " x " << room.has.height() << "\n";
    }
    return lines.str();
  }

 private:
  void Judge(const QWidget& control, const QString& text, std::optional<Room> room) {
    if (!room) return;
    const std::string name = ControlName(&control).toStdString();
    measured_.insert(name);
    if (room->needs.width() <= room->has.width() && room->needs.height() <= room->has.height())
      return;
    misfits_[name + " \"" + text.toStdString() + "\""] = *room;
  }

  std::set<std::string> measured_;
  std::map<std::string, Room> misfits_;
};

class CaptionsTest : public EditorTest {
 public:
  static void SetUpTestSuite() {
    ApplyClassicLook(*qobject_cast<QApplication*>(QCoreApplication::instance()));
  }

 protected:
  // Measuring a fallback face would prove nothing about the look a user gets.
  static void ExpectRealFaces(const MainWindow& window) {
    EXPECT_EQ(QFontInfo(Control<QLabel>(window, "Label6")->font()).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(Control<QLabel>(window, "Label5")->font()).family(), "Liberation Serif");
  }

  // A reference whose phonebook folder holds the names file built from the sample's names.
  void AddReferenceWithSampleNames() {
    ASSERT_TRUE(folder.isValid());
    QFile sample(QStringLiteral(CORVANE_SAMPLE_CATEGORIES));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<std::string> names;
    for (const QByteArray& line : sample.readAll().split('\n')) {
      const std::optional<std::string> name = vbis4032::Utf8ToWindows1252(line.toStdString());
      ASSERT_TRUE(name) << line.toStdString();
      names.push_back(*name);
    }
    while (!names.empty() && names.back().empty()) names.pop_back();
    ASSERT_LE(names.size(), vbis4032::kCategoryRecords);
    std::string error;
    ASSERT_TRUE(vbis4032::WriteCategoryNamesFile(
        folder.filePath(QStringLiteral("~phone.ist")).toStdString(), names, error))
        << error;
    services.AddReference("Clients", folder.filePath(QStringLiteral("~phone.isd")).toStdString());
  }

  QTemporaryDir folder;
  CaptionSurvey survey;
};

TEST_F(CaptionsTest, MainWindowInTheAdvancedLayoutWithBothValueCaptions) {
  services.AddReference("Clients");
  Start();
  main->RunCommand(kAdvancedCommand);
  ExpectRealFaces(*main);
  survey.Walk(*main);
  Choose(Control<QComboBox>(*main, "Logic"), "Between");
  ASSERT_EQ(Control<QLabel>(*main, "Label8")->text(), "Lower Value ... Upper Value");
  survey.Walk(*main);

  EXPECT_THAT(survey.Measured(),
              IsSupersetOf({"Label5", "Label6", "Label1", "Label4", "Label3", "Label10", "Label8",
                            "Label2", "ABDisplayNameFormat(0)", "ABDisplayNameFormat(1)",
                            "OmitChecked", "BrosweTB", "CancelNew", "ApplyNewData"}));
  EXPECT_EQ(survey.Misfits(), "");
}

TEST_F(CaptionsTest, CategoriesWindowWithTheSampleNames) {
  AddReferenceWithSampleNames();
  Start();
  main->RunCommand(kAdvancedCommand);
  bool opened = false;
  WhenModal([&](QWidget* modal) {
    auto* window = qobject_cast<Categories*>(modal);
    ASSERT_NE(window, nullptr);
    opened = true;
    EXPECT_EQ(Control<QCheckBox>(*window, "Category", 7)->text(), "Presse && Medien");
    survey.Walk(*window);
    window->reject();
  });
  Choose(Control<QComboBox>(*main, "SearchField"), "Category");
  ASSERT_TRUE(opened);

  EXPECT_THAT(survey.Measured(), IsSupersetOf({"Frame1", "Category(0)", "Category(9)", "ANDLogic",
                                               "ORLogic", "ApplyButton"}));
  EXPECT_EQ(survey.Misfits(), "");
}

// Walked from its first page to its last as a first run does, with every page's texts filled
// in on the way and "Finish" on the last page's button.
TEST_F(CaptionsTest, EveryWizardPage) {
  services.state.AppTitle = kAppTitle;
  main = std::make_unique<MainWindow>(services.Services());
  ExpectRealFaces(*main);
  services.state.WizardPage = -1;
  const std::unique_ptr<AddWizard> opened = main->CreateWizard();
  AddWizard& wizard = *opened;
  wizard.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
  for (int step = 0; step < 20 && services.state.WizardPage < wizard.Pages() - 1; ++step) {
    survey.Walk(wizard);
    switch (services.state.WizardPage) {
      case 5:
        services.fileDialogs.answers.push_back(QStringLiteral("/data/phone/~phone.isd"));
        wizard.Browse();
        break;
      case 6:
        Control<QLineEdit>(wizard, "DisplayName")->setText(QStringLiteral("Clients"));
        break;
      case 7:
        Control<QLineEdit>(wizard, "eMailField")->setText(QStringLiteral("3"));
        break;
      default:
        break;
    }
    wizard.NextStep();
  }
  ASSERT_EQ(services.state.WizardPage, wizard.Pages() - 1);
  ASSERT_EQ(Control<QPushButton>(wizard, "NextButton")->text(), "Finish");
  survey.Walk(wizard);

  EXPECT_THAT(survey.Measured(),
              IsSupersetOf({"Header(0)", "SubHdr(0)", "BigLabel(0)", "BigLabel(9)", "BigLabel(10)",
                            "Label6", "Label1", "Label3", "Label5", "ABDisplayNameFormat(0)",
                            "ABDisplayNameFormat(1)", "NormalFeatures", "AddService", "NextButton",
                            "BackButton", "Command3"}));
  EXPECT_EQ(survey.Misfits(), "");
}

}  // namespace
}  // namespace corvane::testing
