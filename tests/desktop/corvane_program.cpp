/*
 * Runs the corvane program inside a throwaway home folder and lets a test watch it from outside.
 * The constructor builds the home: a settings store, a Wine system folder, a phonebook and a wine
 * script. Settings are written and read by running corvane-settings on the store. Start launches
 * the program with its environment pointed at that home and its output going to a log. Afterwards
 * the log answers questions about focus, and the X desktop, asked by process id, answers those
 * about windows, so Start has to come before both.
 */
#include "desktop/corvane_program.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "desktop/process.h"

namespace corvane::desktop {

namespace {

void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// A file that can't be opened reads as empty, so the log and the wine record may be asked for
// before anything has written them.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string SystemFolder(const std::string& home) {
  return home + "/wine/drive_c/windows/system32";
}

}  // namespace

// The environment variable wins over the path compiled in, even when it is set to an empty string.
std::string BinaryFolder() {
  if (const char* folder = std::getenv("CORVANE_BIN_DIR")) return folder;
  return CORVANE_BIN_DIR;
}

CorvaneProgram::CorvaneProgram(XDesktop& desktop) : desktop_(desktop) {
  // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/corvane-home-XXXXXX";
  if (!::mkdtemp(folder)) throw std::runtime_error("no temporary home");
  home_ = folder;
  // The store's own folder too, for corvane-settings --store, which makes no folders.
  std::filesystem::create_directories(home_ + "/config/corvane");
  // The XDG runtime folder must be open to its owner alone, hence the explicit mode, whatever the
  // umask left.
  std::filesystem::create_directories(home_ + "/runtime");
  ::chmod((home_ + "/runtime").c_str(), 0700);
  WriteFile(SystemFolder(home_) + "/mapisvc.inf", "[Services]\r\n\r\n[Default Services]\r\n");
  phonebookFolder_ = home_ + "/phonebook";
  WriteFile(PhonebookPath(), "");
  // This runs corvane-settings, so the store's folder has to exist by now.
  WriteSetting("Settings", "DefaultFolder", phonebookFolder_);
  // A stand-in for wine that notes how it was started, so that no real Windows program runs.
  WriteFile(home_ + "/bin/wine", "#!/bin/sh\necho \"$*\" >> \"$HOME/wine-started\"\n");
  ::chmod((home_ + "/bin/wine").c_str(), 0755);
}

CorvaneProgram::~CorvaneProgram() {
  // The program is stopped first so that it isn't still using the home while the folder is being
  // removed.
  Stop(pid_);
  if (!std::getenv("CORVANE_DESKTOP_KEEP")) {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
}

std::vector<std::string> CorvaneProgram::SettingsTool() const {
  return {BinaryFolder() + "/corvane-settings", "--store", StorePath()};
}

void CorvaneProgram::WriteSetting(const std::string& section, const std::string& key,
                                  const std::string& value) {
  std::vector<std::string> command = SettingsTool();
  command.insert(command.end(), {"write", "NIMBRA", section, key, value});
  if (RunCapture(command).first != 0) throw std::runtime_error("the store refused " + key);
}

// The name is both the last part of the section and the display name: "Staff" is stored under
// Address Books\Staff. The first refused write throws, and the values before it stay.
void CorvaneProgram::AddReference(const std::string& name, const std::string& path) {
  const std::string section = "Address Books\\" + name;
  WriteSetting(section, "DisplayName", name);
  WriteSetting(section, "Path", path);
  WriteSetting(section, "EmailField", "0");
  WriteSetting(section, "EmailType", "SMTP");
  WriteSetting(section, "DisplayNameFormat", "L, F");
}

void CorvaneProgram::InstallControlPanelFile() {
  WriteFile(SystemFolder(home_) + "/mlcfg32.cpl", "");
}

// A failed run and a missing value both give nullopt, while a stored empty value gives an empty
// string. In the marker, the hex escape ends at the "m"; a word starting with a hex digit would be
// swallowed by it.
std::optional<std::string> CorvaneProgram::ReadSetting(const std::string& section,
                                                       const std::string& key) const {
  // A default no stored value has tells a missing value from an empty one.
  const std::string missing = "\x01missing";
  std::vector<std::string> command = SettingsTool();
  command.insert(command.end(), {"read", "NIMBRA", section, key, missing});
  auto [status, output] = RunCapture(command);
  if (status != 0) return std::nullopt;
  // Only the one newline that ends the output is dropped, so newlines ending the value itself
  // survive.
  if (!output.empty() && output.back() == '\n') output.pop_back();
  if (output == missing) return std::nullopt;
  return output;
}

std::vector<std::string> CorvaneProgram::ListSections(const std::string& section) const {
  std::vector<std::string> command = SettingsTool();
  command.insert(command.end(), {"list", "NIMBRA", section});
  std::istringstream lines(RunCapture(command).second);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  return names;
}

std::string CorvaneProgram::ServiceFile() const {
  return ReadFile(SystemFolder(home_) + "/mapisvc.inf");
}

// Holds one line for each start of the wine script, with its arguments joined by spaces.
std::string CorvaneProgram::WineStarts() const { return ReadFile(home_ + "/wine-started"); }

std::string CorvaneProgram::Log() const { return ReadFile(home_ + "/corvane.log"); }

namespace {

// The rest of the last log line that begins with prefix; empty when there is none.
std::string LastLogged(const std::string& log, const std::string& prefix) {
  std::string found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // rfind from position 0 matches at the start of the line only. Each match replaces the one
    // before, so the last stands.
    if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
  }
  return found;
}

}  // namespace

