// On Windows the windows are drawn in the system's own faces: the faces they ask for are the
// Linux build's metric twins of these, so each stands for the system face here. Linked into
// the program only (an object library, so the start-up hook is kept), not into the tests,
// which measure captions in the faces the layouts were made for.

#include <QCoreApplication>
#include <QFont>

namespace {

void UseSystemFaces() {
  // Qt draws no bitmap faces: where "MS Sans Serif" is only the system's bitmap one, its
  // outline successor of the same measure stands in, and under Wine the host's twin.
  QFont::insertSubstitutions(
      QStringLiteral("Liberation Sans"),
      {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")});
  QFont::insertSubstitution(QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(UseSystemFaces)
