// The number texts of telephone and search field numbers on arbitrary input: reading a text
// as a number, writing whole numbers in the formats "#0" and "00", and finding the search
// field a stored text names. None may crash, and the round trips that the stored values
// depend on must hold: what the editor writes, it reads back as the same number.

#include <fuzzer/FuzzedDataProvider.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "criteria/search_criteria.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "number texts: %s: \"%s\"\n", what, text.c_str());
  std::abort();
}

// "#0" output: an optional minus sign and digits without leading zeros, never "-0".
bool WholeNumberText(const std::string& text) {
  std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  if (text[i] == '0') return text.size() == i + 1 && i == 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

void CheckWholeNumber(double value) {
  const std::string text = corvane::FormatWholeNumber(value);
  if (!WholeNumberText(text)) Fail("\"#0\" wrote a malformed number", text);
  if (!std::isfinite(value)) return;
  // std::round takes halves away from zero, as "#0" does.
  if (corvane::ReadAsNumber(text) != std::round(value)) Fail("\"#0\" does not read back", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const double raw = input.ConsumeFloatingPoint<double>();
  // Any bit pattern, infinities and NaNs included.
  const uint64_t bits = input.ConsumeIntegral<uint64_t>();
  double anyDouble = 0;
  std::memcpy(&anyDouble, &bits, sizeof anyDouble);
  const int64_t whole = input.ConsumeIntegral<int64_t>();
  const std::size_t entry = input.ConsumeIntegral<std::size_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();

  const double number = corvane::ReadAsNumber(text);
  if (!std::isfinite(number)) Fail("read as a number that is not finite", text);
  // Blanks before the number are skipped, and nothing after a number makes it another.
  if (corvane::ReadAsNumber("  " + text) != number) Fail("leading blanks changed the number", text);
  if (corvane::ReadAsNumber(text + "x") != number)
    Fail("a following letter changed the number", text);

  CheckWholeNumber(number);
  CheckWholeNumber(raw);
  CheckWholeNumber(anyDouble);
  CheckWholeNumber(number - 1);  // the editor stores the typed number minus 1

  const std::string two = corvane::FormatTwoDigits(whole);
  if (corvane::ReadAsNumber(two) != static_cast<double>(whole))
    Fail("\"00\" does not read back", two);
  if (two.size() < (whole < 0 ? 3u : 2u)) Fail("\"00\" wrote fewer than two digits", two);

  const auto& table = corvane::SearchFieldTable();
  const std::optional<std::size_t> found = corvane::FindSearchField(text);
  std::fesetround(FE_TONEAREST);
  const double wanted = std::nearbyint(number);
  if (found) {
    if (*found >= table.size()) Fail("a search field beyond the table", text);
    if (table[*found].fieldNumber != wanted) Fail("the wrong search field", text);
  } else if (!text.empty()) {
    for (const auto& field : table) {
      if (field.fieldNumber == wanted) Fail("a stored field number was not found", text);
    }
  }
  const std::size_t index = entry % table.size();
  const std::optional<std::size_t> again =
      corvane::FindSearchField(corvane::StoredSearchField(table[index].fieldNumber));
  if (again != index) Fail("a stored search field names another entry", table[index].text);
  return 0;
}
