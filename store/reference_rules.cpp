/*
 * Converts telephone field numbers between the typed count from 1 and the stored count from 0, and
 * fills in the dialog that picks a phonebook file.
 */
#include "store/reference_rules.h"

#include "criteria/search_criteria.h"
#include "store/reference_store.h"

namespace corvane {

bool IsTelephoneFieldNumber(const std::string& typed) {
  const double field = ReadAsNumber(typed);
  return field >= kFirstTelephoneField && field <= kLastTelephoneField;
}

// Typed "1" is stored as "0" and "20" as "19". Callers check the range first with
// IsTelephoneFieldNumber.
std::string StoredEmailField(const std::string& typed) {
  return FormatWholeNumber(ReadAsNumber(typed) - 1);
}

std::string ShownEmailField(const std::string& stored) {
  return FormatWholeNumber(ReadAsNumber(stored) + 1);
}

PhonebookFileDialog PhonebookFileDialogFor(const ReferenceStore& references, bool saveStyle) {
  PhonebookFileDialog dialog;
  dialog.filter = "Nimbra Telephone Book File (~phone.isd)|~phone.isd";
  dialog.initialFolder = references.ReadDefaultFolder();
  dialog.title = " Selected Desired Telephone Book File.";
  dialog.defaultExtension = ".isd";
  dialog.fileName = "~phone.isd";
  dialog.saveStyle = saveStyle;
  return dialog;
}

}  // namespace corvane
