#pragma once

// Between the tests and the test library that behaves as a closed phonebook library may
// (closed_isam_library.cpp): how a walk is set up, and what the library saw of its caller.

#include <string>
#include <string_view>

extern "C" {
// The index 5 of the next walk (keys of any bytes, in any order, repeats allowed), the seed
// of the library's choices, and whether the open fails.
typedef void (*ClosedLibraryStartFunction)(const char* const* keys, const int* lengths, int count,
                                           unsigned seed, int openFails);
// The calls of the walk, one line each: "VmxOpen <file name> <access text>", "VmxBOF",
// "next read", "keyed read <probe>", "VmxClose" (texts as Escaped writes them).
typedef const char* (*ClosedLibraryCallsFunction)();
// What the caller did that a library made for Visual Basic callers does not expect, one
// line each; empty when nothing.
typedef const char* (*ClosedLibraryProblemsFunction)();
}

namespace corvane::testing {

// Bytes as printable text: byte values below 32 or above 126, and the backslash, as \xNN.
inline std::string Escaped(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126 || byte == '\\') {
      text += "\\x";
      text += kDigits[byte >> 4];
      text += kDigits[byte & 15];
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace corvane::testing
