#include "platform/qt/store_wait_indicator.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>
#include <chrono>

#include "platform/qt/text_codec.h"

namespace corvane {
namespace {

// A wait shorter than this is only the cursor: most end within a few milliseconds.
constexpr std::chrono::milliseconds kNoticeAfter{1000};

// Paints what changed without handing the user's clicks and keys to the windows, which
// would call the store again from inside the call that waits.
void ShowChanges() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

StoreWaitIndicator::StoreWaitIndicator(QString title) : title_(std::move(title)) {
  SetStoreWaitObserver([this](const StoreWait& wait) { Observe(wait); });
}

StoreWaitIndicator::~StoreWaitIndicator() {
  SetStoreWaitObserver({});
  if (cursorSet_) QApplication::restoreOverrideCursor();
}

void StoreWaitIndicator::Observe(const StoreWait& wait) {
  switch (wait.phase) {
    case StoreWait::Phase::Began:
      if (!cursorSet_) QApplication::setOverrideCursor(Qt::WaitCursor);
      cursorSet_ = true;
      ShowChanges();
      break;
    case StoreWait::Phase::Waiting:
      if (!notice_ && wait.waited >= kNoticeAfter) {
        // Shown without taking the activation: the main window's activation registers the
        // service, and the notice is no window of the user's.
        notice_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        notice_->setObjectName(QStringLiteral("StoreWaitNotice"));
        notice_->setAttribute(Qt::WA_ShowWithoutActivating);
        notice_->setWindowTitle(title_);
        auto* text = new QLabel(QStringLiteral("Waiting: ") + ToQt(wait.what) +
                                    QStringLiteral(". Corvane goes on as soon as it is free."),
                                notice_.get());
        text->setObjectName(QStringLiteral("StoreWaitText"));
        text->setWordWrap(true);
        text->setAccessibleName(QStringLiteral("Waiting for the settings store"));
        auto* layout = new QHBoxLayout(notice_.get());
        layout->addWidget(text);
        notice_->setAccessibleName(QStringLiteral("Waiting for the settings store"));
        notice_->resize(420, notice_->sizeHint().height());
        notice_->show();
      }
      ShowChanges();
      break;
    case StoreWait::Phase::Ended:
      // No events from here on: the store's call returns at once, and the event loop it
      // returns to shows the rest; a timer run here would meet a store still inside its call.
      notice_.reset();
      if (cursorSet_) QApplication::restoreOverrideCursor();
      cursorSet_ = false;
      break;
  }
}

}  // namespace corvane
