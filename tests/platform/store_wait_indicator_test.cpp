// What the user sees while the settings store waits for another program's lock: the busy
// cursor at once, after about a second a notice that names what is waited for, and nothing
// left behind once the call returns, whether the lock went away or the wait gave up.

#include "platform/qt/store_wait_indicator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/sqlite_settings_store.h"
#include "settings_store_test_support.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// What the screen showed at one moment of the wait.
struct Sample {
  qint64 atMs;
  bool busyCursor;
  bool noticeVisible;
  QString noticeText;
};

struct WaitCase {
  const char* name;
  bool lockGoesAway;  // released by the other program during the wait, or held past the limit
};

class StoreWaitIndicatorTest : public ::testing::TestWithParam<WaitCase> {
 protected:
  void SetUp() override {
    SqliteSettingsStore(path_).WriteValue("NIMBRA", "Address Books\\Office", "Path", "~phone.isd");
    ASSERT_EQ(sqlite3_open(path_.c_str(), &holder_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder_, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
  }
  void TearDown() override {
    if (releaser_.joinable()) releaser_.join();
    sqlite3_close(holder_);
  }

  testing::TempFolder folder_;
  std::string path_ = folder_.Path() + "/settings.sqlite3";
  sqlite3* holder_ = nullptr;
  std::thread releaser_;
};

TEST_P(StoreWaitIndicatorTest, ShowsTheWaitAndTidiesUp) {
  const StoreWaitIndicator indicator(QStringLiteral("Corvane v1.1"));
  SqliteSettingsStore store(path_);
  // A lock that goes away does so well before the limit: a busy machine may wake the other
  // program's thread late, and the wait must not give up first.
  store.SetWaitLimit(GetParam().lockGoesAway ? 10000ms : 2000ms);
  if (GetParam().lockGoesAway) {
    releaser_ = std::thread([this] {
      std::this_thread::sleep_for(1600ms);
      sqlite3_close(holder_);
      holder_ = nullptr;
    });
  }

  // The indicator lets timers run while it waits, so this one sees the screen as it is.
  std::vector<Sample> samples;
  QElapsedTimer clock;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    QWidget* notice = indicator.Notice();
    const auto* text =
        notice ? notice->findChild<QLabel*>(QStringLiteral("StoreWaitText")) : nullptr;
    samples.push_back({clock.elapsed(),
                       QApplication::overrideCursor() &&
                           QApplication::overrideCursor()->shape() == Qt::WaitCursor,
                       notice && notice->isVisible(), text ? text->text() : QString()});
  });
  clock.start();
  sampler.start(50);
  const std::vector<std::string> listed = store.ListSubsections("NIMBRA", "Address Books");
  sampler.stop();

  ASSERT_GT(samples.size(), 10u) << "the window was not painted while the store waited";
  // The cursor all along; no notice in the first second; once the notice is there (the
  // second is counted from the wait's start, a little after the clock's) it stays.
  bool noticeSeen = false;
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.atMs);
    EXPECT_TRUE(sample.busyCursor);
    if (sample.atMs < 900) EXPECT_FALSE(sample.noticeVisible);
    if (noticeSeen) EXPECT_TRUE(sample.noticeVisible);
    if (sample.noticeVisible) {
      noticeSeen = true;
      EXPECT_TRUE(sample.noticeText.contains(QString::fromStdString(path_)))
          << sample.noticeText.toStdString();
      EXPECT_TRUE(sample.noticeText.contains(QStringLiteral("locked")));
    }
  }
  EXPECT_TRUE(noticeSeen) << "the wait was never explained";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(indicator.Notice(), nullptr);
  if (GetParam().lockGoesAway) {
    EXPECT_EQ(listed, std::vector<std::string>{"Office"});
    EXPECT_EQ(store.Problem(), "");
  } else {
    EXPECT_TRUE(listed.empty());
    EXPECT_TRUE(store.Locked());
    EXPECT_LT(clock.elapsed(), 4000);
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, StoreWaitIndicatorTest,
                         ::testing::Values(WaitCase{"TheLockGoesAway", true},
                                           WaitCase{"TheWaitGivesUp", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wait that ends within the first second shows the cursor only.
TEST(StoreWaitIndicator, AShortWaitShowsNoNotice) {
  const StoreWaitIndicator indicator(QStringLiteral("Corvane v1.1"));
  NotifyStoreWait({StoreWait::Phase::Began, 0ms, "another program keeps the store locked"});
  NotifyStoreWait({StoreWait::Phase::Waiting, 400ms, "another program keeps the store locked"});
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(indicator.Notice(), nullptr);
  NotifyStoreWait({StoreWait::Phase::Ended, 420ms, {}});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace corvane
