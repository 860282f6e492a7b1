// The reference check over a real store, a phonebook built for the stand-in library and a
// Wine prefix's system directory: every line OK for a sound reference, the fault or
// warning each broken part brings, and a walk that would never end stopped in time.

#include "maintenance/reference_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "cli/cli_fixture.h"
#include "platform/ini_files.h"
#include "platform/isam_abi.h"
#ifndef _WIN32
#include "isam/phonebook_builder.h"
#endif

namespace corvane {
namespace {

// A library that opens anything and delivers a new key at every read, for ever.
class EndlessIsam : public IsamLibrary {
 public:
  // Succeeds for any file, with 0 as the success code and one fixed handle.
  int16_t VmxOpen(std::string&, int16_t, int16_t, int32_t& handle, const std::string&) override {
    handle = 1;
    return 0;
  }
  int16_t VmxBOF(int32_t, int16_t) override { return 0; }
  // Ignores handle, index and operation. As no key comes twice and no end is reported, a walk over
  // this library can stop only by a limit of its own.
  int16_t VmxGet(int32_t, int16_t, int16_t, std::string&, std::string& key, std::string&,
                 IsamExtraValue&) override {
    // Counts before use, so the first key is "K1".
    key = "K" + std::to_string(++reads);
    return 0;
  }
  int16_t VmxClose(int32_t) override { return 0; }
  long reads = 0;
};

// A library whose every read takes 20 ms and delivers a new key, until the 200th read.
class SlowIsam : public EndlessIsam {
 public:
  // A full walk takes at least 4 seconds, 200 reads of 20 ms, against the limit of 200 ms that
  // Check sets; about ten reads fit into that.
  int16_t VmxGet(int32_t handle, int16_t index, int16_t operation, std::string& probe,
                 std::string& key, std::string& entryText, IsamExtraValue& extra) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The end exists so that a walk without a time limit would still finish, and the test would
    // fail instead of hanging.
    if (reads >= 200) return VMX_END_OF_INDEX;
    return EndlessIsam::VmxGet(handle, index, operation, probe, key, entryText, extra);
  }
};

// A sound reference "Office" over the built phonebook, the library and a registered service.
class CheckSetup {
 public:
  // Builds everything a sound reference needs on disk and in the store. The cases below then take
  // away or change one part each.
  CheckSetup() {
    phonebook_ = folder_.File("pb/~phone.isd");
    library_.path = "/opt/lib/libvbis4032.so";
#ifndef _WIN32
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(vbis4032::BuildPhonebookFolder(std::string(CORVANE_SAMPLE_DIR) + "/phonebook.csv",
                                               std::string(CORVANE_SAMPLE_DIR) + "/categories.txt",
                                               folder_.File("pb"), error))
        << error;
    isam_ = LoadIsamLibraryFile(CORVANE_STANDIN_LIBRARY);
    // Replaces the path set above, since the report quotes this path in its line about the
    // library.
    library_.path = CORVANE_STANDIN_LIBRARY;
#else
    // Here the phonebook is only a file that exists, and EndlessIsam answers for it, so the test
    // for an entirely sound report is left out on this platform.
    folder_.Write(phonebook_, "data");
    isam_ = std::make_unique<EndlessIsam>();
#endif
    folder_.Write(folder_.SystemFile("mapisvc.inf"),
                  "[Services]\r\nDOVRENIXAB=Address Book(s) By Dovrenix\r\n");
    // Two bytes are enough for the file to exist; it is never loaded as a library in these tests'
    // setup.
    folder_.Write(folder_.SystemFile("dovrenixab.dll"), "MZ");
    ReferenceSettings v;
    v.DisplayName = "Office";
    v.Path = phonebook_;
    v.EmailField = "2";
    v.DisplayNameFormat = "L, F";
    v.SearchField = "04";
    v.SearchLogic = "EQ";
    v.SearchValue = "Kunden";
    v.OmitBlankAddresses = "N";
    folder_.References().WriteEditorReference(v);
  }

