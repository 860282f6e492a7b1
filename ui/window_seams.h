#pragma once

// The two modal seams every part of the main window shares: the message box titled with
// the program's title, and a modal window run through the services' modal seam.

#include <QString>

#include "platform/qt/dialogs.h"

class QDialog;
class QWidget;

namespace corvane {

struct WindowServices;

// A message box over window, titled AppTitle; the focus goes back where it was.
MessageAnswer ShowMessage(QWidget& window, WindowServices& services, const QString& text,
                          MessageIcon icon, MessageButtons buttons = MessageButtons::Ok);
// Shows window modally and returns once it has closed: through the services' modal seam,
// QDialog::exec without one.
void RunModal(WindowServices& services, QDialog& window);

}  // namespace corvane
