// Every character of every fixed text is drawn: the captions, menu items, list and box entries
// of the main window, the Categories window (with the sample phonebook's names) and each
// wizard page, and the texts of the messages, each drawn in its control's face at the
// screen's pixel ratio. A character whose glyph has ink must leave ink where the line puts
// it: where the same glyph, drawn alone at that very place, inks its pixels. A text that is
// merely "there", or a line whose width is right while a thin letter goes missing (drawn in
// black and white, a stroke narrower than a pixel can fall between the pixels' centres),
// fails here by name, character and place. The main window is also checked in a picture
// taken from the screen, frame and all, each of its texts found in the place its control has
// there: the Windows program's picture in the README is that one.
//
// Run on the platforms that draw the text themselves: the windows platform under Wine and
// xcb on an X server, each at 96, 120, 144 and 192 dpi (tests/ui/CMakeLists.txt).

#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "editor_fixture.h"
#ifndef _WIN32
#include "isam/phonebook_builder.h"
#endif
#include "maintenance/registry_file.h"
#include "store/reference_store.h"
#include "support/memory_settings_store.h"
#include "ui/add_wizard.h"
#include "ui/focus_chain.h"
#include "ui/look.h"

namespace corvane::testing {
namespace {

// How dark a pixel of black text on white is, 0 (none) to 255.
int Ink(QRgb pixel) { return 255 - qGray(pixel); }

QImage Canvas(QSize devicePixels, qreal ratio) {
  QImage image(devicePixels, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  return image;
}

// A line of text (no mnemonics) laid out and drawn alone in black on white, with room around
// it for overhangs.
struct DrawnLine {
  QImage whole;
  qreal margin = 0;
  qreal baseline = 0;
  // Where each character starts, in logical pixels of the canvas.
  std::vector<qreal> x;
};

// underlined: the character a shortcut's underline marks, or -1. It is laid out in a format
// of its own, as the controls draw it, and so is not kerned against its neighbours.
DrawnLine DrawLine(const QString& line, const QFont& font, qreal ratio, int underlined = -1) {
  QTextLayout layout(line, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  if (underlined >= 0) {
    QTextLayout::FormatRange range;
    range.start = underlined;
    range.length = 1;
    range.format.setFontUnderline(true);
    layout.setFormats({range});
  }
  layout.beginLayout();
  QTextLine row = layout.createLine();
  row.setLineWidth(1e6);
  layout.endLayout();

  DrawnLine drawn;
  const QFontMetricsF metrics(font);
  drawn.margin = std::ceil(metrics.height());
  const QSize size(int(std::ceil((row.naturalTextWidth() + 2 * drawn.margin) * ratio)),
                   int(std::ceil((row.height() + 2 * drawn.margin) * ratio)));
  drawn.whole = Canvas(size, ratio);
  {
    QPainter painter(&drawn.whole);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(drawn.margin, drawn.margin));
  }
  drawn.baseline = drawn.margin + row.ascent();
  for (int i = 0; i < line.size(); ++i) drawn.x.push_back(drawn.margin + row.cursorToX(i));
  return drawn;
}

// The characters of the drawn line that leave no ink of their own where inked (a device
// pixel of the line's canvas) says there is, each as "'c' at i"; empty when every one is
// drawn. A character whose glyph has ink must leave ink where the same glyph, drawn alone at
// that very place, inks its pixels.
std::string Uninked(const QString& line, const QFont& font, qreal ratio, const DrawnLine& drawn,
                    const std::function<bool(int, int)>& inked) {
  const QFontMetricsF metrics(font);
  const qreal margin = drawn.margin;
  std::ostringstream faults;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (c.isSpace() || c.isSurrogate() || c.category() == QChar::Other_Control) continue;
    const QRectF glyph = metrics.boundingRect(c);
    if (glyph.width() <= 0 || glyph.height() <= 0) continue;  // a glyph without ink
    // The glyph alone, at the same place to the fraction of a device pixel, on a canvas
    // that starts at a whole device pixel of the line's.
    const qreal x = drawn.x[i];
    const int left = int(std::floor((x - margin) * ratio));
    QImage alone = Canvas(
        QSize(int(std::ceil((glyph.right() + 3 * margin) * ratio)), drawn.whole.height()), ratio);
    {
      QPainter painter(&alone);
      painter.setPen(Qt::black);
      painter.setFont(font);
      painter.drawText(QPointF(x - left / ratio, drawn.baseline), QString(c));
    }
    int strong = 0;
    int kept = 0;
    int any = 0;
    for (int y = 0; y < alone.height(); ++y) {
      for (int ax = 0; ax < alone.width(); ++ax) {
        const int ink = Ink(alone.pixel(ax, y));
        if (ink == 0) continue;
        ++any;
        if (ink < 128) continue;
        ++strong;
        // Scaled, the line may place a glyph's edge a device pixel from where it falls
        // alone; a glyph that is not drawn leaves none of its pixels nor their neighbours.
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx) found = inked(ax + left + dx, y);
        if (found) ++kept;
      }
    }
    if (any == 0) {
      faults << "'" << QString(c).toStdString() << "' at " << i << " (no ink even alone) ";
    } else if (strong > 0 && kept * 2 < strong) {
      faults << "'" << QString(c).toStdString() << "' at " << i << " (" << kept << " of " << strong
             << " pixels) ";
    }
  }
  return faults.str();
}

// The characters of line that leave no ink of their own when the line is drawn in font.
std::string Undrawn(const QString& line, const QFont& font, qreal ratio) {
  const DrawnLine drawn = DrawLine(line, font, ratio);
  const QImage& whole = drawn.whole;
  return Uninked(line, font, ratio, drawn, [&](int x, int y) {
    return x >= 0 && x < whole.width() && Ink(whole.pixel(x, y)) >= 64;
  });
}

// The same in a picture of the screen: region holds the device pixels where a control drew
// line, in any colours. The line is found where the most of its own ink meets what stands out
// from the region's most common colour; a line not found there at all is a fault of its own.
std::string UndrawnInPicture(const QImage& region, const QString& line, const QFont& font,
                             qreal ratio, int underlined) {
  const DrawnLine drawn = DrawLine(line, font, ratio, underlined);
  std::map<QRgb, int> colours;
  for (int y = 0; y < region.height(); ++y) {
    for (int x = 0; x < region.width(); ++x) ++colours[region.pixel(x, y)];
  }
  if (colours.empty()) return "(outside the picture)";
  const int background =
      qGray(std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
              return a.second < b.second;
            })->first);
  const auto stands = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < region.width() && y < region.height() &&
           std::abs(qGray(region.pixel(x, y)) - background) >= 64;
  };
  std::vector<QPoint> strong;
  for (int y = 0; y < drawn.whole.height(); ++y) {
    for (int x = 0; x < drawn.whole.width(); ++x) {
      if (Ink(drawn.whole.pixel(x, y)) >= 128) strong.emplace_back(x, y);
    }
  }
  if (strong.empty()) return "";
  // Every place where the line's ink lies within the region, give or take two pixels.
  QRect ink(strong.front(), strong.front());
  for (const QPoint& p : strong) ink |= QRect(p, p);
  QPoint best;
  std::size_t bestHits = 0;
  for (int dy = -ink.top() - 2; dy <= region.height() - 1 - ink.bottom() + 2; ++dy) {
    for (int dx = -ink.left() - 2; dx <= region.width() - 1 - ink.right() + 2; ++dx) {
      std::size_t hits = 0;
      for (const QPoint& p : strong) hits += stands(p.x() + dx, p.y() + dy);
      if (hits > bestHits) {
        bestHits = hits;
        best = QPoint(dx, dy);
      }
    }
  }
  if (bestHits * 2 < strong.size()) return "(not found in the picture)";
  return Uninked(line, font, ratio, drawn,
                 [&](int x, int y) { return stands(x + best.x(), y + best.y()); });
}