  // The sources are put together at each call, so a test can swap isam_ or change library_ after
  // construction and the check sees the new state.
  ReferenceReport Check(const std::string& name = "Office") {
    ReportSources sources{folder_.References(),     *isam_, library_, "", *ini_,
                          folder_.SystemDirectory()};
    // Short, so that the walks that do not end by themselves cost little time.
    sources.walkLimit = std::chrono::milliseconds(200);
    return CheckReference(sources, name);
  }

  // Keeps the worst severity for each topic, since a topic may have several lines. This relies on
  // a worse Severity comparing greater: a Warning followed by a Fault leaves Fault, and so does
  // the reverse order.
  static std::map<std::string, Severity> ByTopic(const ReferenceReport& report) {
    std::map<std::string, Severity> topics;
    for (const ReportLine& line : report.lines) {
      auto [at, added] = topics.emplace(line.topic, line.severity);
      if (!added && line.severity > at->second) at->second = line.severity;
    }
    return topics;
  }

  // Declared first and so destroyed last, after the library that may have files in this folder
  // open.
  testing::CliFolder folder_;
  std::string phonebook_;
  std::unique_ptr<IsamLibrary> isam_;
  // Held apart from isam_, so a case can describe a missing library or operation while the object
  // itself still works.
  IsamLibraryDescription library_;
  std::unique_ptr<IniFiles> ini_ = PortableIniFiles();
};

#ifndef _WIN32
TEST(ReferenceCheck, ASoundReferenceIsOkOnEveryLine) {
  CheckSetup t;
  const ReferenceReport report = t.Check();
  EXPECT_FALSE(report.HasFault()) << ReportText(report);
  EXPECT_EQ(report.Count(Severity::Warning), 0u) << ReportText(report);
  const std::string text = ReportText(report);
  // Both counts of 9 come from the sample files the phonebook was built from and change with them.
  EXPECT_NE(text.find("names 9 of the 24 categories"), std::string::npos) << text;
  EXPECT_NE(text.find("The data file opens and lists 9 overlay values."), std::string::npos)
      << text;
  EXPECT_NE(text.find("Loaded \"" + std::string(CORVANE_STANDIN_LIBRARY) +
                      "\" with all four operations."),
            std::string::npos);
  // One entry each for stored values, phonebook file, category names, phonebook library, data
  // file, messaging service and provider library.
  EXPECT_EQ(CheckSetup::ByTopic(report).size(), 7u);
}
#endif

TEST(ReferenceCheck, EachBrokenPartBringsItsFault) {
  struct Case {
    const char* title;
    std::function<void(CheckSetup&)> breakIt;
    std::string topic;
    Severity severity;
  };
  // Each case breaks one part and names the topic that must show it. A missing names file is the
  // only one that brings just a warning.
  const std::vector<Case> cases = {
      {"phonebook gone", [](CheckSetup& t) { std::filesystem::remove(t.phonebook_); },
       "Phonebook file", Severity::Fault},
      {"names file gone",
       [](CheckSetup& t) { std::filesystem::remove(t.folder_.File("pb/~phone.ist")); },
       "Category names", Severity::Warning},
      {"no library",
       [](CheckSetup& t) {
         t.library_ = IsamLibraryDescription{"", "No vbis4032.dll could be loaded.", {}};
       },
       "Phonebook library", Severity::Fault},
      {"library without VmxBOF", [](CheckSetup& t) { t.library_.missingOperations = {"VmxBOF"}; },
       "Phonebook library", Severity::Fault},
      {"service file gone",
       [](CheckSetup& t) { std::filesystem::remove(t.folder_.SystemFile("mapisvc.inf")); },
       "Messaging service", Severity::Fault},
      {"not registered",
       [](CheckSetup& t) {
         t.folder_.Write(t.folder_.SystemFile("mapisvc.inf"), "[Services]\r\n");
       },
       "Messaging service", Severity::Fault},
      {"provider gone",
       [](CheckSetup& t) { std::filesystem::remove(t.folder_.SystemFile("dovrenixab.dll")); },
       "Provider library", Severity::Fault},
      {"Between without an upper value",
       [](CheckSetup& t) {
         // The reference keeps its lower value "Kunden", so the missing upper value is what makes
         // this inconsistent.
         t.folder_.Store().WriteValue("NIMBRA", "Address Books\\Office", "SearchLogic", "BT");
       },
       "Stored values", Severity::Fault},
      {"field 21",
       [](CheckSetup& t) {
         // Stored numbers count from 0, so "20" stands for the editor's field 21.
         t.folder_.Store().WriteValue("NIMBRA", "Address Books\\Office", "EmailField", "20");
       },
       "Stored values", Severity::Fault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A new folder, store and library for each case, so nothing broken carries over.
    CheckSetup t;
    c.breakIt(t);
    const ReferenceReport report = t.Check();
    const auto topics = CheckSetup::ByTopic(report);
    // The lookup below would throw for a topic that is not there.
    ASSERT_TRUE(topics.count(c.topic)) << ReportText(report);
    EXPECT_EQ(topics.at(c.topic), c.severity) << ReportText(report);
    // A broken part may make the data file fail as well, so a case that expects only a warning
    // allows a fault from that topic. The data file is looked up only when the expected severity
    // is not Fault.
    EXPECT_EQ(report.HasFault(),
              c.severity == Severity::Fault || topics.at("Data file") == Severity::Fault);
  }
}

TEST(ReferenceCheck, AnUnknownReferenceIsOneFault) {
  CheckSetup t;
  const ReferenceReport report = t.Check("Nobody");
  // An unknown name ends the check at once; none of the other topics gets a line.
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0].severity, Severity::Fault);
  // The whole JSON text is compared, which fixes the order of its keys and the escaping of the
  // quotes inside the message.
  EXPECT_EQ(
      ReportJson(report),
      "{\"version\":1,\"reference\":\"Nobody\",\"faults\":1,\"warnings\":0,\"lines\":[{\"status\":"
      "\"Fault\",\"topic\":\"Stored values\",\"text\":\"There is no reference named "
      "\\\"Nobody\\\". Check the name with \\\"corvane-cli list\\\" or create it in "
      "Corvane.\"}]}");
}

