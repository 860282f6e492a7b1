#include "ui/window_seams.h"

#include <QDialog>

#include "platform/qt/text_codec.h"
#include "ui/focus_chain.h"
#include "ui/window_services.h"

namespace corvane {

MessageAnswer ShowMessage(QWidget& window, WindowServices& services, const QString& text,
                          MessageIcon icon, MessageButtons buttons) {
  const FocusReturn focusBack(window);
  return services.messages.Show(&window, ToQt(services.state.AppTitle), text, icon, buttons);
}

void RunModal(WindowServices& services, QDialog& window) {
  if (services.modals) {
    services.modals->Run(window);
  } else {
    window.exec();
  }
}

}  // namespace corvane
