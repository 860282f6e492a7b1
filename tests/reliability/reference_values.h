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
