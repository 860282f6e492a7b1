// The reference editor inside Frame2: loading the selected reference, the inline new
// reference, Browse and Apply.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/main_window.h"
#include "ui/twips.h"

namespace corvane {

void MainWindow::CreateEditorControls() {
  auto label = [this](const char* name, const char* caption, QRect place) {
    auto* control = new QLabel(QString::fromLatin1(caption), Frame2);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
  };
  Label6 = label("Label6", "Location of the Referenced Nimbra32 Telephone Book",
                 TwipsRect(180, 1920, 5865, 285));
  BrosweTB = new QPushButton(QStringLiteral("Browse"), Frame2);
  BrosweTB->setObjectName(QStringLiteral("BrosweTB"));
  BrosweTB->setGeometry(TwipsRect(6090, 1830, 975, 285));
  TBPath = new QLineEdit(Frame2);
  TBPath->setObjectName(QStringLiteral("TBPath"));
  TBPath->setGeometry(TwipsRect(180, 2190, 6900, 315));
  Label1 = label("Label1", "Descriptive Reference to the Selected Nimbra32 Telephone Book",
                 TwipsRect(180, 2640, 5865, 285));
  DisplayName = new QLineEdit(Frame2);
  DisplayName->setObjectName(QStringLiteral("DisplayName"));
  DisplayName->setGeometry(TwipsRect(180, 2910, 6900, 315));
  Label4 = label("Label4", "Display Name As ...", TwipsRect(180, 3390, 1695, 195));
  ABDisplayNameFormat[0] = new QRadioButton(QStringLiteral("Last, First"), Frame2);
  ABDisplayNameFormat[0]->setObjectName(QStringLiteral("ABDisplayNameFormat(0)"));
  ABDisplayNameFormat[0]->setGeometry(TwipsRect(150, 3660, 1005, 225));
  ABDisplayNameFormat[1] = new QRadioButton(QStringLiteral("First, Last"), Frame2);
  ABDisplayNameFormat[1]->setObjectName(QStringLiteral("ABDisplayNameFormat(1)"));
  ABDisplayNameFormat[1]->setGeometry(TwipsRect(1170, 3660, 1035, 225));
  Label3 = label("Label3", "Telephone Number Field (1-20) Containing Electronic Address ...",
                 TwipsRect(2340, 3480, 2355, 465));
  Label3->setWordWrap(true);
  eMailField = new QLineEdit(Frame2);
  eMailField->setObjectName(QStringLiteral("eMailField"));
  eMailField->setGeometry(TwipsRect(4770, 3510, 435, 315));
  CancelNew = new QPushButton(QStringLiteral("Cancel"), Frame2);
  CancelNew->setObjectName(QStringLiteral("CancelNew"));
  CancelNew->setGeometry(TwipsRect(5340, 3555, 820, 285));
  ApplyNewData = new QPushButton(QStringLiteral("Apply"), Frame2);
  ApplyNewData->setObjectName(QStringLiteral("ApplyNewData"));
  ApplyNewData->setGeometry(TwipsRect(6240, 3555, 820, 285));
}

void MainWindow::ConnectEditor() {}
void MainWindow::SelectListEntry(int) {}
void MainWindow::LoadSelectedReference() {}
void MainWindow::NewReferenceInPanel() {}
void MainWindow::BrowseForPhonebook() {}
void MainWindow::ApplyReference() {}

}  // namespace corvane
