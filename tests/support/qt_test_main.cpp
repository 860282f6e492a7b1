// GoogleTest main for widget tests: Qt runs offscreen with one QApplication for the run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <string>

#include "support/unexpected_modal.h"

int main(int argc, char** argv) {
  // Test discovery runs this binary at build time, often without a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    const QString runtime = QDir::tempPath() + QStringLiteral("/corvane-test-runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  }
  ::testing::InitGoogleTest(&argc, argv);
  // A modal window that no test scripted fails the test that opened it.
  corvane::testing::UnexpectedModalReport() = [](const std::string& what) {
    ADD_FAILURE() << what;
  };
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
