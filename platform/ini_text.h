#pragma once

// The text of an INI file as the Windows profile routines see it, without any file access,
// so the reader, the writer and the fuzzing of both share one parser.
//
// What the routines do, as measured against them:
// - Lines end with CRLF, LF or CR. A UTF-8 byte order mark at the start is skipped.
// - Blanks (space, tab, vertical tab, form feed, Ctrl-Z) around a line, a name, "=" and a value
//   are not part of them. Blank lines are skipped.
// - A line whose first character is "[" and that holds a "]" opens a section named by the text
//   up to its last "]"; anything after that "]" is ignored. Every other line is an entry:
//   name "=" value, or a name alone, which has no value. There is no comment syntax: a line
//   beginning with ";" is an entry like any other.
// - Entries before the first section header belong to a section with the empty name.
// - Section and entry names match without regard to letter case (ASCII letters only).
// - The first section of a name is the only one looked into; in it the first entry wins.
// - A value in one matching pair of double or single quotes loses them.

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The value of key in section, quotes removed; nullopt when the section or key is missing or
// the entry has no "=". Points into text.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key);

// The default as the read routine hands it back: trailing spaces removed, but never the first
// character.
std::string_view IniReadDefault(std::string_view defaultValue);

// False for an entry that, once written, would not read back as itself or would change other
// entries: a line break or zero character anywhere, a key holding "=" or beginning with "[".
bool IniEntryWritable(std::string_view section, std::string_view key, std::string_view value);

// text with one entry written: an existing key gets the new value in place, a missing key is
// added after the last line of its section, a missing section is appended at the end. Every
// other byte stays as it was; added lines use the text's own line end (CRLF in a text without
// one), and a text without a final line end keeps it that way. Names are written without
// surrounding blanks. nullopt when the entry is not writable or text is UTF-16.
std::optional<std::string> IniTextWithEntry(std::string_view text, std::string_view section,
                                            std::string_view key, std::string_view value);
// The same edit made in text itself, which grows only by the bytes written: true when text
// changed, false when it already held the entry so, nullopt (text untouched) as above.
std::optional<bool> WriteIniEntry(std::string& text, std::string_view section, std::string_view key,
                                  std::string_view value);

}  // namespace corvane
