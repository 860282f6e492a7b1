#include "ui/report_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The system's own face of one width for every character, where the system has it. Under
// Wine the face named for it ("Courier New") is often missing and the font matcher falls
// back on a proportional serif face: then the first of the usual fixed-width faces that the
// system has stands in, else any fixed-width face it has.
QFont FixedPitchFace() {
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (QFontInfo(fixed).fixedPitch()) return fixed;
  const QStringList families = QFontDatabase::families();
  const auto installed = [&](const QString& family) {
    return families.contains(family, Qt::CaseInsensitive) && QFontDatabase::isFixedPitch(family);
  };
  for (const char* usual : {"Courier New", "Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono",
                            "Lucida Console", "Consolas", "Courier"}) {
    const QString family = QString::fromLatin1(usual);
    if (installed(family)) return QFont(family);
  }
  for (const QString& family : families) {
    if (QFontDatabase::isFixedPitch(family) && QFontDatabase::isScalable(family))
      return QFont(family);
  }
  return fixed;
}

}  // namespace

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
  QFont fixed = FixedPitchFace();
  fixed.setPointSizeF(font().pointSizeF());
  // Smoothed, as every face of the windows (look.h): drawn in black and white at this size,
  // thin strokes can be lost.
  fixed.setStyleStrategy(QFont::PreferAntialias);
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
