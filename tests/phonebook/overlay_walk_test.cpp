// The overlay walk against an index held in memory, with every library call logged.

#include "phonebook/overlay_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/isam_doubles.h"

namespace corvane {
namespace {

using testing::LoggingIsam;
using testing::MemoryIndexIsam;
using Keys = std::vector<std::string>;

TEST(OverlayWalk, ListsEachDistinctKeyOnceWithTwoReadsPerKey) {
  MemoryIndexIsam index({"Blue", "Blue", "Green", "Red", "Red"});
  LoggingIsam library(index);
  EXPECT_EQ(WalkOverlayValues(library, "C:\\Nimbra\\~phone.isd", "licence"),
            Keys({"Blue", "Green", "Red"}));

  EXPECT_EQ(library.open.fileName, "C:\\Nimbra\\~phone");
  EXPECT_EQ(library.open.first, 0);
  EXPECT_EQ(library.open.second, 3);
  EXPECT_EQ(library.open.accessText, "licence");
  EXPECT_EQ(library.Operations(),
            Keys({"VmxOpen", "VmxBOF", "next read", "keyed read", "next read", "keyed read",
                  "next read", "keyed read", "next read", "VmxClose"}));
  EXPECT_EQ(library.Probes(), Keys({"Blue!", "Green!", "Red!"}));
  for (std::size_t i = 1; i < library.calls.size(); ++i) {
    EXPECT_EQ(library.calls[i].handle, MemoryIndexIsam::kHandle) << "call " << i;
    if (i < library.calls.size() - 1) EXPECT_EQ(library.calls[i].index, 5) << "call " << i;
  }

  // The first read starts from nothing; every later one gets back what the library left.
  const testing::IsamCall& first = library.calls[2];
  EXPECT_EQ(first.probe, "");
  EXPECT_EQ(first.key, "");
  EXPECT_EQ(first.entryText, "");
  EXPECT_EQ(first.extra.kind, 0);
  const testing::IsamCall& keyed = library.calls[5];
  EXPECT_EQ(keyed.key, "Green");
  EXPECT_EQ(keyed.entryText, "entry 2");
  EXPECT_EQ(keyed.extra.number, 2);
  EXPECT_EQ(library.calls[4].probe, "Blue!");  // the next read keeps the keyed read's probe
}

TEST(OverlayWalk, IndexWithoutEntriesListsNothing) {
  MemoryIndexIsam index({});
  LoggingIsam library(index);
  EXPECT_TRUE(WalkOverlayValues(library, "/pb/~phone.isd", "").empty());
  EXPECT_EQ(library.Operations(), Keys({"VmxOpen", "VmxBOF", "next read", "VmxClose"}));
}

TEST(OverlayWalk, ProbeFollowsTheKeyLength) {
  struct Case {
    std::string key, probe;
  };
  const Case cases[] = {
      {"Blue", "Blue!"},
      {"B\xFCro", "B\xFCro!"},
      {"Vierzehn Zeich", "Vierzehn Zeich!"},           // 14 characters
      {"Fuenfzehn Zeich", "Fuenfzehn Zeic\x80"},       // 15
      {"Zwanzig Zeichen lang", "Zwanzig Zeiche\x80"},  // 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    MemoryIndexIsam index({c.key});
    LoggingIsam library(index);
    EXPECT_EQ(WalkOverlayValues(library, "/pb/~phone.isd", ""), Keys({c.key}));
    EXPECT_EQ(library.Probes(), Keys({c.probe}));
  }
}

// A key of 15 or more characters whose 15th character is byte 128 or above has a probe that
// sorts before it: the index delivers that key, or an earlier one, again.
TEST(OverlayWalk, EndsAndListsEveryKeyWhenAProbeDoesNotAdvance) {
  const std::string same14 = "Partnerfirmen ";
  struct Case {
    const char* what;
    Keys keys;
    std::size_t retries;  // pairs of reads made past the rule's
  };
  const Case cases[] = {
      {"15th character above 128, then more keys",
       {same14 + "Inland", same14 + "\xC4gypten", same14 + "\xC4gypten", same14 + "\xD6sterreich",
        "Presse"},
       2},
      {"15th character exactly 128, longer key",
       {same14 + "\x80"
                 "Ost",
        "Verein"},
       1},
      {"the last key does not advance", {"Kunden", same14 + "\xE9t\xE9"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryIndexIsam index(c.keys);
    LoggingIsam library(index);
    Keys distinct = c.keys;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(WalkOverlayValues(library, "/pb/~phone.isd", ""), distinct);
    EXPECT_EQ(library.calls.size(), 4 + 2 * distinct.size() + 2 * c.retries);
    EXPECT_EQ(library.Operations().back(), "VmxClose");
  }
}

TEST(OverlayWalk, RetryProbeIsTheLastKeyAndAZeroByte) {
  const std::string egypt = "Partnerfirmen \xC4gypten";
  MemoryIndexIsam index({egypt, "Presse"});
  LoggingIsam library(index);
  EXPECT_EQ(WalkOverlayValues(library, "/pb/~phone.isd", ""), Keys({egypt, "Presse"}));
  EXPECT_EQ(library.Probes(),
            Keys({"Partnerfirmen \x80", egypt + std::string(1, '\0'), "Presse!"}));
}

TEST(OverlayWalk, LibraryThatAlwaysDeliversTheSameKeyEnds) {
  MemoryIndexIsam index({"Blue", "Green"});
  index.deliverAlways = true;
  LoggingIsam library(index);
  EXPECT_EQ(WalkOverlayValues(library, "/pb/~phone.isd", ""), Keys({"Blue"}));
  EXPECT_EQ(library.Operations(), Keys({"VmxOpen", "VmxBOF", "next read", "keyed read", "next read",
                                        "keyed read", "next read", "VmxClose"}));
}

TEST(OverlayWalk, FailedOpenListsNothingAndStillCloses) {
  MemoryIndexIsam index({"Blue"});
  index.openFails = true;
  LoggingIsam library(index);
  EXPECT_TRUE(WalkOverlayValues(library, "/gone/~phone.isd", "").empty());
  EXPECT_EQ(library.Operations(), Keys({"VmxOpen", "VmxBOF", "next read", "VmxClose"}));
  for (const testing::IsamCall& call : library.calls) EXPECT_EQ(call.handle, 0);
}

TEST(OverlayWalk, MissingLibraryListsNothingAtOnce) {
  std::unique_ptr<IsamLibrary> missing = LoadIsamLibraryFile("");
  LoggingIsam library(*missing);
  EXPECT_TRUE(WalkOverlayValues(library, "/pb/~phone.isd", "").empty());
  EXPECT_EQ(library.Operations(), Keys({"VmxOpen", "VmxBOF", "next read", "VmxClose"}));
}

TEST(OverlayWalk, FileNameIsThePathWithoutItsLastFourCharacters) {
  struct Case {
    std::string path, fileName;
  };
  const Case cases[] = {
      {"C:\\Nimbra\\~phone.isd", "C:\\Nimbra\\~phone"},
      {"~phone.isd", "~phone"},
      {".isd", ""},
      {"isd", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    MemoryIndexIsam index({});
    LoggingIsam library(index);
    WalkOverlayValues(library, c.path, "");
    EXPECT_EQ(library.open.fileName, c.fileName);
  }
}

}  // namespace
}  // namespace corvane
