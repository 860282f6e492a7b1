// On Windows the windows are drawn in the system's own faces: the faces they ask for are the
// Linux build's metric twins of these, so each stands for the system face here. Linked into
// the program only (an object library, so the start-up hook is kept), not into the tests,
// which measure captions in the faces the layouts were made for.

#include <QCoreApplication>
#include <QFont>

namespace {

void UseSystemFaces() {
  QFont::insertSubstitution(QStringLiteral("Liberation Sans"), QStringLiteral("MS Sans Serif"));
  QFont::insertSubstitution(QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(UseSystemFaces)
