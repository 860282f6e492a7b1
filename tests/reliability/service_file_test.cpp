// The messaging system's service file in the forms it takes on real machines, huge ones
// included: the registration adds its eleven entries and leaves every other line byte for
// byte as it was; a file it cannot write stays exactly as it was, and so does its folder; a
// registration killed half-way leaves the old file or the registered one.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "messaging/service_registration.h"
#include "platform/ini_files.h"
#include "reliability/child_process.h"
#include "reliability/files.h"
#include "support/service_entries.h"

namespace corvane::testing {
namespace {

const std::vector<IniEntry>& kEntries = ExpectedServiceEntries();

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Lines of other services as installers write them: comments, blanks around "=", tabs,
// bytes of the ANSI code page, a value in quotes, an entry without "=".
const std::vector<std::string> kInstalled = {
    "; MAPI service file",
    "[Services]",
    "MSEMS=Microsoft Exchange Server",
    "  CONTAB = Contact\tList  ",
    "",
    "[Default Services]",
    "MSEMS=Microsoft Exchange Server",
    "",
    "[MSEMS]",
    "PR_SERVICE_DLL_NAME=emsui.dll",
    "Providers=MSEMS_MDB, MSEMS_DSA",
    "Sect\xE9on=\"Caf\xE9 \x80\"",
    "NoValue",
    "[DXAB]",
    "Unrelated=kept where it is",
};

std::string HundredThousandLines() {
  std::vector<std::string> lines = {"[Services]"};
  for (int n = 0; lines.size() < 50000; ++n)
    lines.push_back("Service" + std::to_string(n) + "=Service number " + std::to_string(n));
  lines.push_back("[Default Services]");
  for (int n = 0; lines.size() < 99999; ++n)
    lines.push_back("Service" + std::to_string(n) + "=Service number " + std::to_string(n));
  lines.push_back("; end");
  return Joined(lines, "\r\n");
}

struct ServiceFile {
  const char* name;
  std::string bytes;
};

const ServiceFile kServiceFiles[] = {
    {"CrLf", Joined(kInstalled, "\r\n")},
    {"Lf", Joined(kInstalled, "\n")},
    {"NoFinalLineEnd",
     [] {
       std::string text = Joined(kInstalled, "\r\n");
       text.resize(text.size() - 2);
       return text;
     }()},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF" + Joined(kInstalled, "\r\n")},
    {"HundredThousandLines", HundredThousandLines()},
    {"Empty", ""},
};

void PrintTo(const ServiceFile& file, std::ostream* out) { *out << file.name; }

std::string EntryLine(const IniEntry& entry) { return entry.key + "=" + entry.value; }

// The file's lines with their line ends, the byte order mark apart.
std::vector<std::string> LinesWithEnds(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

std::string WithoutEnd(const std::string& line) {
  return line.substr(0, line.find_first_of("\r\n"));
}

class Registration : public ::testing::TestWithParam<ServiceFile> {};

TEST_P(Registration, AddsTheElevenEntriesAndLeavesEveryOtherLineAsItWas) {
  TempFolder system;
  const std::string file = ServiceFilePath(system.Path());
  const std::string before = GetParam().bytes;
  WriteBytes(file, before);
  const std::unique_ptr<IniFiles> ini = PortableIniFiles();
  RegisterProviderService(*ini, system.Path());
  const std::string after = ReadBytes(file);

  for (const IniEntry& entry : kEntries) {
    EXPECT_EQ(ReadIniValue(*ini, file, entry.section, entry.key, "<missing>"), entry.value)
        << entry.section << " " << entry.key;
  }
  const std::string bom = "\xEF\xBB\xBF";
  const bool hadBom = before.rfind(bom, 0) == 0;
  ASSERT_EQ(after.rfind(bom, 0) == 0, hadBom);

  // Taking out what the registration wrote (its entries and the two sections it added)
  // must leave the file as it was, but for the line end that a last line without one
  // gained.
  std::vector<std::string> written;
  for (const IniEntry& entry : kEntries) written.push_back(EntryLine(entry));
  for (const char* header : {"[Services]", "[Default Services]", "[DOVRENIXAB]", "[DXAB]"}) {
    if (before.find(header) == std::string::npos) written.push_back(header);
  }
  std::string rest;
  for (const std::string& line :
       LinesWithEnds(std::string_view(after).substr(hadBom ? bom.size() : 0))) {
    if (std::find(written.begin(), written.end(), WithoutEnd(line)) == written.end()) rest += line;
  }
  std::string expected = before.substr(hadBom ? bom.size() : 0);
  if (!expected.empty() && expected.back() != '\n') expected += "\r\n";
  EXPECT_TRUE(rest == expected) << "the lines not written changed";
  EXPECT_EQ(FolderEntries(system.Path()), std::vector<std::string>{"mapisvc.inf"});
}

// How often the file was put in place by a rename, the last step of every rewrite.
int RewritesDuring(const std::string& folder, const std::function<void()>& work) {
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO) < 0) std::abort();
  work();
  int renames = 0;
  alignas(inotify_event) char buffer[64 * 1024];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && std::string(event->name) == "mapisvc.inf") ++renames;
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  return renames;
}

