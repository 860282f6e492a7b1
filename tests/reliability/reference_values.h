#pragma once

// The references that the store's process tests write and check: ten non-empty values, each
// derived from a tag, so that a reader can tell a whole reference from a half-written one and
// a reference written by one process from a mixture of two.

#include <string>

#include "store/reference_store.h"

namespace corvane::testing {

// The section that two writers both write, each with its own tag.
inline constexpr char kSharedReference[] = "Shared";

// A reference named name whose other nine values all carry tag ("BT", so SearchValueTwo is
// stored and read too).
inline ReferenceSettings TaggedReference(const std::string& name, const std::string& tag) {
  return {name,          "/phonebooks/" + tag + "/~phone.isd",
          "4",           "SMTP",
          "L, F",        "05",
          "from " + tag, "BT",
          "to " + tag,   "Y"};
}

inline ReferenceSettings TaggedReference(const std::string& name) {
  return TaggedReference(name, name);
}

// The tag of values when they are one whole reference named name, otherwise empty.
inline std::string TagOfWholeReference(const std::string& name, const ReferenceSettings& values) {
  const std::string prefix = "/phonebooks/";
  const std::string suffix = "/~phone.isd";
  if (values.Path.size() <= prefix.size() + suffix.size() || values.Path.rfind(prefix, 0) != 0 ||
      values.Path.compare(values.Path.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return {};
  }
  const std::string tag =
      values.Path.substr(prefix.size(), values.Path.size() - prefix.size() - suffix.size());
  const ReferenceSettings expected = TaggedReference(name, tag);
  const bool whole =
      values.DisplayName == expected.DisplayName && values.Path == expected.Path &&
      values.EmailField == expected.EmailField && values.EmailType == expected.EmailType &&
      values.DisplayNameFormat == expected.DisplayNameFormat &&
      values.SearchField == expected.SearchField && values.SearchValue == expected.SearchValue &&
      values.SearchLogic == expected.SearchLogic &&
      values.SearchValueTwo == expected.SearchValueTwo &&
      values.OmitBlankAddresses == expected.OmitBlankAddresses;
  return whole ? tag : std::string();
}

// A reference as the wizard's Finish or the editor's Apply without a filter writes it: nine
// values, of which the path, the telephone field and the name format all follow from
// number, so that a reader can tell one save from a mixture of two.
inline ReferenceSettings NumberedReference(const std::string& name, int number) {
  return {name,
          "/phonebooks/" + std::to_string(number) + "/~phone.isd",
          std::to_string(number % 20),
          "SMTP",
          number % 2 ? "F L" : "L, F",
          "",
          "",
          "",
          "",
          "N"};
}

// The number of values when they are one whole NumberedReference named name, otherwise -1.
inline int NumberOfWholeReference(const std::string& name, const ReferenceSettings& values) {
  const std::string prefix = "/phonebooks/";
  const std::string suffix = "/~phone.isd";
  if (values.Path.size() <= prefix.size() + suffix.size() || values.Path.rfind(prefix, 0) != 0 ||
      values.Path.compare(values.Path.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return -1;
  }
  const std::string digits =
      values.Path.substr(prefix.size(), values.Path.size() - prefix.size() - suffix.size());
  if (digits.empty() || digits.size() > 6 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  const int number = std::stoi(digits);
  const ReferenceSettings expected = NumberedReference(name, number);
  const bool whole =
      values.DisplayName == expected.DisplayName && values.EmailField == expected.EmailField &&
      values.EmailType == expected.EmailType &&
      values.DisplayNameFormat == expected.DisplayNameFormat && values.SearchField.empty() &&
      values.SearchValue.empty() && values.SearchLogic.empty() && values.SearchValueTwo.empty() &&
      values.OmitBlankAddresses == expected.OmitBlankAddresses;
  return whole ? number : -1;
}

inline bool NoValueAtAll(const ReferenceSettings& values) {
  return values.DisplayName.empty() && values.Path.empty() && values.EmailField.empty() &&
         values.EmailType.empty() && values.DisplayNameFormat.empty() &&
         values.SearchField.empty() && values.SearchValue.empty() && values.SearchLogic.empty() &&
         values.SearchValueTwo.empty() && values.OmitBlankAddresses.empty();
}

// Names a writer's n-th reference: "<writer> 0007".
inline std::string NumberedName(const std::string& writer, int n) {
  std::string number = std::to_string(n);
  return writer + " " + std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number;
}

}  // namespace corvane::testing
