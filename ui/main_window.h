#pragma once

// The start-up window: a shell that owns its parts, the toolbar with its home-made tip, the
// reference list and, inside Frame2, the reference editor and the search features. Its own
// are the File menu, the commands and the layout states. The wizard and the Tools menu reach
// the reference list only through ListedReferences.

#include <QMainWindow>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/add_wizard.h"
#include "ui/center_form.h"
#include "ui/main_toolbar.h"
#include "ui/reference_editor.h"
#include "ui/reference_list.h"
#include "ui/search_features.h"
#include "ui/window_services.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTimer;

namespace corvane {

// The layout state, the main window's own: which layout is on show, whether the next resize
// is one the program announced, and the base geometry recorded at start-up, in twips.
struct LayoutState {
  bool EditExpanded = false;
  bool AdvancedExpanded = false;
  bool IgnoreNextResize = false;

  double BaseFrameHeight = 0;
  double BaseWindowHeight = 0;
  double BaseWindowWidth = 0;
  double BaseCancelTop = 0;
  int32_t BaseApplyTop = 0;
};

class MainWindow : public QMainWindow, public EditorLayout, public ClassicSizedWindow {
  Q_OBJECT

 public:
  explicit MainWindow(WindowServices services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load, once, before the window is first shown (the first-run wizard opens from it).
  void Load();
  // True once the program's end has been asked for (the first-run wizard cancelled); the
  // load has stopped and the window must not be shown.
  bool ProgramEnded() const { return programEnded_; }

  // The command of a toolbar button, a File menu item or a key (kNewCommand, ...).
  void RunCommand(int command);

  // Layout states.
  LayoutState& Layout() { return layout_; }
  const LayoutState& Layout() const { return layout_; }
  void RecordBaseGeometry();
  bool EditExpanded() const override;
  void ExpandForEdit() override;
  void ExpandForAdvanced();
  void CollapseLayout() override;
  void CollapseGeometry() override;
  // Double-click on the background of Frame2.
  void ToggleTallLayout();

  // The parts: the reference list, and inside Frame2 the editor and the search features.
  ReferenceList& References() { return *ExistingABList; }
  ReferenceEditor& Editor() { return *editor_; }
  SearchFeatures& Search() { return *search_; }

  // Opens the wizard modally at page 0 (startPage -1) or page 5 (startPage 5).
  void ShowWizard(int16_t startPage);
  // The wizard as it opens at the WizardPage set, built over this window: its path and
  // description are shown in the editor as well.
  std::unique_ptr<AddWizard> CreateWizard();

  // Message box titled AppTitle.
  MessageAnswer Message(const QString& text, MessageIcon icon,
                        MessageButtons buttons = MessageButtons::Ok);

  // The window's geometry in twips, as the layout rules read and set it.
  double WindowHeightTwips() const override;
  double WindowWidthTwips() const override;
  void SetWindowHeightTwips(double twips);
  void SetWindowWidthTwips(double twips);
  double WindowTopTwips() const;
  void SetWindowTopTwips(double twips);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppState& State() { return services_.state; }

  // ---- Controls of the window.
  MainToolbar* toolbar_ = nullptr;
  QGroupBox* Frame2 = nullptr;
  ReferenceList* ExistingABList = nullptr;
  QComboBox* EmailType = nullptr;
  QLabel* Label2 = nullptr;
  QMenu* mFile = nullptr;
  QAction* mFileNew = nullptr;
  QAction* mFileModify = nullptr;
  QAction* mFileDelete = nullptr;
  QAction* mFileAdvanced = nullptr;
  QAction* mFileExit = nullptr;

  // ---- Reference editor, inside Frame2.
  ReferenceEditor* editor_ = nullptr;

  // ---- Search features, inside Frame2.
  SearchFeatures* search_ = nullptr;

  void CreateControls();
  void ConnectControls();
  void UseClassicFonts();

  // The mouse over the frame and the list.
  bool ListMouseEvent(QEvent* event);
  // Enter and Delete on the list: Modify and Delete.
  bool ListKeyPress(QEvent* event);

  // The window's resize handler, and the one way the program changes the window's size.
  void HandleResize();
  void ApplyOwnSize(const QSize& size);
  // Height of Qt's own menu bar, which the layouts' heights do not count: they count the
  // classic non-client height instead.
  int MenuBarHeight() const;
  // The tallest the window may be for its frame to fit the screen's work area.
  int TallestFittingHeight() const;

  void SetTabOrder();

  WindowServices services_;
  LayoutState layout_;

  bool programEnded_ = false;
  // The wizard's Cancel on an empty list ends the program through the services' end, which
  // this takes the place of: where the end returns (a test's), the load must know not to go
  // on.
  class MarkedProgramEnd : public ProgramEnd {
   public:
    MarkedProgramEnd(bool& ended, ProgramEnd* end) : ended_(ended), end_(end) {}
    void EndProgram() override {
      ended_ = true;
      if (end_) end_->EndProgram();
    }

   private:
    bool& ended_;
    ProgramEnd* end_;
  };
  MarkedProgramEnd markedProgramEnd_{programEnded_, services_.programEnd};
  bool applyingOwnSize_ = false;
  // Sizes the program set since the window last settled. The handler has run for each
  // already; the window system reports them later (a hidden window's at its next show), and
  // a window manager may report several at once or in another order than they were made.
  std::vector<QSize> pendingOwnSizes_;
  // A window manager may refuse a size or place while it ends an interactive resize or
  // undoes a maximize; until the window has what the program set, it is asked again.
  void SettleGeometry();
  void SettleTick();
  // Sets the size and centred place again where Qt knows the window is elsewhere.
  void AskAgainForKnownGeometry();
  QTimer* settle_ = nullptr;
  int settleTicks_ = 0;
  int unexposedTicks_ = 0;
  // Ticks in a row at which the window system had the window elsewhere than Qt.
  int misplacedTicks_ = 0;
  // The size the program set last, or the user's when a pending flag let it stand.
  QSize ownSize_;
  bool activatedBefore_ = false;
  bool activationFromOwnWindow_ = false;
  // A service file that cannot be registered in is reported once per run, not at every
  // activation (the message box itself gives the window another one).
  bool registrationFaultShown_ = false;
  bool listPopupOpen_ = false;
};

}  // namespace corvane
