#pragma once

// The rules the wizard and the editor share (store/reference_rules.h), in the windows' terms.

#include <QStringList>

#include "platform/qt/dialogs.h"
#include "platform/qt/text_codec.h"
#include "platform/settings_store.h"
#include "store/reference_rules.h"

namespace corvane {

inline FileDialogRequest PhonebookFileRequest(const ReferenceStore& references, bool saveStyle) {
  const PhonebookFileDialog dialog = PhonebookFileDialogFor(references, saveStyle);
  FileDialogRequest request;
  request.cancelIsFailure = true;
  request.filter = ToQt(dialog.filter);
  request.initialFolder = ToQt(dialog.initialFolder);
  request.title = ToQt(dialog.title);
  request.defaultExtension = ToQt(dialog.defaultExtension);
  request.fileName = ToQt(dialog.fileName);
  request.saveStyle = dialog.saveStyle;
  return request;
}

// Whether two names are one for the store (see SameStoreName in platform/settings_store.h).
inline bool SameStoreName(const QString& a, const QString& b) {
  return a.size() == b.size() &&
         corvane::SameStoreName(std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()),
                                                    static_cast<std::size_t>(a.size())),
                                std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()),
                                                    static_cast<std::size_t>(b.size())));
}

// The row of the listed name that name would overwrite (see FindListedName), or -1, among
// count listed names that listed(row) gives.
template <typename Listed>
int ListedRow(std::size_t count, Listed listed, const QString& name) {
  const std::optional<std::size_t> row =
      FindListedName(count, listed, name,
                     // The store's rule; texts of other lengths never match, which decides for
                     // nearly every entry of a long list before a character is folded.
                     [](const QString& a, const QString& b) { return SameStoreName(a, b); });
  return row ? static_cast<int>(*row) : -1;
}

inline int ListedRow(const QStringList& listed, const QString& name) {
  return ListedRow(
      static_cast<std::size_t>(listed.size()),
      [&](std::size_t at) { return listed[static_cast<qsizetype>(at)]; }, name);
}

}  // namespace corvane
