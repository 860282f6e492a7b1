#include "platform/ini_text.h"

#include <cstring>

namespace corvane {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool NamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// The routines take names as C strings: whatever follows a zero character is not seen.
std::string_view UpToZero(std::string_view s) {
  const std::size_t zero = s.find('\0');
  return zero == std::string_view::npos ? s : s.substr(0, zero);
}

bool IsUtf16(std::string_view text) {
  return text.size() >= 2 &&
         ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
}

std::size_t BodyStart(std::string_view text) {
  return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

struct Line {
  std::size_t begin = 0;       // first byte of the line
  std::size_t contentEnd = 0;  // first byte of its line end, or the end of the text
  std::size_t end = 0;         // first byte of the next line
};

// Walks the lines of a text. The next CR and the next LF are each found with one memchr and
// kept until passed, so a text is scanned about twice at memchr speed whatever its line ends.
class LineCursor {
 public:
  LineCursor(std::string_view text, std::size_t start) : text_(text), pos_(start) {
    nextCr_ = Find('\r');
    nextLf_ = Find('\n');
  }

  bool Next(Line& line) {
    if (pos_ >= text_.size()) return false;
    if (nextCr_ < pos_) nextCr_ = Find('\r');
    if (nextLf_ < pos_) nextLf_ = Find('\n');
    const std::size_t brk = nextCr_ < nextLf_ ? nextCr_ : nextLf_;
    line.begin = pos_;
    line.contentEnd = brk;
    if (brk == text_.size()) {
      line.end = brk;
    } else if (text_[brk] == '\r' && brk + 1 < text_.size() && text_[brk + 1] == '\n') {
      line.end = brk + 2;
    } else {
      line.end = brk + 1;
    }
    pos_ = line.end;
    return true;
  }

 private:
  std::size_t Find(char c) const {
    if (pos_ >= text_.size()) return text_.size();
    const void* hit = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
               : text_.size();
  }

  std::string_view text_;
  std::size_t pos_;
  std::size_t nextCr_;
  std::size_t nextLf_;
};

enum class LineKind { Blank, Header, Entry };

// One line split into its parts; offsets are into the whole text.
struct ParsedLine {
  LineKind kind = LineKind::Blank;
  std::string_view name;       // section name of a header, key of an entry
  bool hasValue = false;       // the entry has an "="
  std::size_t valueBegin = 0;  // first byte of the value, blanks after "=" skipped
  std::size_t trimmedEnd = 0;  // end of the line without trailing blanks
};

ParsedLine Parse(std::string_view text, const Line& line) {
  ParsedLine parsed;
  std::size_t b = line.begin;
  std::size_t e = line.contentEnd;
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  parsed.trimmedEnd = e;
  if (b == e) return parsed;
  const std::string_view body = text.substr(b, e - b);
  if (body.front() == '[') {
    const std::size_t close = body.rfind(']');
    if (close != std::string_view::npos) {
      parsed.kind = LineKind::Header;
      parsed.name = Trim(body.substr(1, close - 1));
      return parsed;
    }
  }
  parsed.kind = LineKind::Entry;
  const std::size_t eq = body.find('=');
  if (eq == std::string_view::npos) {
    parsed.name = body;
    return parsed;
  }
  parsed.name = Trim(body.substr(0, eq));
  parsed.hasValue = true;
  std::size_t v = b + eq + 1;
  while (v < e && IsBlank(text[v])) ++v;
  parsed.valueBegin = v;
  return parsed;
}

// A header line is found by its first non-blank character alone, so lines of sections that
// are not looked into cost one or two byte tests each.
bool MaybeHeader(std::string_view text, const Line& line) {
  for (std::size_t i = line.begin; i < line.contentEnd; ++i) {
    if (!IsBlank(text[i])) return text[i] == '[';
  }
  return false;
}

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string_view DetectLineEnd(std::string_view text) {
  const std::size_t brk = text.find_first_of("\r\n");
  if (brk == std::string_view::npos) return "\r\n";
  if (text[brk] == '\n') return "\n";
  return (brk + 1 < text.size() && text[brk + 1] == '\n') ? "\r\n" : "\r";
}

std::string Spliced(std::string_view text, std::size_t from, std::size_t to,
                    std::string_view insert) {
  std::string out;
  out.reserve(text.size() - (to - from) + insert.size());
  out.append(text.substr(0, from));
  out.append(insert);
  out.append(text.substr(to));
  return out;
}

}  // namespace

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
  if (IsUtf16(text)) return std::nullopt;
  section = Trim(UpToZero(section));
  key = Trim(UpToZero(key));
  LineCursor cursor(text, BodyStart(text));
  // The lines before the first header form the section with the empty name.
  bool inSection = section.empty();
  Line line;
  while (cursor.Next(line)) {
    if (!inSection && !MaybeHeader(text, line)) continue;
    const ParsedLine parsed = Parse(text, line);
    if (parsed.kind == LineKind::Header) {
      // Only the first section of a name counts, so its end ends the search.
      if (inSection) return std::nullopt;
      inSection = NamesMatch(parsed.name, section);
      continue;
    }
    if (!inSection || parsed.kind != LineKind::Entry || !NamesMatch(parsed.name, key)) continue;
    if (!parsed.hasValue) return std::nullopt;
    const std::string_view value =
        text.substr(parsed.valueBegin, parsed.trimmedEnd - parsed.valueBegin);
    return StripQuotes(UpToZero(value));
  }
  return std::nullopt;
}