// Eleven entries, one rewrite: a big file is read and written once, not once per entry.
TEST_P(Registration, RewritesTheFileOnce) {
  TempFolder system;
  const std::string file = ServiceFilePath(system.Path());
  WriteBytes(file, GetParam().bytes);
  const std::unique_ptr<IniFiles> ini = PortableIniFiles();
  EXPECT_EQ(RewritesDuring(system.Path(), [&] { RegisterProviderService(*ini, system.Path()); }),
            1);
}

INSTANTIATE_TEST_SUITE_P(Files, Registration, ::testing::ValuesIn(kServiceFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Ways a file cannot be written, each for every user root included: the read-only
// attribute, which the registration honours itself, and the immutable attribute of the file
// or of its folder, which the file system enforces.
struct Unwritten {
  const char* name;
  std::function<std::unique_ptr<Unwritable>(const std::string& folder, const std::string& file)>
      make;
};

const Unwritten kUnwritten[] = {
    {"ReadOnlyFile",
     [](const std::string&, const std::string& file) {
       chmod(file.c_str(), 0444);
       return std::unique_ptr<Unwritable>();
     }},
    {"ImmutableFile",
     [](const std::string&, const std::string& file) { return Unwritable::Make(file); }},
    {"ImmutableFolder",
     [](const std::string& folder, const std::string&) { return Unwritable::Make(folder); }},
};

void PrintTo(const Unwritten& way, std::ostream* out) { *out << way.name; }

class UnwritableServiceFile : public ::testing::TestWithParam<std::tuple<Unwritten, ServiceFile>> {
};

TEST_P(UnwritableServiceFile, StaysExactlyAsItWas) {
  const auto& [way, serviceFile] = GetParam();
  TempFolder system;
  const std::string file = ServiceFilePath(system.Path());
  WriteBytes(file, serviceFile.bytes);
  const std::unique_ptr<Unwritable> guard = way.make(system.Path(), file);
  if (!guard && std::string(way.name) != "ReadOnlyFile") GTEST_SKIP() << Unwritable::kUnavailable;

  RegisterProviderService(*PortableIniFiles(), system.Path());
  RegisterProviderService(*PortableIniFiles(), system.Path());  // the next activation too
  EXPECT_TRUE(ReadBytes(file) == serviceFile.bytes);
  EXPECT_EQ(FolderEntries(system.Path()), std::vector<std::string>{"mapisvc.inf"});
}

INSTANTIATE_TEST_SUITE_P(Ways, UnwritableServiceFile,
                         ::testing::Combine(::testing::ValuesIn(kUnwritten),
                                            ::testing::Values(kServiceFiles[0], kServiceFiles[3],
                                                              kServiceFiles[4])),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// A service file of gigabytes would hold the window while it is read and written; one over
// the limit is neither read nor written, and the reason reaches the window.
TEST(HugeServiceFile, IsLeftAsItIsWithTheReason) {
  TempFolder system;
  const std::string file = ServiceFilePath(system.Path());
  WriteBytes(file, Joined(kInstalled, "\r\n"));
  // A sparse tail of zero bytes: as big as the limit and one byte more, on no disk space.
  ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(kServiceFileSizeLimit + 1)), 0);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  try {
    RegisterProviderService(*PortableIniFiles(), system.Path());
    ADD_FAILURE() << "no reason given";
  } catch (const ServiceFileError& error) {
    EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("64 MB"), std::string::npos) << error.what();
  }
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(FolderEntries(system.Path()), std::vector<std::string>{"mapisvc.inf"});
}

