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

  ReportText = new QPlainTextEdit(report, this);
  ReportText->setObjectName(QStringLiteral("ReportText"));
  ReportText->setAccessibleName(QStringLiteral("Report"));
  ReportText->setReadOnly(true);
  // Read-only still lets the user select the text and copy it with the keyboard.
  ReportText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  ReportText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  ReportText->setTabChangesFocus(true);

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
  resize(620, 360);
  ReportText->setFocus();
}

}  // namespace corvane
