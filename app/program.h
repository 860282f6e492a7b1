#pragma once

// The program's start once its settings store is open: the real platform wired into the
// windows, the main window loaded, shown and run. app/main.cpp and the start-up benchmark
// both start Corvane through here, so the benchmark measures exactly what a user starts.

#include <QApplication>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/settings_store.h"
#include "ui/reference_list.h"
#include "ui/window_services.h"

namespace corvane {

class MainWindow;

// The application name and the classic look; before any window or message box.
void PrepareApplication(QApplication& app);

// The references listed on a thread of their own from the moment the store is known, over a
// connection of the store's that never waits: with many references the listing is the
// longest read of the start, and it is made while Qt starts and the window is built. A store
// that is locked or fails to list leaves the listing to the load, which lists, waits and
// reports as it always does.
class ListingAhead : public PreparedListing {
 public:
  explicit ListingAhead(const SettingsStore& settings);
  ~ListingAhead() override;
  ListingAhead(const ListingAhead&) = delete;
  ListingAhead& operator=(const ListingAhead&) = delete;

  // Once: the names, when they were listed whole; nothing otherwise, and every time after.
  std::optional<ReferenceNames::Listing> Take() override;

 private:
  void Run();

  std::unique_ptr<SettingsStore> reader_;
  ReferenceNames::Listing listing_;
  bool listed_ = false;
  std::thread thread_;
};

// Runs the main window over settings until the program ends; its load takes the listing
// from ahead, started over the same store. endProgram ends the program at
// once (the wizard's Cancel on an empty list). windowCreated, when given, sees the window
// before its load.
int RunProgram(QApplication& app, SettingsStore& settings, ListingAhead& ahead,
               std::function<void()> endProgram,
               const std::function<void(MainWindow&)>& windowCreated = {});

}  // namespace corvane