// The limit is the largest size registered: a file of exactly that many bytes, every one of
// them in its lines, gets the entries.
TEST(HugeServiceFile, OfExactlyTheLimitIsRegistered) {
  TempFolder system;
  const std::string file = ServiceFilePath(system.Path());
  std::string bytes = Joined(kInstalled, "\r\n");
  const std::string comment = "; ";
  bytes += comment + std::string(kServiceFileSizeLimit - bytes.size() - comment.size() - 2, 'x') +
           "\r\n";
  ASSERT_EQ(bytes.size(), kServiceFileSizeLimit);
  WriteBytes(file, bytes);

  EXPECT_NO_THROW(RegisterProviderService(*PortableIniFiles(), system.Path()));
  // The first entry and the last: each read goes through the whole file.
  const std::unique_ptr<IniFiles> ini = PortableIniFiles();
  for (const IniEntry& entry : {kEntries.front(), kEntries.back()}) {
    EXPECT_EQ(ReadIniValue(*ini, file, entry.section, entry.key, "<none>"), entry.value)
        << entry.section << "/" << entry.key;
  }
}

// The registration killed at a random moment of its process, from before it reads the file
// to after it has put the new one in place: the service file holds its old bytes or all of
// the registered ones, never a cut or a mixture, and the next registration leaves the
// registered file alone in its folder.
TEST(RegistrationUnderKill, LeavesTheOldFileOrTheRegisteredOne) {
  using namespace std::chrono_literals;
  const char* seedText = std::getenv("CORVANE_KILL_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                 : std::random_device{}();
  SCOPED_TRACE("CORVANE_KILL_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  const std::string before = HundredThousandLines();

  // The registered bytes, and how long a whole registration takes from its process's start.
  std::string registered;
  std::chrono::microseconds took{};
  {
    TempFolder system;
    WriteBytes(ServiceFilePath(system.Path()), before);
    const auto start = std::chrono::steady_clock::now();
    ChildProcess helper({RELIABILITY_REGISTRATION_HELPER, system.Path()});
    ASSERT_TRUE(helper.ExitedWith(0));
    took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
    registered = ReadBytes(ServiceFilePath(system.Path()));
    ASSERT_NE(registered, before);
  }

  int old = 0, fresh = 0, strays = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempFolder system;
    const std::string file = ServiceFilePath(system.Path());
    WriteBytes(file, before);
    ChildProcess helper({RELIABILITY_REGISTRATION_HELPER, system.Path()});
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::microseconds(std::uniform_int_distribution<long>(
                              0, static_cast<long>(took.count()))(random));
    while (std::chrono::steady_clock::now() < deadline) helper.Pump(1ms);
    helper.Kill();
    helper.Wait();
    const std::string after = ReadBytes(file);
    if (after == before) {
      ++old;
    } else if (after == registered) {
      ++fresh;
    } else {
      ADD_FAILURE() << "the service file holds " << after.size() << " bytes, neither the "
                    << before.size() << " old ones nor the " << registered.size()
                    << " registered ones";
      return;
    }
    if (FolderEntries(system.Path()).size() > 1) ++strays;

    // The next registration finishes the work and takes away what the killed one left.
    ChildProcess next({RELIABILITY_REGISTRATION_HELPER, system.Path()});
    ASSERT_TRUE(next.ExitedWith(0));
    EXPECT_EQ(ReadBytes(file), registered);
    EXPECT_EQ(FolderEntries(system.Path()), std::vector<std::string>{"mapisvc.inf"});
  }
  RecordProperty("old", old);
  RecordProperty("registered", fresh);
  RecordProperty("stray temporaries", strays);
}

}  // namespace
}  // namespace corvane::testing