std::string_view IniReadDefault(std::string_view defaultValue) {
  defaultValue = UpToZero(defaultValue);
  std::size_t size = defaultValue.size();
  while (size > 1 && defaultValue[size - 1] == ' ') --size;
  return defaultValue.substr(0, size);
}

bool IniEntryWritable(std::string_view section, std::string_view key, std::string_view value) {
  for (std::string_view part : {section, key, value}) {
    if (part.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  }
  const std::string_view name = Trim(key);
  return name.find('=') == std::string_view::npos && (name.empty() || name.front() != '[');
}

namespace {

// One edit of a text: the bytes [from, to) replaced by insert.
struct Splice {
  std::size_t from = 0;
  std::size_t to = 0;
  std::string insert;
};

std::optional<Splice> EntrySplice(std::string_view text, std::string_view section,
                                  std::string_view key, std::string_view value) {
  if (!IniEntryWritable(section, key, value) || IsUtf16(text)) return std::nullopt;
  section = Trim(section);
  key = Trim(key);
  const std::string_view lineEnd = DetectLineEnd(text);
  std::string entry;
  entry.reserve(key.size() + 1 + value.size());
  entry.append(key).append("=").append(value);

  const std::size_t bodyStart = BodyStart(text);
  LineCursor cursor(text, bodyStart);
  bool inSection = section.empty();
  bool found = inSection;
  bool haveLast = false;
  Line last;  // the section's last non-blank line, header included
  Line line;
  while (cursor.Next(line)) {
    if (!inSection && !MaybeHeader(text, line)) continue;
    const ParsedLine parsed = Parse(text, line);
    if (parsed.kind == LineKind::Header) {
      if (inSection) break;
      if (!found && NamesMatch(parsed.name, section)) {
        inSection = found = true;
        last = line;
        haveLast = true;
      }
      continue;
    }
    if (!inSection || parsed.kind == LineKind::Blank) continue;
    last = line;
    haveLast = true;
    if (!NamesMatch(parsed.name, key)) continue;
    // The key keeps its spelling and the blanks before its value; the rest of the line's
    // content is the new value.
    if (parsed.hasValue) return Splice{parsed.valueBegin, line.contentEnd, std::string(value)};
    std::string assignment = "=";
    assignment.append(value);
    return Splice{parsed.trimmedEnd, line.contentEnd, std::move(assignment)};
  }

  if (found) {
    if (!haveLast) {
      std::string insert = entry;
      insert.append(lineEnd);
      // A key written first in a file without a byte order mark must not begin with one:
      // the reader would take the whole file for UTF-16, or those bytes for the mark.
      if (bodyStart == 0) {
        std::string start = insert;
        start.append(text.substr(0, kUtf8Bom.size()));
        if (IsUtf16(start) || BodyStart(start) != 0) return std::nullopt;
      }
      return Splice{bodyStart, bodyStart, std::move(insert)};
    }
    if (last.end > last.contentEnd) {
      std::string insert = entry;
      insert.append(lineEnd);
      return Splice{last.end, last.end, std::move(insert)};
    }
    std::string insert(lineEnd);
    insert.append(entry);
    return Splice{last.contentEnd, last.contentEnd, std::move(insert)};
  }

  std::string insert;
  const bool open = text.size() > bodyStart && text.back() != '\r' && text.back() != '\n';
  if (open) insert.append(lineEnd);
  insert.append("[").append(section).append("]").append(lineEnd).append(entry);
  if (!open) insert.append(lineEnd);
  return Splice{text.size(), text.size(), std::move(insert)};
}

}  // namespace

std::optional<std::string> IniTextWithEntry(std::string_view text, std::string_view section,
                                            std::string_view key, std::string_view value) {
  const std::optional<Splice> splice = EntrySplice(text, section, key, value);
  if (!splice) return std::nullopt;
  return Spliced(text, splice->from, splice->to, splice->insert);
}

std::optional<bool> WriteIniEntry(std::string& text, std::string_view section, std::string_view key,
                                  std::string_view value) {
  const std::optional<Splice> splice = EntrySplice(text, section, key, value);
  if (!splice) return std::nullopt;
  const std::size_t length = splice->to - splice->from;
  if (text.compare(splice->from, length, splice->insert) == 0) return false;
  text.replace(splice->from, length, splice->insert);
  return true;
}

}  // namespace corvane