std::string CorvaneProgram::FocusWidget() const {
  return LastLogged(Log(), "corvane.focus: focus ");
}

std::string CorvaneProgram::ActiveWindowTitle() const {
  std::string title = LastLogged(Log(), "corvane.focus: active window ");
  // Strips the quotes around a logged title: "Inbox" with its quotes is 7 characters, and the 5
  // from index 1 are kept. The size check keeps a lone quote from counting as both ends.
  if (title.size() >= 2 && title.front() == '"' && title.back() == '"') {
    title = title.substr(1, title.size() - 2);
  }
  return title;
}

void CorvaneProgram::Start() {
  std::vector<std::string> environment = {
      "DISPLAY=" + desktop_.DisplayName(),    "HOME=" + home_,
      "XDG_CONFIG_HOME=" + home_ + "/config", "XDG_RUNTIME_DIR=" + home_ + "/runtime",
      "WINEPREFIX=" + home_ + "/wine",        "QT_QPA_PLATFORM=xcb",
      "PATH=" + home_ + "/bin:/usr/bin:/bin"};
  // What the main window asked of the window system and what it answered, printed with a
  // failed test's output, and where the keyboard went, which the tests read.
  const char* rules = std::getenv("QT_LOGGING_RULES");
  // Qt lets later rules override earlier ones, so the focus rule goes last: FocusWidget and
  // ActiveWindowTitle depend on its lines even when the caller sets rules of their own.
  environment.push_back(std::string("QT_LOGGING_RULES=") +
                        (rules ? rules : "corvane.geometry.debug=true") +
                        ";corvane.focus.debug=true");
  environment.insert(environment.end(), extraEnvironment_.begin(), extraEnvironment_.end());
  pid_ = Spawn({BinaryFolder() + "/corvane"}, environment, home_ + "/corvane.log");
}

// The qualified name is needed, as a plain Running would find this member, which takes no
// arguments.
bool CorvaneProgram::Running() { return desktop::Running(pid_); }

// Gives nullopt if the program is still running when the time is up.
std::optional<int> CorvaneProgram::WaitForExit(double seconds) {
  int status = 0;
  if (!WaitUntil([&] { return !desktop::Running(pid_, &status); }, seconds)) return std::nullopt;
  return status;
}

std::vector<Window> CorvaneProgram::Windows() const { return desktop_.ManagedWindows(pid_); }

Window CorvaneProgram::FindWindow(const std::string& title) const {
  for (Window window : Windows()) {
    if (desktop_.Title(window) == title && desktop_.IsMapped(window)) return window;
  }
  return None;
}

// Each poll overwrites found, so after a timeout it is None.
Window CorvaneProgram::WaitForWindow(const std::string& title, double seconds) const {
  Window found = None;
  WaitUntil(
      [&] {
        found = FindWindow(title);
        return found != None;
      },
      seconds);
  return found;
}

}  // namespace corvane::desktop
