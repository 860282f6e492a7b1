#pragma once

// Finding a window's controls by objectName, as a user's tools and assistive technology do.
// A missing or differently typed control fails the test with its name instead of crashing.

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

namespace corvane::testing {

// The child of root named name, of type T (QWidget, QLineEdit, QAction, ...). Fails the
// running test, naming the control, when there is none.
template <typename T>
T* Control(const QObject& root, const QString& name) {
  T* found = root.findChild<T*>(name);
  if (found == nullptr) {
    ADD_FAILURE() << "no control named \"" << name.toStdString() << "\" of the expected type in "
                  << root.objectName().toStdString();
  }
  return found;
}

// The same with a control array's index: Control<QRadioButton>(w, "ABDisplayNameFormat", 1).
template <typename T>
T* Control(const QObject& root, const QString& name, int index) {
  return Control<T>(root, QStringLiteral("%1(%2)").arg(name).arg(index));
}

}  // namespace corvane::testing
