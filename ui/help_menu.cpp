/*
 * Builds the Help menu and the two modal windows it opens. Each menu action is connected to a slot
 * that first notes where the focus is, then runs its window through the shared services, so
 * control returns to the slot only when that window closes. The guide's text comes from a resource
 * compiled into the program, and the About text is put together on each call.
 */
#include "ui/help_menu.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtGlobal>

#include "ui/focus_chain.h"
#include "ui/window_seams.h"

#ifndef CORVANE_VERSION
// Must be a quoted string literal, since AboutText passes it to QStringLiteral.
#define CORVANE_VERSION "unknown"
#endif

namespace corvane {

UserGuideWindow::UserGuideWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UserGuide"));
  setWindowTitle(QStringLiteral("Corvane User Guide"));
  setAccessibleName(windowTitle());
  if (parent) setWindowIcon(parent->windowIcon());
  setSizeGripEnabled(true);

  GuideText = new QTextBrowser(this);
  GuideText->setObjectName(QStringLiteral("GuideText"));
  GuideText->setAccessibleName(QStringLiteral("User Guide"));
  // A clicked link must not make the browser load another page in place of the guide.
  GuideText->setOpenLinks(false);
  // The keyboard moves a cursor through the text, so that it can be selected and copied.
  GuideText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Tab moves on to Close instead of staying in the text.
  GuideText->setTabChangesFocus(true);
  // The classic 8 pt face suits captions; a page of text reads better a little larger.
  QFont reading = GuideText->font();
  reading.setPointSizeF(10);
  GuideText->setFont(reading);
  const QString guide = BuiltInGuide();
#if QT_CONFIG(textmarkdownreader)
  GuideText->setMarkdown(guide);
#else
  // Without Qt's Markdown reader the guide is shown with its markup characters visible.
  GuideText->setPlainText(guide);
#endif

  CloseGuide = new QPushButton(QStringLiteral("Close"), this);
  CloseGuide->setObjectName(QStringLiteral("CloseGuide"));
  CloseGuide->setAccessibleName(QStringLiteral("Close"));
  CloseGuide->setDefault(true);
  connect(CloseGuide, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(CloseGuide);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GuideText, 1);
  layout->addLayout(buttons);
  resize(640, 520);
  // The text, not Close, starts with the focus, so the arrow and page keys work in it from the
  // start.
  GuideText->setFocus();
}

// Returns an empty string when the resource cannot be opened; the window then still opens, with a
// blank page.
QString UserGuideWindow::BuiltInGuide() {
  QFile file(QStringLiteral(":/corvane/doc/user-guide.md"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The menu bar is the QObject parent and deletes this object, so a caller may create it with new
// and keep no pointer. The window and services are held by reference and must outlive it.
HelpMenu::HelpMenu(QWidget& window, WindowServices& services, QMenuBar& bar)
    : QObject(&bar), window_(window), services_(services) {
  mHelp = bar.addMenu(QStringLiteral("&Help"));
  mHelp->setObjectName(QStringLiteral("mHelp"));
  QAction* guide = mHelp->addAction(QStringLiteral("&User Guide"));
  guide->setObjectName(QStringLiteral("mHelpGuide"));
  QAction* about = mHelp->addAction(QStringLiteral("&About Corvane"));
  about->setObjectName(QStringLiteral("mHelpAbout"));
  connect(guide, &QAction::triggered, this, &HelpMenu::ShowUserGuide);
  connect(about, &QAction::triggered, this, &HelpMenu::ShowAbout);
}

void HelpMenu::ShowUserGuide() {
  // Declared before the dialog, so it is destroyed after it: the focus goes back once the guide is
  // gone.
  const FocusReturn focusBack(window_);
  UserGuideWindow window(&window_);
  RunModal(services_, window);
}

void HelpMenu::ShowAbout() {
  const FocusReturn focusBack(window_);
  ShowMessage(window_, services_, AboutText(), MessageIcon::Information, MessageButtons::Ok);
}

QString HelpMenu::AboutText() {
  QString text = QStringLiteral(
                     "Corvane %1\n\n"
                     "Keeps the references to Nimbra32 phonebooks that the address-book "
                     "provider offers to messaging programs.\n\n"
                     "Copyright 2026 The Corvane developers. Corvane is free software under "
                     "the MIT License.\n\n")
                     .arg(QStringLiteral(CORVANE_VERSION));
#ifdef _WIN32
  // The arg call binds to this literal before the append, so its %1 takes only the Qt version and
  // the text already built is not scanned again. qVersion gives the Qt loaded at run time, which
  // can differ from the one compiled against.
  text += QStringLiteral(
              "It ships with:\n"
              "- Qt %1 (GNU LGPL version 3), with the libraries built into it, FreeType, "
              "HarfBuzz, PCRE2, libpng, libjpeg and zlib among them;\n"
              "- SQLite (public domain), inside the phonebook library vbis4032.dll;\n"
              "- the mingw-w64 runtime: GCC's runtime libraries (GNU GPL version 3 with the "
              "GCC Runtime Library Exception) and winpthreads (MIT License).")
              .arg(QString::fromLatin1(qVersion()));
#else
  text += QStringLiteral(
              "It uses the system's:\n"
              "- Qt %1 (GNU LGPL version 3);\n"
              "- SQLite (public domain), for the settings store and the phonebook library.")
              .arg(QString::fromLatin1(qVersion()));
#endif
  return text;
}

}  // namespace corvane
