// Windows-1252 through Qt's codecs (ICU).

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/qt/text_codec.h"

namespace corvane {

// The view carries an explicit length, so zero bytes inside a text are decoded like any other;
// byte 0x80 becomes U+20AC, the euro sign.
QString PhonebookToQt(const std::string& windows1252Text) {
  QStringDecoder decode("windows-1252");
  return decode(
      QByteArrayView(windows1252Text.data(), static_cast<qsizetype>(windows1252Text.size())));
}

std::string QtToPhonebook(const QString& text) {
  // A fresh encoder for each call, so no conversion state passes between texts.
  QStringEncoder encode("windows-1252");
  const QByteArray bytes = encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace corvane
