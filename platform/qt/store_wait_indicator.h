#pragma once

// Shows the user that the settings store waits for another program: a busy cursor at once
// and, once the wait has lasted about a second, a small notice saying what it waits for.
// One object for the run of the program; it observes every store of the process.

#include <QString>
#include <memory>

#include "platform/settings_store.h"

class QWidget;

namespace corvane {

class StoreWaitIndicator {
 public:
  explicit StoreWaitIndicator(QString title);
  ~StoreWaitIndicator();
  StoreWaitIndicator(const StoreWaitIndicator&) = delete;
  StoreWaitIndicator& operator=(const StoreWaitIndicator&) = delete;

  // The notice while it is shown, for tests; nullptr otherwise.
  QWidget* Notice() const { return notice_.get(); }

 private:
  void Observe(const StoreWait& wait);

  QString title_;
  bool cursorSet_ = false;
  std::unique_ptr<QWidget> notice_;
};

}  // namespace corvane
