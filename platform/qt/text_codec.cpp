#include "platform/qt/text_codec.h"

// The phonebook's Windows-1252 texts: text_codec_phonebook_icu.cpp (Qt's codecs, which need
// ICU) or text_codec_phonebook_win32.cpp (the system's code page 1252; Qt for Windows is
// built without ICU).

namespace corvane {

QString ToQt(const std::string& nativeText) {
#ifdef _WIN32
  return QString::fromLocal8Bit(nativeText.data(), static_cast<qsizetype>(nativeText.size()));
#else
  return QString::fromUtf8(nativeText.data(), static_cast<qsizetype>(nativeText.size()));
#endif
}

std::string FromQt(const QString& text) {
#ifdef _WIN32
  const QByteArray bytes = text.toLocal8Bit();
#else
  const QByteArray bytes = text.toUtf8();
#endif
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace corvane
