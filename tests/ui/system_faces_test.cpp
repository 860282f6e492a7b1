// The faces the windows are drawn in as a Windows program: where a window asks for the
// classic 8 point sans serif face, the face actually used is "MS Sans Serif" or one of its
// stand-ins of the same measure, at the 11 pixels that 8 point makes at 96 dpi, and not
// whatever the font matcher falls back on when it finds none of them (under Wine that is a
// serif face of the host's, and the captions no longer fit).
//
// Qt draws no bitmap faces, and the system's "MS Sans Serif" is one (sserife.fon); Windows
// has its outline successor "Microsoft Sans Serif", and Wine's own outline "MS Sans Serif"
// is not in every prefix. Under Wine on Linux the host's Liberation Sans is there, the face
// the windows are laid out in.

#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/qt/dialogs.h"
#include "support/controls.h"
#include "support/scripted_ui.h"
#include "ui/add_wizard.h"
#include "ui/categories_window.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/report_dialog.h"

namespace corvane::testing {
namespace {

class SystemFacesTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    ApplyClassicLook(*qobject_cast<QApplication*>(QCoreApplication::instance()));
  }
  void SetUp() override {
    services.state.AppTitle = "Corvane";
    services.AddReference("Clients");
    main = std::make_unique<MainWindow>(services.Services());
    main->Load();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }
  void TearDown() override {
    categories.reset();
    wizard.reset();
    main.reset();
  }

  // The window shown on top of the main window, as the program shows it.
  QWidget& Show(QWidget& window) {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return window;
  }

  ScriptedWindowServices services;
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<AddWizard> wizard;
  std::unique_ptr<Categories> categories;
};

struct FaceCase {
  const char* label;
  // The window the control belongs to, opened.
  std::function<QWidget&(SystemFacesTest&)> window;
  const char* control;
  bool bold;
};

class FaceTest : public SystemFacesTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FaceTest, IsMsSansSerifOrAStandInOfItsMeasureAtElevenPixels) {
  QWidget& window = GetParam().window(*this);
  auto* control = Control<QWidget>(window, QString::fromLatin1(GetParam().control));
  ASSERT_NE(control, nullptr);
  const QFontInfo used(control->font());
  const QStringList classic = {QStringLiteral("MS Sans Serif"),
                               QStringLiteral("Microsoft Sans Serif"),
                               QStringLiteral("Liberation Sans")};
  EXPECT_TRUE(classic.contains(used.family())) << used.family().toStdString();
  EXPECT_EQ(used.pixelSize(), 11);
  EXPECT_EQ(used.bold(), GetParam().bold);
  // A face that draws: its letters have width and its lines the height of the face.
  const QFontMetrics metrics(control->font());
  EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("Last, First")), 30);
  EXPECT_GE(metrics.height(), 11);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FaceTest,
    ::testing::Values(
        FaceCase{"MainWindowList", [](SystemFacesTest& test) -> QWidget& { return *test.main; },
                 "ExistingABList", false},
        FaceCase{"MainWindowFrame", [](SystemFacesTest& test) -> QWidget& { return *test.main; },
                 "Frame2", true},
        FaceCase{"WizardBody",
                 [](SystemFacesTest& test) -> QWidget& {
                   test.wizard = test.main->CreateWizard();
                   return test.Show(*test.wizard);
                 },
                 "BigLabel(0)", false},
        FaceCase{"CategoriesBox",
                 [](SystemFacesTest& test) -> QWidget& {
                   test.categories = std::make_unique<Categories>(*test.main, test.services.state);
                   return test.Show(*test.categories);
                 },
                 "Category(0)", false},
        FaceCase{"CategoriesLogic",
                 [](SystemFacesTest& test) -> QWidget& {
                   test.categories = std::make_unique<Categories>(*test.main, test.services.state);
                   return test.Show(*test.categories);
                 },
                 "ANDLogic", false},
        // The face by its own name, as the program hands it on where its twin is missing.
        FaceCase{"ByItsOwnName",
                 [](SystemFacesTest& test) -> QWidget& {
                   auto* label = new QLabel(QStringLiteral("Last, First"), test.main.get());
                   label->setObjectName(QStringLiteral("Named"));
                   label->setFont(ClassicFont(QStringLiteral("MS Sans Serif"), 8));
                   return *test.main;
                 },
                 "Named", false}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return info.param.label; });

// The reference check's report keeps its columns: its face is one of the system's with one
// width for every character, not the serif face the matcher falls back on for a missing one.
TEST_F(SystemFacesTest, ReportIsInAFixedWidthFaceTheSystemHas) {
  ReportDialog report(QStringLiteral("Corvane"), QStringLiteral("OK       Stored values: fine.\n"),
                      main.get());
  Show(report);
  auto* text = Control<QPlainTextEdit>(report, QStringLiteral("ReportText"));
  ASSERT_NE(text, nullptr);
  const QFontInfo used(text->font());
  EXPECT_TRUE(used.fixedPitch()) << used.family().toStdString();
  const QFontMetrics metrics(text->font());
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
            metrics.horizontalAdvance(QStringLiteral("WWWW")))
      << used.family().toStdString();
  EXPECT_EQ(text->font().pointSizeF(), report.font().pointSizeF());
}

// A short message's box leaves its frame room for the whole title: the title in the caption
// face the system draws it in, beside the frame's icon and three buttons (a window manager's
// frame has them all), as the system measures them.
TEST_F(SystemFacesTest, ShortMessageBoxHasRoomForItsWholeTitle) {
  const std::wstring title = L"Corvane v1.1";
  NONCLIENTMETRICSW frame{};
  frame.cbSize = sizeof(frame);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(frame), &frame, 0));
  HFONT caption = CreateFontIndirectW(&frame.lfCaptionFont);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, caption);
  SIZE extent{};
  GetTextExtentPoint32W(screen, title.c_str(), int(title.size()), &extent);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  DeleteObject(caption);
  const int needs = int(extent.cx) + GetSystemMetrics(SM_CXSMICON) + 3 * frame.iCaptionWidth +
                    2 * GetSystemMetrics(SM_CXFRAME);

  int width = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    width = qRound(box->width() * box->devicePixelRatioF());
    box->accept();
  });
  poll.start(20);
  QtMessageBoxes().Show(main.get(), QString::fromStdWString(title),
                        QStringLiteral("2 references imported."), MessageIcon::Information,
                        MessageButtons::Ok);
  poll.stop();
  EXPECT_GE(width, needs) << "the title needs " << needs << " pixels";
}

}  // namespace
}  // namespace corvane::testing
