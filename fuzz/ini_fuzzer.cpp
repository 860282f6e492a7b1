// The portable INI routines on arbitrary files and entries. Each input is a file's bytes
// and one entry to write into it (and a flag that makes the file read-only). The writer
// must leave every line it does not write byte for byte as it was, and the reader must
// then give back the value as the routines read any value (blanks around it and one pair
// of quotes removed). A write that is refused leaves the file exactly as it was.
//
// Input: one byte of flags, then section, key and value (each a length byte and its
// bytes), then the file's bytes.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_files.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ini: %s\n", what);
  std::abort();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Unquoted(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

// An entry that cannot be one line of the file, or whose key would read as something else.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  for (std::string_view part : {section, key, value}) {
    if (part.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  }
  const std::string_view name = Trim(key);
  return name.find('=') == std::string_view::npos && (name.empty() || name.front() != '[');
}

struct Line {
  std::string_view content, end;
  bool operator==(const Line&) const = default;
};

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t brk = text.find_first_of("\r\n");
    if (brk == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    const std::size_t length =
        (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1;
    lines.push_back({text.substr(0, brk), text.substr(brk, length)});
    text.remove_prefix(brk + length);
  }
  return lines;
}

std::string_view LineEndOf(std::string_view text) {
  for (const Line& line : Lines(text)) {
    if (!line.end.empty()) return line.end;
  }
  return "\r\n";
}

// The line that held the key: everything up to its "=" and the blanks after it kept (an "="
// added after the trimmed line when it had none), the rest the new value.
bool ReplacedLine(const Line& before, const Line& after, std::string_view value) {
  if (before.end != after.end || after.content.size() < value.size()) return false;
  if (after.content.substr(after.content.size() - value.size()) != value) return false;
  const std::string_view kept = after.content.substr(0, after.content.size() - value.size());
  auto allBlank = [](std::string_view s) {
    for (char c : s) {
      if (!IsBlank(c)) return false;
    }
    return true;
  };
  const std::size_t eq = before.content.find('=');
  if (eq != std::string_view::npos) {
    return kept.size() > eq && before.content.substr(0, kept.size()) == kept &&
           allBlank(kept.substr(eq + 1));
  }
  if (kept.empty() || kept.back() != '=') return false;
  const std::string_view line = kept.substr(0, kept.size() - 1);
  return before.content.substr(0, line.size()) == line &&
         allBlank(before.content.substr(line.size()));
}

// Not inside a CRLF.
bool LineStart(std::string_view text, std::size_t pos) {
  if (pos == 0 || text[pos - 1] == '\n') return true;
  return text[pos - 1] == '\r' && (pos == text.size() || text[pos] != '\n');
}

// after is before with inserted put in at pos, for some pos that allowed accepts.
template <typename Allowed>
bool InsertedSomewhere(std::string_view before, std::string_view after, std::string_view inserted,
                       Allowed allowed) {
  if (after.size() != before.size() + inserted.size()) return false;
  std::size_t common = 0;
  while (common < before.size() && before[common] == after[common]) ++common;
  for (std::size_t pos = common >= inserted.size() ? common - inserted.size() : 0; pos <= common;
       ++pos) {
    if (allowed(pos) && after.substr(pos, inserted.size()) == inserted &&
        after.substr(pos + inserted.size()) == before.substr(pos)) {
      return true;
    }
  }
  return false;
}

void CheckOnlyTheEntryChanged(std::string_view before, std::string_view after,
                              std::string_view section, std::string_view key,
                              std::string_view value) {
  // A byte order mark stays in front of everything, also of an entry added first.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (before.substr(0, kBom.size()) == kBom) {
    if (after.substr(0, kBom.size()) != kBom) Fail("the byte order mark was lost");
    before.remove_prefix(kBom.size());
    after.remove_prefix(kBom.size());
  }
  if (before == after) return;  // the key held that value already

  // The key's line, changed in place.
  const std::vector<Line> old = Lines(before);
  const std::vector<Line> now = Lines(after);
  std::size_t p = 0;
  while (p < old.size() && p < now.size() && old[p] == now[p]) ++p;
  if (p < old.size() && old.size() == now.size() &&
      std::equal(old.begin() + static_cast<std::ptrdiff_t>(p + 1), old.end(),
                 now.begin() + static_cast<std::ptrdiff_t>(p + 1)) &&
      ReplacedLine(old[p], now[p], value)) {
    return;
  }

  // Or new lines put in whole at the start of a line, every old byte kept. A file whose
  // last line has no line end gets one before the new lines, and keeps none after them.
  const std::string_view end = LineEndOf(before);
  const std::string entry = std::string(Trim(key)) + "=" + std::string(value);
  const std::string header = "[" + std::string(Trim(section)) + "]";
  const std::string lines[] = {entry + std::string(end),
                               header + std::string(end) + entry + std::string(end)};
  for (const std::string& inserted : lines) {
    if (InsertedSomewhere(before, after, inserted,
                          [&](std::size_t pos) { return LineStart(before, pos); })) {
      return;
    }
  }
  const bool open = !before.empty() && before.back() != '\r' && before.back() != '\n';
  const std::string openLines[] = {std::string(end) + entry,
                                   std::string(end) + header + std::string(end) + entry};
  for (const std::string& inserted : openLines) {
    if (open && InsertedSomewhere(before, after, inserted,
                                  [&](std::size_t pos) { return pos == before.size(); })) {
      return;
    }
  }
  Fail("a line that was not written changed");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

// A folder in memory when there is one: the writer flushes every file to disk.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
        "/ini-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

std::string FilePath() { return Folder() + "/mapisvc.inf"; }

void RemoveFolder() {
  std::remove(FilePath().c_str());
  rmdir(Folder().c_str());
}

std::string_view Take(const uint8_t*& data, std::size_t& size) {
  if (size == 0) return {};
  std::size_t length = data[0];
  ++data;
  --size;
  if (length > size) length = size;
  const std::string_view part(reinterpret_cast<const char*>(data), length);
  data += length;
  size -= length;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  ++data;
  --size;
  const std::string section(Take(data, size));
  const std::string key(Take(data, size));
  const std::string value(Take(data, size));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool readOnly = (flags & 1) != 0;

  const std::string path = FilePath();
  chmod(path.c_str(), 0644);
  WriteFile(path, text);
  if (readOnly) chmod(path.c_str(), 0444);

  const std::unique_ptr<corvane::IniFiles> ini = corvane::PortableIniFiles();
  const bool written = ini->WriteString(path, section, key, value);
  const std::string after = ReadFile(path);

  const bool utf16 = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                                          (text[0] == '\xFE' && text[1] == '\xFF'));
  // A key that begins with the bytes of a byte order mark cannot be the file's first line.
  const std::string_view name = Trim(key);
  const bool markLike = Trim(section).empty() &&
                        (name.substr(0, 2) == "\xFF\xFE" || name.substr(0, 2) == "\xFE\xFF" ||
                         name.substr(0, 3) == "\xEF\xBB\xBF");
  const bool refusable = readOnly || utf16 || markLike || !Writable(section, key, value);
  if (!written) {
    if (after != text) Fail("a refused write changed the file");
    if (!refusable) Fail("a writable entry was refused");
    return 0;
  }
  if (refusable && !markLike) Fail("an entry that must be refused was written");
  CheckOnlyTheEntryChanged(text, after, section, key, value);

  const std::string missing = "\x01missing";
  const std::string read = ini->ReadString(path, section, key, missing, after.size() + 2);
  if (read != Unquoted(Trim(value))) Fail("the written value does not read back");
  return 0;
}
