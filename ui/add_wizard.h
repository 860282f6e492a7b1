#pragma once

// The eleven-page wizard that walks a user through creating one reference; it also serves
// as the program's help.
//
// Every opening builds the wizard afresh and runs its load from the constructor, so a new
// object is the wizard as the user first sees it. Its controls are its own; it reaches the
// main window's reference list through ListedReferences and tells the editor, by signals,
// what the user chose.

#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>

#include "platform/qt/dialogs.h"
#include "ui/listed_references.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvane {

struct AppState;
struct WindowServices;

class AddWizard : public QDialog {
  Q_OBJECT

 public:
  // The opener sets WizardPage to -1 (page 0) or 5 (page 5) first; exec() then shows the
  // wizard modally and returns once Finish or Cancel has closed it.
  // owner is the main window, whose screen places the wizard.
  AddWizard(QWidget& owner, WindowServices& services, ListedReferences& list);
  ~AddWizard() override;

  // The event handlers, callable directly as the nested steps call each other.
  void Load();
  void NextStep();       // click on NextButton
  void BackStep();       // click on BackButton
  void FillPageTexts();  // click on the hidden Tellum
  void Browse();         // click on BrosweTB
  void Cancel();         // click on Command3
  void AddServiceNow();  // click on AddService
  // Writes the reference, appends it to the main list and closes the wizard. False, with
  // the reason shown to the user, when the store refused the reference; nothing changed then.
  bool Finish();

  // The number of pages, set by Load.
  int16_t Pages() const { return PageCount; }

 signals:
  // The path chosen and the description typed, for the editor to show as well.
  void pathChosen(const QString& path);
  void descriptionTyped(const QString& description);

 public slots:
  // Escape and the window manager's close land here; Finish and Cancel are the only ways
  // out, so it does nothing.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The wizard has no minimize box, but a window manager may minimize it all the same.
  void changeEvent(QEvent* event) override;

 private:
  int16_t PageCount = 0;
  QString ParagraphBreak;

  // ---- Controls of the window.
  QLabel* Picture2 = nullptr;
  QLabel* Picture1 = nullptr;
  QGroupBox* FramePlace = nullptr;
  std::array<QGroupBox*, 11> Frame{};
  std::array<QLabel*, 11> Header{};
  std::array<QLabel*, 11> SubHdr{};
  std::array<QLabel*, 11> BigLabel{};
  QPushButton* Command3 = nullptr;
  QCheckBox* NormalFeatures = nullptr;
  QPushButton* BackButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* Tellum = nullptr;

  // ---- Controls of the pages.
  QLabel* Label6 = nullptr;  // page 5
  QPushButton* BrosweTB = nullptr;
  QLineEdit* TBPath = nullptr;
  QLabel* Label1 = nullptr;  // page 6
  QLineEdit* DisplayName = nullptr;
  QLabel* Label3 = nullptr;  // page 7
  QLineEdit* eMailField = nullptr;
  QLabel* Label5 = nullptr;  // page 8
  std::array<QRadioButton*, 2> ABDisplayNameFormat{};
  QPushButton* AddService = nullptr;  // page 10

  void CreateControls();
  void CreatePage(int page);
  void CreatePageControls();
  void ShowPageFrame(int page);
  void HidePageFrame(int page);
  // The unload: writes the preference, then closes.
  void CloseWizard(int result);
  void WritePreference();
  MessageAnswer Message(const QString& text, MessageIcon icon);
  AppState& State();
  WindowServices& Services();

  QWidget& owner_;
  WindowServices& services_;
  ListedReferences& list_;
  // A refused preference write is reported once; Cancel writes it twice.
  bool preferenceFailureShown_ = false;
};

}  // namespace corvane
