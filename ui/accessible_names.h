#pragma once

// Names and descriptions for assistive technology. A control is named after the caption
// that stands beside it on screen (and the label becomes its buddy, so the pair is one to a
// screen reader); a button or box after its own caption, which Qt reads by itself; a toolbar
// button after its tag, the text of its tooltip. Captions themselves are never changed here.
//
// The functions find the controls by objectName, so they work on any window that carries
// them.

class QWidget;
class QString;

namespace corvane {

// A caption as a screen reader says it: without the mnemonic marks of its label.
QString SpokenCaption(const QString& caption);

void NameMainWindowControls(QWidget& window);
// SearchValue and SearchValueTwo after Label8, whose caption follows the chosen logic.
void NameSearchValues(QWidget& window);
void NameWizardControls(QWidget& wizard);

}  // namespace corvane
