/*
 * Copies label texts, tags and fixed phrases into the accessible names and descriptions of a
 * window's child widgets. The main window and the wizard each have an entry function, and both go
 * through the same small helpers; captions pass through SpokenCaption on the way. A widget that is
 * not found is skipped without an error. The names are copies taken at the time of the call, so
 * the controls and their label texts must exist first, and a caption changed later needs another
 * call.
 */
#include "ui/accessible_names.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace corvane {

namespace {

// Searches all descendants, not just direct children, and gives null when no widget has that name,
// so callers test the result.
QWidget* Find(QWidget& window, const char* name) {
  return window.findChild<QWidget*>(QString::fromLatin1(name));
}

// A combo box's text part is a control of its own to assistive technology; it says the
// same as its box.
void SetName(QWidget& control, const QString& name) {
  control.setAccessibleName(name);
  // Only an editable combo box has a line edit; for the others lineEdit() is null and the box's
  // own name is enough.
  if (auto* combo = qobject_cast<QComboBox*>(&control)) {
    if (QLineEdit* text = combo->lineEdit()) text->setAccessibleName(name);
  }
}

void Describe(QWidget& window, const char* name, const char* description) {
  if (QWidget* control = Find(window, name))
    control->setAccessibleDescription(QString::fromLatin1(description));
}

// The control takes the caption of its label; the label becomes its buddy, so that a
// mnemonic in the caption would move the focus to it.
void NameAfterLabel(QWidget& window, const char* labelName, const char* controlName,
                    const char* description = nullptr) {
  auto* label = window.findChild<QLabel*>(QString::fromLatin1(labelName));
  QWidget* control = Find(window, controlName);
  // Without its label a control gets no description either, since both are set below this check.
  if (!label || !control) return;
  label->setBuddy(control);
  SetName(*control, SpokenCaption(label->text()));
  if (description) control->setAccessibleDescription(QString::fromLatin1(description));
}

}  // namespace

// Drops a single & and keeps the character after it, while a doubled && yields one literal &:
// "&Next" becomes "Next" and "A && B" becomes "A & B". A lone & at the very end is dropped.
QString SpokenCaption(const QString& caption) {
  QString spoken;
  spoken.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') spoken += u'&';
      ++i;
      if (i < caption.size() && caption[i] != u'&') spoken += caption[i];
      continue;
    }
    spoken += caption[i];
  }
  return spoken;
}

void NameMainWindowControls(QWidget& window) {
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    // The toolbar's picture buttons say what their tooltip says.
    const QString tag = button->property("tag").toString();
    // A button without a tag gives an empty string here and is left alone, so its own caption
    // still serves as its name.
    if (!tag.isEmpty()) button->setAccessibleName(tag);
  }
  if (QWidget* toolBar = Find(window, "ToolBar"))
    toolBar->setAccessibleName(QStringLiteral("Toolbar"));
  if (QWidget* tip = Find(window, "ToolTip1")) tip->setAccessibleName(QStringLiteral("Tooltip"));
  NameAfterLabel(window, "Label5", "ExistingABList",
                 "Enter modifies the selected reference, Delete removes it");
  // Must follow the naming of ExistingABList above, because the frame copies the name the list has
  // just received.
  if (QWidget* frame = Find(window, "Frame2")) {
    if (QWidget* list = Find(window, "ExistingABList"))
      frame->setAccessibleName(list->accessibleName());
  }
  NameAfterLabel(window, "Label2", "EmailType");

  NameAfterLabel(window, "Label6", "TBPath", "Full path of the phonebook file, ~phone.isd");
  Describe(window, "BrosweTB", "Choose the phonebook file");
  NameAfterLabel(window, "Label1", "DisplayName", "The name applications show for this reference");
  NameAfterLabel(window, "Label3", "eMailField", "A number from 1 to 20");
  // A label has only one buddy, so the caption over both options becomes the description of each,
  // and each keeps its own caption as its name.
  if (auto* format = window.findChild<QLabel*>(QStringLiteral("Label4"))) {
    for (const char* option : {"ABDisplayNameFormat(0)", "ABDisplayNameFormat(1)"}) {
      if (QWidget* control = Find(window, option))
        control->setAccessibleDescription(SpokenCaption(format->text()));
    }
  }
  Describe(window, "CancelNew", "Close the editor without saving");
  Describe(window, "ApplyNewData", "Save the reference");

  NameAfterLabel(window, "Label7", "SearchField", "The phonebook field that filters the entries");
  NameAfterLabel(window, "Label9", "Logic", "How the field is compared with the value");
  NameSearchValues(window);
}

void NameSearchValues(QWidget& window) {
  auto* label = window.findChild<QLabel*>(QStringLiteral("Label8"));
  QWidget* value = Find(window, "SearchValue");
  if (!label || !value) return;
  label->setBuddy(value);
  // "Lower Value ... Upper Value" stands over both boxes of "Between".
  const QString caption = SpokenCaption(label->text());
  // "Lower Value ... Upper Value" splits into "Lower Value" and "Upper Value". A caption without
  // the separator stays whole as the single part, and even an empty one gives one part, so first()
  // is valid.
  const QStringList parts = caption.split(QStringLiteral(" ... "));
  value->setAccessibleName(parts.first());
  if (QWidget* upper = Find(window, "SearchValueTwo")) {
    upper->setAccessibleName(parts.size() > 1 ? parts.last() : QStringLiteral("Upper Value"));
  }
  if (QWidget* overlay = Find(window, "OverlayList")) {
    SetName(*overlay, parts.first());
    overlay->setAccessibleDescription(QStringLiteral("The overlay values found in the phonebook"));
  }
}

void NameWizardControls(QWidget& wizard) {
  NameAfterLabel(wizard, "Label6", "TBPath", "Filled by Browse");
  Describe(wizard, "BrosweTB", "Choose the phonebook file");
  NameAfterLabel(wizard, "Label1", "DisplayName");
  NameAfterLabel(wizard, "Label3", "eMailField", "A number from 1 to 20");
  // Label5 heads the format options here but captions ExistingABList in the main window, so the
  // label names of the two functions are not interchangeable.
  if (auto* format = wizard.findChild<QLabel*>(QStringLiteral("Label5"))) {
    for (const char* option : {"ABDisplayNameFormat(0)", "ABDisplayNameFormat(1)"}) {
      if (QWidget* control = Find(wizard, option))
        control->setAccessibleDescription(SpokenCaption(format->text()));
    }
  }
  if (QWidget* picture = Find(wizard, "Picture1"))
    picture->setAccessibleName(QStringLiteral("Picture"));
  if (QWidget* picture = Find(wizard, "Picture2"))
    picture->setAccessibleName(QStringLiteral("Picture"));
}

}  // namespace corvane
