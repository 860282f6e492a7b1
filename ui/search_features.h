#pragma once

// The search features inside Frame2 of the main window: the filter's field, its logic, the
// values and the overlay list, with the field, logic and overlay choices. The reference
// editor shows a loaded reference's filter here and reads the filter back for Apply.

#include <QObject>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace corvane {

struct ReferenceSettings;
struct WindowServices;

// A caption inside Frame2, top-aligned so that a caption longer than its label is cut at the
// bottom, never at the top.
QLabel* FrameLabel(QGroupBox& frame, const char* name, const char* caption, QRect place);

class SearchFeatures : public QObject {
  Q_OBJECT

 public:
  // window is the main window, which the Categories window belongs to and whose controls the
  // accessible names are found among.
  SearchFeatures(QWidget& window, QGroupBox& frame, WindowServices& services);

  // The controls in Frame2, made after the editor's, and their handlers.
  void CreateControls();
  void Connect();
  // The search controls in Tab order.
  std::vector<QWidget*> TabOrder() const;

  // The load's start: the field list, no field or logic chosen, no value.
  void Load();
  void LoadSearchFields();
  void LogicNormal();
  void LogicMatches();

  // The handlers of the user's choices.
  void FieldChoice();
  void LogicChoice();
  void OverlayChoice();
  // Shows the match logic the Categories window chose.
  void ShowMatchLogic(const QString& text);

  // A reference's load into the editor: BeginReferenceLoad before its values are read (the
  // selection of the stored field must not run the field choice), ShowStored with them.
  void BeginReferenceLoad();
  void ShowStored(const ReferenceSettings& stored);
  // An inline new reference starts with no filter.
  void ClearForNewReference();

  // What Apply reads and stores.
  QString SearchFieldText() const;
  QString LogicText() const;
  QString SearchValueTwoText() const;
  // The SearchField value Apply stores: empty, or the field number of the shown entry.
  std::string StoredSearchFieldText() const;
  // The search value Apply stores; for "Overlay" a value picked or typed in OverlayList.
  QString SearchValueToStore() const;
  bool OmitsBlankAddresses() const;
  // Where a refused Apply leaves the focus.
  void FocusSearchField();
  void FocusSearchValueTwo();
  // Logic's top in twips; the Advanced layout places the editor's buttons below it.
  double LogicTopTwips() const;

  // True while a load's selection of the stored field may not run the field choice: from
  // the load until the user opens SearchField's list.
  bool IsFieldClickSuppressed() const { return SuppressFieldClick; }

 private:
  QWidget& window_;
  QGroupBox& frame_;
  WindowServices& services_;

  QLabel* Label10 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label8 = nullptr;
  QComboBox* SearchField = nullptr;
  QComboBox* Logic = nullptr;
  QLineEdit* SearchValue = nullptr;
  QLineEdit* SearchValueTwo = nullptr;
  QComboBox* OverlayList = nullptr;
  QCheckBox* OmitChecked = nullptr;

  bool SuppressFieldClick = false;
  // True once OverlayList's text is the user's since the last load: set by the overlay field
  // choice and by typing into it. A load leaves the list as it was, old text included.
  bool overlayTextChosen_ = false;
};

}  // namespace corvane
