#include "platform/qt/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

QString PhonebookToQt(const std::string& windows1252Text) {
  QStringDecoder decode("windows-1252");
  return decode(
      QByteArrayView(windows1252Text.data(), static_cast<qsizetype>(windows1252Text.size())));
}

std::string QtToPhonebook(const QString& text) {
  QStringEncoder encode("windows-1252");
  const QByteArray bytes = encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace corvane
