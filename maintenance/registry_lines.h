#pragma once

// Reading a registry file in two steps: the line reader turns its bytes, taken in parts, into
// logical lines whatever the file's encoding (UTF-16LE or UTF-8 after a byte order mark,
// Windows-1252 without one), and the value decoder takes one logical line apart into a value's
// name and data. Neither holds more of the file than the line it is at.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Fills buffer with up to size of a file's next bytes and returns how many; 0 at the end.
// A failed read throws.
using RegistryByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// A source that hands out bytes, which must outlive it.
RegistryByteSource BytesSource(std::string_view bytes);

struct RegistryLine {
  std::u16string text;     // without the blanks at either end
  std::size_t number = 0;  // the file's line, counted from 1, on which it ends
};

class RegistryLineReader {
 public:
  // size, when known, lets a UTF-16 file whose last character is cut short be refused before
  // any of its lines are read, as it is at the end otherwise. Throws RegistryFileError.
  explicit RegistryLineReader(RegistryByteSource source,
                              std::optional<std::uint64_t> size = std::nullopt);

  // The next line that is not blank: lines end at CR, LF or CRLF, and hex data goes on over
  // lines that end in a backslash, unless the next one is a key line. False at the end of
  // the file. Throws RegistryFileError for a UTF-16 file that ends in the middle of a
  // character.
  bool Next(RegistryLine& line);

 private:
  enum class Encoding { kUtf16Le, kUtf8, kWindows1252 };

  bool Fill();
  bool ReadPhysical(std::u16string& line);
  bool PeekPhysical(const std::u16string*& line);
  std::u16string Decode(std::size_t from, std::size_t to) const;

  RegistryByteSource source_;
  Encoding encoding_ = Encoding::kWindows1252;
  std::string bytes_;  // read and not yet taken into a line, from at_ on
  std::size_t at_ = 0;
  bool ended_ = false;
  std::uint64_t total_ = 0;  // bytes read from the source
  std::size_t number_ = 0;   // physical lines taken
  std::optional<std::u16string> ahead_;
};

// A value line's parts: its name (empty for the key's default, "@") and its data, the text
// after "=".
struct RegistryValueLine {
  std::u16string name;
  bool isDefault = false;
  std::u16string_view data;  // into the line's text
};

// Throws RegistryFileError when the line is neither a key nor a value, or has no "=".
RegistryValueLine SplitValueLine(const RegistryLine& line);

// A value's data as a reference's value: a text (a quoted one or hex(1) bytes, which REGEDIT4
// files hold in Windows-1252 and others in UTF-16LE, without the zero characters that end
// them), a removal ("-"), or data of another type. Throws RegistryFileError for a text that
// is not closed and hex data that cannot be read.
struct RegistryValueData {
  enum class Kind { kText, kRemoval, kOther };
  Kind kind = Kind::kOther;
  std::u16string text;
};
RegistryValueData DecodeValueData(std::u16string_view data, bool oldFormat, std::size_t lineNumber);

// The key's path between "[" and "]" of a key line; throws RegistryFileError when the line does
// not close it.
std::u16string KeyLinePath(const RegistryLine& line);

}  // namespace corvane
