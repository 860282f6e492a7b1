#pragma once

// The program's start once its settings store is open: the real platform wired into the
// windows, the main window loaded, shown and run. app/main.cpp and the start-up benchmark
// both start Corvane through here, so the benchmark measures exactly what a user starts.

#include <QApplication>
#include <functional>

#include "platform/settings_store.h"

namespace corvane {

class MainWindow;

// The application name and the classic look; before any window or message box.
void PrepareApplication(QApplication& app);

// Runs the main window over settings until the program ends. endProgram ends the program at
// once (the wizard's Cancel on an empty list). windowCreated, when given, sees the window
// before its load.
int RunProgram(QApplication& app, SettingsStore& settings, std::function<void()> endProgram,
               const std::function<void(MainWindow&)>& windowCreated = {});

}  // namespace corvane