// A control's text as it is drawn: without the "&" that marks a shortcut ("&&" is one "&").
QString WithoutMnemonic(QString text) {
  text.replace(QLatin1String("&&"), QChar(0x1));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0x1), QLatin1Char('&'));
  return text;
}

class InkSurvey {
 public:
  explicit InkSurvey(qreal ratio) : ratio_(ratio) {}

  void Walk(QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
      QString text = label->text();
      if (Qt::mightBeRichText(text) || label->textFormat() == Qt::RichText) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
      } else if (label->buddy()) {
        text = WithoutMnemonic(text);
      }
      Check(*label, text, label->font());
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
      Check(*button, WithoutMnemonic(button->text()), button->font());
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
      Check(*box, WithoutMnemonic(box->title()), box->font());
    for (const QComboBox* combo : window.findChildren<QComboBox*>()) {
      for (const QString& entry : Entries(combo)) Check(*combo, entry, combo->font());
    }
    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
      const QAbstractItemModel* model = view->model();
      if (!model) continue;
      for (int row = 0; row < model->rowCount(); ++row) {
        Check(*view, model->data(model->index(row, 0), Qt::DisplayRole).toString(), view->font());
      }
    }
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
      Check(*menu, WithoutMnemonic(menu->title()), menu->font());
      for (const QAction* action : menu->actions()) {
        // The item's text, then its shortcut after a tab.
        for (const QString& part : action->text().split(QLatin1Char('\t')))
          Check(*menu, WithoutMnemonic(part), menu->font());
      }
    }
  }

  void Check(const QObject& control, const QString& text, const QFont& font) {
    for (QString line : text.split(QLatin1Char('\n'))) {
      line.remove(QLatin1Char('\r'));
      if (line.trimmed().isEmpty()) continue;
      const std::string key = line.toStdString() + '\x1f' + font.key().toStdString();
      if (!seen_.insert(key).second) continue;
      texts_.insert(line.toStdString());
      const std::string undrawn = Undrawn(line, font, ratio_);
      if (undrawn.empty()) continue;
      const QString name = control.objectName().isEmpty()
                               ? QString::fromLatin1(control.metaObject()->className())
                               : control.objectName();
      faults_ << name.toStdString() << " \"" << line.toStdString() << "\": " << undrawn << "\n";
    }
  }

  const std::set<std::string>& Texts() const { return texts_; }
  std::string Faults() const { return faults_.str(); }

 private:
  qreal ratio_;
  std::set<std::string> seen_;
  std::set<std::string> texts_;
  std::ostringstream faults_;
};

