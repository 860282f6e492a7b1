/*
 * Turns a byte source into logical lines and takes single key or value lines apart. The
 * constructor settles the encoding from the first bytes; after that Fill appends parts to bytes_,
 * ReadPhysical cuts one line off at at_ and decodes it, and Next drops blank lines and joins
 * continued hex data. Since Fill may move the unread bytes to the front, positions in bytes_ hold
 * across it only when counted from at_. A caller passes a value line to SplitValueLine and the
 * data it yields to DecodeValueData, and a key line to KeyLinePath. Malformed input surfaces as
 * RegistryFileError, mostly with the line's number.
 */
#include "maintenance/registry_lines.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "maintenance/registry_file.h"
#include "platform/native_text.h"

namespace corvane {

namespace {

constexpr std::size_t kPart = 64 * 1024;

std::u16string_view Trimmed(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  return text.substr(begin, end - begin);
}

std::size_t SkipBlanks(std::u16string_view text, std::size_t pos) {
  while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  return pos;
}

// A quoted text from text[pos] (the opening quote) on; pos ends behind the closing quote.
std::optional<std::u16string> ReadQuoted(std::u16string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != u'"') return std::nullopt;
  std::u16string out;
  for (++pos; pos < text.size(); ++pos) {
    const char16_t c = text[pos];
    if (c == u'"') {
      ++pos;
      return out;
    }
    // A backslash that is the very last character has nothing to escape: it is kept as it is, and
    // the text then counts as not closed.
    if (c == u'\\' && pos + 1 < text.size()) {
      const char16_t next = text[++pos];
      // The registry editor escapes only these two; Wine's also writes \n and \r.
      if (next == u'\\' || next == u'"') {
        out.push_back(next);
      } else if (next == u'n') {
        out.push_back(u'\n');
      } else if (next == u'r') {
        out.push_back(u'\r');
      } else if (next == u'0') {
        out.push_back(u'\0');
      } else {
        // An unknown escape keeps both characters, so \x stays \x.
        out.push_back(u'\\');
        out.push_back(next);
      }
      continue;
    }
    out.push_back(c);
  }
  return std::nullopt;
}

// Takes pairs of exactly two hex digits parted by commas: "41, 00" gives the bytes 0x41 and 0x00.
// An empty list gives no bytes and a comma at the end is accepted, while "4" or "41 42" gives
// nullopt.
std::optional<std::string> HexBytes(std::u16string_view list) {
  std::string bytes;
  std::size_t i = 0;
  auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  while (i < list.size()) {
    while (i < list.size() && (list[i] == u' ' || list[i] == u'\t')) ++i;
    if (i >= list.size()) break;
    if (i + 1 >= list.size() || digit(list[i]) < 0 || digit(list[i + 1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(digit(list[i]) * 16 + digit(list[i + 1])));
    i += 2;
    while (i < list.size() && (list[i] == u' ' || list[i] == u'\t')) ++i;
    if (i < list.size()) {
      if (list[i] != u',') return std::nullopt;
      ++i;
    }
  }
  return bytes;
}

std::u16string Utf16LeUnits(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first: AC 20 becomes 0x20AC. Without the unsigned casts a byte from 0x80
    // up could be sign-extended and spoil the high half.
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return text;
}

// The name of a value line and where its data begins; nullopt with the reason's message when
// the line is not one.
struct ValueStart {
  std::u16string name;
  bool isDefault = false;
  // An offset into the line, equal to its length when nothing follows "="; it means something only
  // while problem is null.
  std::size_t data = 0;
  const char* problem = nullptr;
};

// Shared by Next, which only needs to know whether hex data begins here, and SplitValueLine, which
// turns a problem into an exception. For "A" = "x" the closing quote is passed at 3, "=" stands at
// 4 and data is 6.
ValueStart FindValueStart(std::u16string_view line) {
  ValueStart start;
  std::size_t pos = 0;
  if (!line.empty() && line[0] == u'@') {
    start.isDefault = true;
    pos = 1;
  } else {
    std::optional<std::u16string> quoted = ReadQuoted(line, pos);
    if (!quoted) {
      start.problem = " is neither a key nor a value.";
      return start;
    }
    start.name = std::move(*quoted);
  }
  pos = SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos] != u'=') {
    start.problem = " has a value name without \"=\".";
    return start;
  }
  start.data = SkipBlanks(line, pos + 1);
  return start;
}

// The texts passed as what begin with a blank, as they follow the number directly.
RegistryFileError LineError(std::size_t number, const std::string& what) {
  return RegistryFileError("Line " + std::to_string(number) + what);
}

}  // namespace

