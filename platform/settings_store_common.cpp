#include <cstddef>

#include "platform/native_text.h"
#include "platform/settings_store.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace corvane {

namespace {

// Characters, not bytes: a registry key name holds at most 255 characters. Native texts are
// UTF-8 off Windows, single-byte ANSI on Windows.
std::size_t CharacterCount(const std::string& text) {
#ifdef _WIN32
  return text.size();
#else
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
#endif
}

StoreWaitObserver& WaitObserver() {
  static StoreWaitObserver observer;
  return observer;
}

// The default section writer: each call is the store's own.
class CallByCallWriter final : public SectionWriter {
 public:
  CallByCallWriter(SettingsStore& store, const std::string& application, const std::string& section)
      : store_(store), application_(application), section_(section) {}

  void Write(const std::string& key, const std::string& value) override {
    store_.WriteValue(application_, section_, key, value);
  }
  std::string Read(const std::string& key, const std::string& defaultValue) const override {
    return store_.ReadValue(application_, section_, key, defaultValue);
  }
  void Delete(const std::string& key) override { store_.DeleteValue(application_, section_, key); }

 private:
  SettingsStore& store_;
  const std::string& application_;
  const std::string& section_;
};

}  // namespace

void SettingsStore::WriteSection(const std::string& application, const std::string& section,
                                 const std::function<void(SectionWriter& values)>& work) {
  if (std::string problem = NamesProblem(application, section); !problem.empty()) {
    throw StoreError(problem);
  }
  CallByCallWriter values(*this, application, section);
  work(values);
}

void SetStoreWaitObserver(StoreWaitObserver observer) { WaitObserver() = std::move(observer); }

void NotifyStoreWait(const StoreWait& wait) {
  if (WaitObserver()) WaitObserver()(wait);
}

std::string SectionNameProblem(const std::string& section) {
  constexpr std::size_t kMaxLevel = 255;
  if (section.empty()) return "The name is empty.";
  // The registry's single-byte routines end a name at a zero character, so such a name
  // would address a section above the one meant.
  if (section.find('\0') != std::string::npos) return "The name must not hold a zero character.";
  if (section.front() == '\\') return "The name must not begin with a backslash.";
  if (section.back() == '\\') return "The name must not end with a backslash.";
  std::size_t start = 0;
  while (start <= section.size()) {
    std::size_t end = section.find('\\', start);
    if (end == std::string::npos) end = section.size();
    const std::string level = section.substr(start, end - start);
    if (level.empty()) return "The name must not hold two backslashes in a row.";
    if (CharacterCount(level) > kMaxLevel) {
      return "A part of the name between backslashes is longer than 255 characters.";
    }
    start = end + 1;
  }
  return {};
}

std::string NamesProblem(const std::string& application, const std::string& section) {
  std::string problem = SectionNameProblem(application);
  if (!problem.empty())
    return "The application name \"" + application + "\" is refused: " + problem;
  problem = SectionNameProblem(section);
  if (!problem.empty()) return "The section name \"" + section + "\" is refused: " + problem;
  return {};
}

std::string NamesProblem(const std::string& application, const std::string& section,
                         const std::string& key) {
  std::string problem = NamesProblem(application, section);
  if (problem.empty() && key.find('\0') != std::string::npos) {
    problem = "The key name must not hold a zero character.";
  }
  return problem;
}

char16_t FoldedNameCharacter(char16_t c) {
#ifdef _WIN32
  // The registry compares names upper-cased, so every character folds to its capital, ASCII
  // too: the long s and "s" both become "S". Surrogates stay as they are.
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  wchar_t wide = static_cast<wchar_t>(c);
  CharUpperBuffW(&wide, 1);
  return static_cast<char16_t>(wide);
#else
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  return c;
#endif
}

std::u16string FoldedStoreName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) c = FoldedNameCharacter(c);
  return folded;
}

bool SameStoreName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldedNameCharacter(a[i]) != FoldedNameCharacter(b[i])) return false;
  }
  return true;
}

std::string FoldedStoreName(std::string_view name) {
#ifdef _WIN32
  return Utf16ToNative(FoldedStoreName(NativeToUtf16(name)));
#else
  // In UTF-8 directly, byte for byte as FoldedNameCharacter: the capitals U+00C0-U+00DE are
  // 0xC3 0x80-0x9E, their small letters 0xC3 0xA0-0xBE. Bytes that are not UTF-8 stay.
  std::string folded(name);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    if (c >= 'A' && c <= 'Z') {
      folded[i] = static_cast<char>(c + 0x20);
    } else if (c == 0xC3 && i + 1 < folded.size()) {
      const auto next = static_cast<unsigned char>(folded[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) {
        folded[i + 1] = static_cast<char>(next + 0x20);
        ++i;
      }
    }
  }
  return folded;
#endif
}

bool SameStoreName(std::string_view a, std::string_view b) {
  if (a == b) return true;
#ifdef _WIN32
  return SameStoreName(NativeToUtf16(a), NativeToUtf16(b));
#else
  return a.size() == b.size() && FoldedStoreName(a) == FoldedStoreName(b);
#endif
}

}  // namespace corvane