// Every text a window shows, checked in a picture of it as the screen shows it: each text
// control the user can see, each line found in the place the control has in the picture.
class PictureSurvey {
 public:
  // picture: the window's frame as the screen shows it, in device pixels.
  PictureSurvey(QWidget& window, const QImage& picture, qreal ratio)
      : window_(window), picture_(picture), ratio_(ratio) {}

  void Walk() {
    for (const QLabel* label : window_.findChildren<QLabel*>()) {
      if (!Seen(*label)) continue;
      Check(*label, Place(*label, label->rect()), label->text(), label->font(),
            label->buddy() != nullptr);
    }
    for (const QAbstractButton* button : window_.findChildren<QAbstractButton*>()) {
      if (Seen(*button) && !button->text().isEmpty()) {
        Check(*button, Place(*button, button->rect()), button->text(), button->font(), true);
      }
    }
    for (const QMenuBar* bar : window_.findChildren<QMenuBar*>()) {
      if (!Seen(*bar)) continue;
      for (QAction* action : bar->actions()) {
        Check(*bar, Place(*bar, bar->actionGeometry(action)), action->text(), bar->font(), true);
      }
    }
    for (const QAbstractItemView* view : window_.findChildren<QAbstractItemView*>()) {
      const QAbstractItemModel* model = view->model();
      if (!model || !Seen(*view)) continue;
      for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QRect place = view->visualRect(index) & view->viewport()->rect();
        if (place.isEmpty()) continue;
        Check(*view, Place(*view->viewport(), place),
              model->data(index, Qt::DisplayRole).toString(), view->font(), false);
      }
    }
  }

  const std::set<std::string>& Texts() const { return texts_; }
  std::string Faults() const { return faults_.str(); }

 private:
  bool Seen(const QWidget& control) const { return VisibleFocusChain::CanBeSeen(window_, control); }
  // A control's rectangle in the picture's device pixels, the window's frame above and left.
  QRect Place(const QWidget& control, const QRect& rect) const {
    const QPoint inFrame = control.mapTo(&window_, rect.topLeft()) +
                           (window_.geometry().topLeft() - window_.frameGeometry().topLeft());
    return QRect(
        QPoint(int(std::floor(inFrame.x() * ratio_)), int(std::floor(inFrame.y() * ratio_))),
        QSize(int(std::ceil(rect.width() * ratio_)), int(std::ceil(rect.height() * ratio_))));
  }
  // mnemonic: text marks a shortcut with "&", which the control draws underlined or not at
  // all, as the style has it.
  void Check(const QWidget& control, const QRect& place, const QString& text, const QFont& font,
             bool mnemonic) {
    int underlined = -1;
    QString shown = text;
    if (mnemonic) {
      shown = WithoutMnemonic(text);
      const int mark = QString(text)
                           .replace(QLatin1String("&&"), QLatin1String("\x01"))
                           .indexOf(QLatin1Char('&'));
      if (mark >= 0 && control.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &control))
        underlined = mark;
    }
    for (QString line : shown.split(QLatin1Char('\n'))) {
      line.remove(QLatin1Char('\r'));
      if (line.trimmed().isEmpty()) continue;
      texts_.insert(line.toStdString());
      const std::string undrawn =
          UndrawnInPicture(picture_.copy(place & picture_.rect()), line, font, ratio_, underlined);
      if (undrawn.empty()) continue;
      faults_ << control.objectName().toStdString() << " \"" << line.toStdString()
              << "\": " << undrawn << "\n";
    }
  }

  QWidget& window_;
  const QImage& picture_;
  qreal ratio_;
  std::set<std::string> texts_;
  std::ostringstream faults_;
};