RegistryByteSource BytesSource(std::string_view bytes) {
  // The captured view shrinks with each call, so it is the reading position; once it is empty the
  // call returns 0, which means the end.
  return [bytes](char* buffer, std::size_t size) mutable {
    const std::size_t n = std::min(size, bytes.size());
    std::memcpy(buffer, bytes.data(), n);
    bytes.remove_prefix(n);
    return n;
  };
}

RegistryLineReader::RegistryLineReader(RegistryByteSource source, std::optional<std::uint64_t> size)
    : source_(std::move(source)) {
  // A source may return fewer bytes than asked, so this goes on until the longest mark, three
  // bytes, can be told or the file ends.
  while (bytes_.size() < 3 && Fill()) {
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes_[i]); };
  if (bytes_.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    encoding_ = Encoding::kUtf16Le;
    at_ = 2;
    // The size counts the mark too, but that is two bytes and leaves odd or even unchanged.
    if (size && *size % 2 != 0) {
      throw RegistryFileError("The file is cut short: it ends in the middle of a character.");
    }
  } else if (bytes_.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    encoding_ = Encoding::kUtf8;
    at_ = 3;
  }
}

bool RegistryLineReader::Fill() {
  if (ended_) return false;
  // Taken bytes are dropped only once they make up half the buffer, so each move shifts no more
  // bytes than were taken and the total cost stays linear.
  if (at_ > 0 && at_ >= bytes_.size() / 2) {
    bytes_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t had = bytes_.size();
  bytes_.resize(had + kPart);
  const std::size_t got = source_(bytes_.data() + had, kPart);
  bytes_.resize(had + got);
  total_ += got;
  if (got == 0) {
    ended_ = true;
    // total_ also counts the bytes already erased, so it tells the whole file's length here.
    if (encoding_ == Encoding::kUtf16Le && total_ % 2 != 0) {
      throw RegistryFileError("The file is cut short: it ends in the middle of a character.");
    }
  }
  return got > 0;
}

std::u16string RegistryLineReader::Decode(std::size_t from, std::size_t to) const {
  const std::string_view part = std::string_view(bytes_).substr(from, to - from);
  switch (encoding_) {
    case Encoding::kUtf16Le:
      return Utf16LeUnits(part);
    case Encoding::kUtf8:
      return Utf8ToUtf16(part);
    case Encoding::kWindows1252:
      break;
  }
  return Windows1252ToUtf16(part);
}

// CR and LF bytes (units in UTF-16) end a line wherever they are: neither is ever part of a
// longer character, so each line is decoded on its own as the whole file would be.
bool RegistryLineReader::ReadPhysical(std::u16string& line) {
  if (ahead_) {
    line = std::move(*ahead_);
    // PeekPhysical took this line's number back, so it is counted now that the line is really
    // taken.
    ahead_.reset();
    ++number_;
    return true;
  }
  const std::size_t step = encoding_ == Encoding::kUtf16Le ? 2 : 1;
  const auto unit = [&](std::size_t i) -> char16_t {
    if (step == 1) return static_cast<unsigned char>(bytes_[i]);
    return static_cast<char16_t>(static_cast<unsigned char>(bytes_[i]) |
                                 (static_cast<unsigned char>(bytes_[i + 1]) << 8));
  };
  std::size_t i = at_;
  for (;;) {
    while (i + step <= bytes_.size()) {
      const char16_t c = unit(i);
      if (c != u'\r' && c != u'\n') {
        i += step;
        continue;
      }
      // With the CR as the last unit in the buffer, a CRLF split between two parts would otherwise
      // count as two line ends and put later line numbers off by one.
      if (c == u'\r' && i + 2 * step > bytes_.size() && !ended_) break;  // an LF may follow
      line = Decode(at_, i);
      i += step;
      if (c == u'\r' && i + step <= bytes_.size() && unit(i) == u'\n') i += step;
      at_ = i;
      ++number_;
      return true;
    }
    if (ended_) break;
    // Kept as a distance because Fill may change at_. After a waiting CR it points at that CR,
    // which is then looked at again.
    const std::size_t seen = i - at_;
    Fill();  // at the end, the units seen are looked at once more as the last ones
    i = at_ + seen;
  }
  // The end of the file: what follows the last line end is a line when it holds anything.
  if (bytes_.size() - at_ < step) {
    at_ = bytes_.size();
    return false;
  }
  line = Decode(at_, bytes_.size());
  at_ = bytes_.size();
  ++number_;
  return true;
}

bool RegistryLineReader::PeekPhysical(const std::u16string*& line) {
  if (!ahead_) {
    std::u16string next;
    if (!ReadPhysical(next)) return false;
    // A line merely looked at must not change the number reported for the current one.
    --number_;
    ahead_ = std::move(next);
  }
  line = &*ahead_;
  return true;
}

bool RegistryLineReader::Next(RegistryLine& line) {
  std::u16string text;
  std::u16string_view trimmed;
  do {
    if (!ReadPhysical(text)) return false;
    trimmed = Trimmed(text);
  } while (trimmed.empty());
  line.text.assign(trimmed);
  line.number = number_;
  // Hex data alone goes on over lines that end in a backslash. Behind a text or in a comment
  // the backslash is the line's own: the next line is read for itself, so that a key line
  // after it is never taken into this reference's value.
  if (line.text[0] != u'@' && line.text[0] != u'"') return true;
  const ValueStart start = FindValueStart(line.text);
  // A line that is no proper value is returned unchanged; SplitValueLine reports it if the caller
  // asks for its parts.
  if (start.problem || line.text.compare(start.data, 3, u"hex") != 0) return true;
  const std::u16string* next = nullptr;
  while (line.text.back() == u'\\' && PeekPhysical(next)) {
    const std::u16string_view more = Trimmed(*next);
    // A key line ends the data even after a backslash.
    if (!more.empty() && more[0] == u'[') break;
    line.text.pop_back();
    line.text += more;
    // Only after the append, since more is a view into ahead_.
    ahead_.reset();
    line.number = ++number_;
  }
  return true;
}

RegistryValueLine SplitValueLine(const RegistryLine& line) {
  ValueStart start = FindValueStart(line.text);
  if (start.problem) throw LineError(line.number, start.problem);
  RegistryValueLine value;
  value.name = std::move(start.name);
  value.isDefault = start.isDefault;
  value.data = std::u16string_view(line.text).substr(start.data);
  return value;
}

// Whatever matches no branch, such as dword or plain hex data, stays kOther without an error.
RegistryValueData DecodeValueData(std::u16string_view data, bool oldFormat,
                                  std::size_t lineNumber) {
  RegistryValueData value;
  if (!data.empty() && data[0] == u'"') {
    std::size_t at = 0;
    std::optional<std::u16string> text = ReadQuoted(data, at);
    // Behind the closing quote only blanks or a comment opened by ";" may follow; anything else is
    // refused.
    const std::u16string_view rest = Trimmed(data.substr(std::min(at, data.size())));
    if (!text || (!rest.empty() && rest[0] != u';')) {
      throw LineError(lineNumber, " has a text value that is not closed.");
    }
    value.kind = RegistryValueData::Kind::kText;
    value.text = std::move(*text);
  } else if (data == u"-") {
    value.kind = RegistryValueData::Kind::kRemoval;
  } else if (data.substr(0, 7) == u"hex(1):") {
    const std::optional<std::string> raw = HexBytes(data.substr(7));
    if (!raw) throw LineError(lineNumber, " has hex data that cannot be read.");
    value.kind = RegistryValueData::Kind::kText;
    // In UTF-16LE 41,00,42,00,00,00 gives "AB" once the zeros at the end are dropped; an odd last
    // byte is ignored.
    value.text = oldFormat ? Windows1252ToUtf16(*raw) : Utf16LeUnits(*raw);
    while (!value.text.empty() && value.text.back() == u'\0') value.text.pop_back();
  }
  return value;
}

// The line must begin with "[", as its first character is cut off unchecked. The last "]" closes
// the path, so [A]B] gives A]B, and text behind it is ignored.
std::u16string KeyLinePath(const RegistryLine& line) {
  const std::size_t close = line.text.rfind(u']');
  if (close == std::u16string::npos) {
    throw LineError(line.number, " opens a key with \"[\" but does not close it.");
  }
  return line.text.substr(1, close - 1);
}

}  // namespace corvane
