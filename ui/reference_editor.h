#pragma once

// The reference editor inside Frame2 of the main window: loading the selected reference,
// the inline new reference, Browse and Apply. The filter a reference carries is shown and
// read back through the search features; the layout changes it asks for are the window's.

#include <QObject>
#include <QString>
#include <array>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace corvane {

struct EntryProblem;
class ReferenceList;
class SearchFeatures;
struct WindowServices;

// The layout changes the editor asks of the window that holds it.
class EditorLayout {
 public:
  virtual bool EditExpanded() const = 0;
  virtual void ExpandForEdit() = 0;
  virtual void CollapseLayout() = 0;
  // The layout steps of CollapseLayout without its list steps.
  virtual void CollapseGeometry() = 0;

 protected:
  ~EditorLayout() = default;
};

class ReferenceEditor : public QObject {
  Q_OBJECT

 public:
  // window is the main window (its messages, file dialogs and focus); emailType is its
  // control beside Frame2, which the editor fills.
  ReferenceEditor(QWidget& window, QGroupBox& frame, QComboBox& emailType, ReferenceList& list,
                  SearchFeatures& search, WindowServices& services, EditorLayout& layout);

  // The controls in Frame2, made before the search features', and their handlers.
  void CreateControls();
  void Connect();
  // The editor's controls in Tab order.
  std::vector<QWidget*> TabOrder() const;

  void LoadSelectedReference();
  void NewReferenceInPanel();
  void BrowseForPhonebook();
  void ApplyReference();

  // The wizard's path and description, shown here as well.
  void MirrorPath(const QString& path);
  void MirrorDescription(const QString& description);

  // The tops of CancelNew and ApplyNewData in twips, which the layouts move.
  double CancelTopTwips() const;
  double ApplyTopTwips() const;
  void PlaceButtons(double cancelTop, double applyTop);

 private:
  // A failed check of Apply: its message, then the focus on the field concerned.
  void RefuseEntry(const EntryProblem& problem);

  QWidget& window_;
  QGroupBox& frame_;
  QComboBox* EmailType;
  ReferenceList& list_;
  SearchFeatures& search_;
  WindowServices& services_;
  EditorLayout& layout_;

  QLabel* Label6 = nullptr;
  QPushButton* BrosweTB = nullptr;
  QLineEdit* TBPath = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* DisplayName = nullptr;
  QLabel* Label4 = nullptr;
  std::array<QRadioButton*, 2> ABDisplayNameFormat{};
  QLabel* Label3 = nullptr;
  QLineEdit* eMailField = nullptr;
  QPushButton* CancelNew = nullptr;
  QPushButton* ApplyNewData = nullptr;
};

}  // namespace corvane
