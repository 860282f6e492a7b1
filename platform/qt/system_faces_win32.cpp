// On Windows the windows are drawn in the system's own faces: the faces they ask for are the
// Linux build's metric twins of these, so each stands for the system face here. Linked into
// the program only (an object library, so the start-up hook is kept), not into the tests,
// which measure captions in the faces the layouts were made for.

#include <windows.h>

#include <QCoreApplication>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cwchar>

namespace {

// True when the system lists a family of exactly this name, as Qt's font database sees the
// families: by the name the enumeration reports, which is not a substitute's.
bool FamilyInstalled(const QString& family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  const int length = static_cast<int>(family.left(LF_FACESIZE - 1).toWCharArray(wanted.lfFaceName));
  wanted.lfFaceName[length] = L'\0';
  struct Search {
    const wchar_t* name;
    bool found;
  } search{wanted.lfFaceName, false};
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(
      screen, &wanted,
      // The system calls it as a FONTENUMPROCW: stdcall, which on x86 is not the default.
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) CALLBACK -> int {
        auto* search = reinterpret_cast<Search*>(data);
        search->found = _wcsicmp(font->lfFaceName, search->name) == 0;
        return search->found ? 0 : 1;
      },
      reinterpret_cast<LPARAM>(&search), 0);
  ReleaseDC(nullptr, screen);
  return search.found;
}

// A Linux face that the system has is what Qt draws anyway, with or without substitutes: Qt
// tries them only after the face itself. They would still cost the start-up a walk through
// every family on the system, which Qt makes when it first loads a font that has
// substitutes, so the Linux faces get theirs only where the system lacks the face.
void SubstituteWhereMissing(const QString& face, const QStringList& systemFaces) {
  if (!FamilyInstalled(face)) QFont::insertSubstitutions(face, systemFaces);
}

void UseSystemFaces() {
  // Qt draws no bitmap faces: where "MS Sans Serif" is only the system's bitmap one, its
  // outline successor of the same measure stands in, and under Wine the host's twin.
  SubstituteWhereMissing(QStringLiteral("Liberation Sans"),
                         {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")});
  SubstituteWhereMissing(QStringLiteral("Liberation Serif"), {QStringLiteral("Times New Roman")});
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(UseSystemFaces)
