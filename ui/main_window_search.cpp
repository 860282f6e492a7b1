// The search features inside Frame2: the field, logic and overlay choices.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/main_window.h"
#include "ui/twips.h"

namespace corvane {

void MainWindow::CreateSearchControls() {
  auto label = [this](const char* name, const char* caption, QRect place) {
    auto* control = new QLabel(QString::fromLatin1(caption), Frame2);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
  };
  Label10 = label("Label10", "---  Search Features for Filtering Telephone Book Entries  ---",
                  TwipsRect(1380, 4140, 4335, 285));
  Label7 = label("Label7", "Search Field", TwipsRect(180, 4470, 1155, 225));
  Label9 = label("Label9", "Search Logic", TwipsRect(2460, 4470, 1155, 225));
  Label8 = label("Label8", "Search Value", TwipsRect(4140, 4470, 2925, 225));
  SearchField = new QComboBox(Frame2);
  SearchField->setObjectName(QStringLiteral("SearchField"));
  SearchField->setEditable(true);
  SearchField->setGeometry(TwipsRect(180, 4680, 2025, 315));
  Logic = new QComboBox(Frame2);
  Logic->setObjectName(QStringLiteral("Logic"));
  Logic->setEditable(true);
  Logic->setGeometry(TwipsRect(2460, 4665, 1395, 315));
  SearchValue = new QLineEdit(Frame2);
  SearchValue->setObjectName(QStringLiteral("SearchValue"));
  SearchValue->setGeometry(TwipsRect(4140, 4665, 2925, 315));
  SearchValueTwo = new QLineEdit(Frame2);
  SearchValueTwo->setObjectName(QStringLiteral("SearchValueTwo"));
  SearchValueTwo->setGeometry(TwipsRect(4140, 5040, 2925, 315));
  SearchValueTwo->hide();
  OverlayList = new QComboBox(Frame2);
  OverlayList->setObjectName(QStringLiteral("OverlayList"));
  OverlayList->setEditable(true);
  OverlayList->setInsertPolicy(QComboBox::NoInsert);
  OverlayList->setGeometry(TwipsRect(4620, 4665, 2925, 315));
  OverlayList->hide();
  OmitChecked = new QCheckBox(QStringLiteral("Omit Entries where the Electronic Address is blank."), Frame2);
  OmitChecked->setObjectName(QStringLiteral("OmitChecked"));
  OmitChecked->setGeometry(TwipsRect(180, 5580, 4065, 225));
}

void MainWindow::ConnectSearchControls() {}
void MainWindow::FieldChoice() {}
void MainWindow::LogicChoice() {}
void MainWindow::OverlayChoice() {}

}  // namespace corvane
