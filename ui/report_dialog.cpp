#include "ui/report_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

ReportDialog::ReportDialog(const QString& title, const QString& report, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ReportDialog"));
  setWindowTitle(title);
  setAccessibleName(title);
  if (parent) setWindowIcon(parent->windowIcon());

  ReportText = new QPlainTextEdit(report, this);
  ReportText->setObjectName(QStringLiteral("ReportText"));
  ReportText->setAccessibleName(QStringLiteral("Report"));
  ReportText->setReadOnly(true);
  // Read-only still lets the user select the text and copy it with the keyboard.
  ReportText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  ReportText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  ReportText->setTabChangesFocus(true);
  // Each line begins with its word (OK, Warning, Fault) in a column of its own width; a
  // font of one width for every character keeps the texts after it in line.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSizeF(font().pointSizeF());
  ReportText->setFont(fixed);

  CopyReport = new QPushButton(QStringLiteral("&Copy"), this);
  CopyReport->setObjectName(QStringLiteral("CopyReport"));
  CopyReport->setAccessibleName(QStringLiteral("Copy the report"));
  CloseReport = new QPushButton(QStringLiteral("Close"), this);
  CloseReport->setObjectName(QStringLiteral("CloseReport"));
  CloseReport->setAccessibleName(QStringLiteral("Close"));
  CloseReport->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CopyReport);
  buttons->addWidget(CloseReport);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ReportText, 1);
  layout->addLayout(buttons);

  connect(CopyReport, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(ReportText->toPlainText()); });
  connect(CloseReport, &QPushButton::clicked, this, &QDialog::accept);
  resize(760, 360);
  ReportText->setFocus();
}

}  // namespace corvane
