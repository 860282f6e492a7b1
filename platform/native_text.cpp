/*
 * Converts texts between UTF-8, UTF-16, Windows-1252 and the platform's native encoding, keeping
 * no state between calls. The UTF-8 and UTF-16 routines work one code point at a time and replace
 * malformed input instead of failing. Off Windows the native pair is built on those two routines;
 * on Windows it goes through the system's ANSI code page conversions. The Windows-1252 routine is
 * a plain table lookup and does not depend on the platform.
 */
#include "platform/native_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace corvane {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Expects a code point up to U+10FFFF that is not a surrogate; the caller has checked this.
// U+1F600 becomes 0xF600 after the subtraction, which splits into 0xD83D and 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no sequence yields more units than it has bytes: four bytes give
  // two units, a bad byte gives one.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
    }
    // The length is still 0 for bytes that cannot start a sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
    // The size test keeps the loop below from reading past a sequence cut off at the end.
    bool valid = length > 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (valid && ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                  (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
      valid = false;
    }
    if (!valid) {
      out.push_back(kReplacement);
      // Only one byte is skipped, so a good character after a broken sequence survives: E2 82 41
      // gives two replacements and then "A".
      ++i;
      continue;
    }
    AppendCodePoint(out, cp);
    i += length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Reverses AppendCodePoint: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string Windows1252ToUtf16(std::string_view bytes) {
  // 0x80 to 0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character and keep their code.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and miss the table range.
    const unsigned char b = static_cast<unsigned char>(c);
    out.push_back(b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : static_cast<char16_t>(b));
  }
  return out;
}

#ifdef _WIN32

std::u16string NativeToUtf16(std::string_view native) {
  if (native.empty()) return {};
  const int size = static_cast<int>(native.size());
  // The first call only measures, the second fills the buffer. With an explicit size no
  // terminating null is counted.
  const int length = MultiByteToWideChar(CP_ACP, 0, native.data(), size, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, native.data(), size, reinterpret_cast<wchar_t*>(out.data()),
                      length);
  return out;
}

std::string Utf16ToNative(std::u16string_view text, bool* lossless) {
  // Set before the early return, so that an empty text counts as lossless.
  if (lossless) *lossless = true;
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int size = static_cast<int>(text.size());
  // No best-fit mapping: an "e" for an unknown accented letter would be a silent change.
  BOOL replaced = FALSE;
  const int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, size, out.data(), length, nullptr,
                      &replaced);
  if (lossless && replaced) *lossless = false;
  return out;
}

#else

std::u16string NativeToUtf16(std::string_view native) { return Utf8ToUtf16(native); }

// Only an unpaired surrogate has no UTF-8 form. The scan must pair surrogates exactly as
// Utf16ToUtf8 does, or the flag would disagree with the text returned. A U+FFFD already in the
// input does not count as a loss.
std::string Utf16ToNative(std::u16string_view text, bool* lossless) {
  if (lossless) {
    *lossless = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF;
      if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        *lossless = false;
      }
    }
  }
  return Utf16ToUtf8(text);
}

#endif

}  // namespace corvane
