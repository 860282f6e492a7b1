// Windows-1252 through the system's code page 1252, whatever the ANSI code page is.

#include <windows.h>

#include "platform/qt/text_codec.h"

namespace corvane {

namespace {

constexpr UINT kWindows1252 = 1252;

}  // namespace

QString PhonebookToQt(const std::string& windows1252Text) {
  // The system routine treats a length of zero as an error, so an empty text is answered before it
  // is asked.
  if (windows1252Text.empty()) return QString();
  const int size = static_cast<int>(windows1252Text.size());
  // With no output buffer the call only measures. The explicit length, instead of -1, means that
  // no closing zero is counted: three bytes "abc" give 3, exactly what the second call fills.
  const int wide = MultiByteToWideChar(kWindows1252, 0, windows1252Text.data(), size, nullptr, 0);
  if (wide <= 0) return QString();
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(kWindows1252, 0, windows1252Text.data(), size, text.data(), wide);
  return QString::fromWCharArray(text.data(), wide);
}

std::string QtToPhonebook(const QString& text) {
  if (text.isEmpty()) return std::string();
  const std::wstring wide = text.toStdWString();
  const int size = static_cast<int>(wide.size());
  // Flags of 0 let a character that the code page lacks become a similar one or the system's
  // default character.
  const int bytes =
      WideCharToMultiByte(kWindows1252, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string encoded(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(kWindows1252, 0, wide.data(), size, encoded.data(), bytes, nullptr, nullptr);
  return encoded;
}

}  // namespace corvane
