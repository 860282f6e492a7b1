#pragma once

// Conversions between the settings store's native texts and UTF-16, the form of a registry
// file. Native texts are UTF-8 off Windows and the ANSI code page on Windows, as the store
// keeps them.

#include <string>
#include <string_view>

namespace corvane {

// The native text as UTF-16. Bytes that are not valid in the native encoding become U+FFFD.
std::u16string NativeToUtf16(std::string_view native);
// The UTF-16 text as a native text; false in lossless when a character has no native form
// (it is then replaced), so that a caller can refuse rather than store a changed value.
std::string Utf16ToNative(std::u16string_view text, bool* lossless = nullptr);

// Windows-1252 bytes as UTF-16, on every platform (the older registry file format and the
// phonebook's texts use it). The five bytes without a character map to the C1 controls.
std::u16string Windows1252ToUtf16(std::string_view bytes);

// UTF-8 and UTF-16 on every platform; invalid input becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace corvane