TEST(ReferenceCheck, AWalkThatNeverEndsIsStoppedInTime) {
  CheckSetup t;
  t.isam_ = std::make_unique<EndlessIsam>();
  const auto started = std::chrono::steady_clock::now();
  const ReferenceReport report = t.Check();
  // Far above the 200 ms limit, so a loaded machine does not fail the test while an endless walk
  // still would.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(CheckSetup::ByTopic(report).at("Data file"), Severity::Warning) << ReportText(report);
  // Only the stop is checked here and not its reason; the next test covers the time limit.
  EXPECT_NE(ReportText(report).find("the overlay list was stopped"), std::string::npos);
}

// Slow reads, not their number, end this walk: it stops at the check's time limit, long
// before the library's last value, and the report says that time was the reason.
TEST(ReferenceCheck, AWalkOfSlowReadsStopsAtTheTimeLimit) {
  CheckSetup t;
  t.isam_ = std::make_unique<SlowIsam>();
  const ReferenceReport report = t.Check();
  EXPECT_EQ(CheckSetup::ByTopic(report).at("Data file"), Severity::Warning) << ReportText(report);
  // The 200 ms are the walkLimit set in Check, so the two must change together.
  EXPECT_NE(ReportText(report).find("the overlay list was stopped after 200 ms"), std::string::npos)
      << ReportText(report);
  // The cast holds because this test put a SlowIsam there itself. Fewer than 200 reads shows that
  // the walk stopped before the library reported its end.
  EXPECT_LT(static_cast<SlowIsam&>(*t.isam_).reads, 200);
}

}  // namespace
}  // namespace corvane
