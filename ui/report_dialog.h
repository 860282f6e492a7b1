#pragma once

// The reference check's report in a dialog: the text can be selected and copied, and a
// button puts all of it on the clipboard.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace corvane {

class ReportDialog : public QDialog {
  Q_OBJECT

 public:
  ReportDialog(const QString& title, const QString& report, QWidget* parent = nullptr);

 private:
  QPlainTextEdit* ReportText = nullptr;
  QPushButton* CopyReport = nullptr;
  QPushButton* CloseReport = nullptr;
};

}  // namespace corvane