class GlyphInkTest : public EditorTest {
 public:
  static void SetUpTestSuite() {
    ApplyClassicLook(*qobject_cast<QApplication*>(QCoreApplication::instance()));
  }

 protected:
  // The main window as the start-up leaves it, shown; on a bare X server nothing activates
  // it, and nothing here needs it active.
  void StartShown() {
    main = std::make_unique<MainWindow>(services.Services());
    main->Load();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }
  // The same over an empty store, as the first run leaves it before the wizard.
  void StartEmptyShown() {
    services.state.AppTitle = kAppTitle;
    main = std::make_unique<MainWindow>(services.Services());
    services.state.Loading = true;
    main->RecordBaseGeometry();
    main->Search().LoadSearchFields();
    main->Search().LogicNormal();
    services.state.Loading = false;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }

  static qreal Ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

  // A phonebook whose category names are the sample phonebook's, and references named by
  // them too, so that the list shows the sample's names.
  void AddSampleReferences() {
    ASSERT_TRUE(folder.isValid());
    QFile sample(QStringLiteral(CORVANE_SAMPLE_CATEGORIES));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = sample.readAll().split('\n');
    const std::string phonebook = folder.filePath(QStringLiteral("~phone.isd")).toStdString();
#ifndef _WIN32
    // The Windows build has no writer of the phonebook's files; there the Categories window
    // shows what it shows without one.
    std::vector<std::string> names;
    for (const QByteArray& line : lines) {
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
#endif
    services.AddReference("Clients", phonebook);
    // The store holds names in the system's code page.
    for (const QByteArray& line : lines) {
      if (!line.isEmpty())
        services.AddReference(QString::fromUtf8(line).toLatin1().toStdString(), phonebook);
    }
  }

  QTemporaryDir folder;
};

// The run is at the resolution it was started for (a Wine prefix's setting, or Qt's on X),
// so that the texts below are drawn at that resolution's pixel ratio.
TEST_F(GlyphInkTest, ScreenHasTheResolutionAsked) {
  for (const char* setting : {"CORVANE_WINE_DPI", "QT_FONT_DPI"}) {
    const int dpi = qEnvironmentVariableIntValue(setting);
    if (dpi > 0) EXPECT_DOUBLE_EQ(Ratio(), dpi / 96.0) << setting;
  }
}

TEST_F(GlyphInkTest, MainWindowMenusListAndCategories) {
  AddSampleReferences();
  StartShown();
  main->RunCommand(kAdvancedCommand);
  InkSurvey survey(Ratio());
  survey.Walk(*main);
  WhenModal([&](QWidget* modal) {
    survey.Walk(*modal);
    qobject_cast<QDialog*>(modal)->reject();
  });
  Choose(Control<QComboBox>(*main, "SearchField"), "Category");

  EXPECT_THAT(survey.Texts(),
              ::testing::IsSupersetOf({"Import References...", "Clients", "Presse & Medien"}));
  EXPECT_EQ(survey.Faults(), "");
}

// The main window as the screen shows it, frame included: the picture the README shows of
// the Windows program (saved where CORVANE_MAIN_WINDOW_PICTURE names, once it passed).
TEST_F(GlyphInkTest, MainWindowAsTheScreenShowsIt) {
  // The capital I and the hyphen are the strokes a face drawn in black and white drops.
  for (const char* name : {"Clients", "Inland Suppliers", "Office Fax - Branch"})
    services.AddReference(name, "C:\\phonebooks\\~phone.isd");
  StartShown();
  // Drawn and settled: the window system's answers to the start-up's size and place.
  QTest::qWait(1500);
  const QRect frame = main->frameGeometry();
  const QImage picture = main->screen()
                             ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
  ASSERT_GE(picture.width(), int(main->width() * Ratio()));
  ASSERT_GE(picture.height(), int(main->height() * Ratio()));
  PictureSurvey survey(*main, picture, Ratio());
  survey.Walk();

  EXPECT_THAT(survey.Texts(), ::testing::IsSupersetOf({"File", "Tools", "Help", "Clients",
                                                       "Inland Suppliers", "Office Fax - Branch"}));
  EXPECT_EQ(survey.Faults(), "");
  const QString out = qEnvironmentVariable("CORVANE_MAIN_WINDOW_PICTURE");
  if (!out.isEmpty() && !HasFailure()) {
    QDir().mkpath(QFileInfo(out).absolutePath());
    EXPECT_TRUE(picture.save(out, "PNG")) << out.toStdString();
  }
}

TEST_F(GlyphInkTest, EveryWizardPage) {
  // Over the main window as the first run leaves it.
  StartEmptyShown();
  services.state.WizardPage = -1;
  const std::unique_ptr<AddWizard> opened = main->CreateWizard();
  AddWizard& wizard = *opened;
  wizard.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
  InkSurvey survey(Ratio());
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
  survey.Walk(wizard);

  EXPECT_FALSE(survey.Texts().empty());
  EXPECT_EQ(survey.Faults(), "");
}

// The messages, in the face their box draws them in (the application's).
TEST_F(GlyphInkTest, Messages) {
  MemorySettingsStore other;
  ReferenceStore source(other);
  source.WriteWizardReference("Branch", "/branch/~phone.isd", "1", "L, F");
  source.WriteWizardReference("Office", "/other/~phone.isd", "4", "F L");
  ASSERT_TRUE(folder.isValid());
  const std::string file = folder.filePath(QStringLiteral("in.reg")).toStdString();
  {
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const std::string bytes = RegistryFileBytes(CollectReferences(source, {}));
    out.write(bytes.data(), qint64(bytes.size()));
  }
  services.AddReference("Office");
  StartShown();
  services.fileDialogs.answers.push_back(QString::fromStdString(file));
  services.messages.answers.push_back(MessageAnswer::Yes);
  Control<QAction>(*main, "mToolsImport")->trigger();
  QApplication::processEvents();
  // A test without a selection, and a check of no reference.
  Control<QAction>(*main, "mToolsTest")->trigger();
  QApplication::processEvents();

  ASSERT_GE(services.messages.shown.size(), 2u);
  InkSurvey survey(Ratio());
  for (const auto& shown : services.messages.shown) {
    survey.Check(*main, shown.text, QApplication::font());
    survey.Check(*main, shown.title, QApplication::font());
  }
  EXPECT_FALSE(survey.Texts().empty());
  EXPECT_EQ(survey.Faults(), "");
}

}  // namespace
}  // namespace corvane::testing
