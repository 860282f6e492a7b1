#pragma once

// Where the registry keeps the settings store, below HKEY_CURRENT_USER: section S of an
// application is the key kRegistrySettingsRoot + "\" + application + "\" + S. The layout is
// binding, since the address-book provider reads the references there, and registry files
// name those keys on every system, so this header is portable.

#include <array>
#include <cstddef>

namespace corvane {

inline constexpr char kRegistrySettingsRoot[] = "Software\\VB and VBA Program Settings";

// The levels joined by backslashes when compiling, for a key whose levels are constants;
// data() is the path as a text.
template <std::size_t... Sizes>
constexpr std::array<char, (Sizes + ...)> RegistryKeyPath(const char (&... levels)[Sizes]) {
  // Each level's closing zero makes room for the backslash after it, the last one's for
  // the path's own closing zero.
  std::array<char, (Sizes + ...)> path{};
  std::size_t at = 0;
  auto append = [&](const char* level, std::size_t size) {
    if (at != 0) path[at++] = '\\';
    for (std::size_t i = 0; i + 1 < size; ++i) path[at++] = level[i];
  };
  (append(levels, Sizes), ...);
  return path;
}

}  // namespace corvane
