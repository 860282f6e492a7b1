// The registry file's line reader, which takes the file in parts as they are read: whatever
// the parts, a file gives the same lines as when it is read whole, in each of its encodings,
// with the line ends, continued hex data and a character cut at a part's end that the file
// holds.

#include "maintenance/registry_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "maintenance/registry_file.h"
#include "platform/native_text.h"

namespace corvane {
namespace {

std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// A source that hands out at most part bytes at a time.
RegistryByteSource InParts(const std::string& bytes, std::size_t part) {
  return [&bytes, part, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
    const std::size_t n = std::min({size, part, bytes.size() - at});
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return n;
  };
}

struct Line {
  std::u16string text;
  std::size_t number;
  bool operator==(const Line& other) const { return text == other.text && number == other.number; }
};

std::vector<Line> Lines(RegistryByteSource source) {
  RegistryLineReader reader(std::move(source));
  std::vector<Line> lines;
  RegistryLine line;
  while (reader.Next(line)) lines.push_back({line.text, line.number});
  return lines;
}

// Lines end at CR, LF and CRLF (a CR that ends a part as well); blank lines are skipped but
// counted; hex data goes on over a backslash and a blank or indented line, and stops before
// a key line.
constexpr char16_t kText[] =
    u"Windows Registry Editor Version 5.00\r\n\r\n"
    u"[HKEY_CURRENT_USER\\Caf\u00e9 \U0001F600]\r"
    u"\"Path\"=hex(1):43,00,\\\n"
    u"  3a,00,\\\r\n"
    u"\r\n"
    u"\"Name\"=\"ends in a backslash\\\\\"\r\n"
    u"\"Data\"=hex(1):41,00,\\\r\n"
    u"[HKEY_CURRENT_USER\\Next]\n"
    u"; the end, with no line end";

TEST(RegistryLineReader, TakesAFileInAnyPartsAsAWholeInEveryEncoding) {
  const std::vector<Line> expected = {
      {u"Windows Registry Editor Version 5.00", 1},
      {u"[HKEY_CURRENT_USER\\Caf\u00e9 \U0001F600]", 3},
      {u"\"Path\"=hex(1):43,00,3a,00,", 6},
      {u"\"Name\"=\"ends in a backslash\\\\\"", 7},
      {u"\"Data\"=hex(1):41,00,\\", 8},
      {u"[HKEY_CURRENT_USER\\Next]", 9},
      {u"; the end, with no line end", 10},
  };
  std::u16string plain(kText);
  // Windows-1252 holds neither the emoji nor anything past U+00FF.
  std::u16string latin = plain;
  latin.replace(latin.find(u"\U0001F600"), 2, u"\u00e9");
  std::vector<Line> latinExpected = expected;
  latinExpected[1].text = u"[HKEY_CURRENT_USER\\Caf\u00e9 \u00e9]";
  std::string windows1252;
  for (char16_t c : latin) windows1252.push_back(static_cast<char>(c));

  const struct {
    const char* encoding;
    std::string bytes;
    const std::vector<Line>& lines;
  } cases[] = {
      {"UTF-16LE", Utf16File(plain), expected},
      {"UTF-8", "\xEF\xBB\xBF" + Utf16ToUtf8(plain), expected},
      {"Windows-1252", windows1252, latinExpected},
  };
  for (const auto& c : cases) {
    for (const std::size_t part :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, c.bytes.size()}) {
      SCOPED_TRACE(std::string(c.encoding) + " in parts of " + std::to_string(part));
      EXPECT_EQ(Lines(InParts(c.bytes, part)), c.lines);
    }
  }
}

TEST(RegistryLineReader, AUtf16FileCutInACharacterIsRefusedWithOrWithoutItsSize) {
  const std::string bytes = Utf16File(u"REGEDIT4\r\n") + "\x41";
  const std::string cut = "The file is cut short: it ends in the middle of a character.";
  try {
    RegistryLineReader reader(InParts(bytes, 3), bytes.size());
    ADD_FAILURE() << "the size did not refuse it";
  } catch (const RegistryFileError& error) {
    EXPECT_EQ(error.what(), cut);
  }
  try {
    Lines(InParts(bytes, 3));
    ADD_FAILURE() << "the end did not refuse it";
  } catch (const RegistryFileError& error) {
    EXPECT_EQ(error.what(), cut);
  }
}

}  // namespace
}  // namespace corvane
