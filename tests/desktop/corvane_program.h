#pragma once

// The real corvane program on the test desktop, over a home of its own: a settings store, a
// Windows tree with the messaging system's service file, and a phonebook folder. The store is
// read and written with the corvane-settings tool, as any other process would.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/x_desktop.h"

namespace corvane::desktop {

// Where the programs under test are (the build's bin folder).
std::string BinaryFolder();

class CorvaneProgram {
 public:
  explicit CorvaneProgram(XDesktop& desktop);
  ~CorvaneProgram();
  CorvaneProgram(const CorvaneProgram&) = delete;
  CorvaneProgram& operator=(const CorvaneProgram&) = delete;

  // Before Start: the store's contents.
  void AddReference(const std::string& name, const std::string& path);
  void WriteSetting(const std::string& section, const std::string& key, const std::string& value);
  // A phonebook data file in the home's phonebook folder, which is the stored default folder.
  std::string PhonebookPath() const { return phonebookFolder_ + "/~phone.isd"; }
  // Puts the mail control panel's file into the Windows system folder.
  void InstallControlPanelFile();
  // Before Start: a variable of the program's environment, as NAME=VALUE.
  void AddEnvironment(const std::string& entry) { extraEnvironment_.push_back(entry); }

  void Start();
  bool Running();
  // The exit status once it has ended, or nothing after seconds.
  std::optional<int> WaitForExit(double seconds);

  // A window of the program with this title that the manager shows (viewable), or None.
  Window FindWindow(const std::string& title) const;
  // Waits for it; None when it did not come.
  Window WaitForWindow(const std::string& title, double seconds = 30) const;
  // Every window of the program that the manager manages, viewable or not.
  std::vector<Window> Windows() const;
  // Every window of the program on the screen, popups included.
  std::vector<Window> ShownWindows() const { return desktop_.ShownWindows(pid_); }

  std::optional<std::string> ReadSetting(const std::string& section, const std::string& key) const;
  std::vector<std::string> ListSections(const std::string& section) const;
  std::string ServiceFile() const;
  // The command lines the stand-in wine was started with, one a line.
  std::string WineStarts() const;
  std::string Log() const;
  // Where the program last said its keyboard went (the corvane.focus log): the focus widget
  // as "objectName in \"window title\"", and the active window's title; "none" for none.
  std::string FocusWidget() const;
  std::string ActiveWindowTitle() const;
  const std::string& Home() const { return home_; }

 private:
  std::vector<std::string> SettingsTool() const;
  std::string StorePath() const { return home_ + "/config/corvane/settings.sqlite3"; }

  XDesktop& desktop_;
  std::string home_;
  std::string phonebookFolder_;
  pid_t pid_ = -1;
  std::vector<std::string> extraEnvironment_;
};

}  // namespace corvane::desktop
