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
// sorts before it byte by byte: the walk passes it with the key and a zero byte instead.
TEST(OverlayWalk, KeyWhoseProbeSortsBeforeItIsPassedWithAZeroByte) {
  const std::string same14 = "Partnerfirmen ";
  struct Case {
    const char* what;
    Keys keys;
    Keys probes;
  };
  const Case cases[] = {
      {"15th character above 128, then more keys",
       {same14 + "Inland", same14 + "\xC4gypten", same14 + "\xC4gypten", same14 + "\xD6sterreich",
        "Presse"},
       {same14 + "\x80", same14 + "\xC4gypten" + std::string(1, '\0'),
        same14 + "\xD6sterreich" + std::string(1, '\0'), "Presse!"}},
      {"15th character exactly 128, longer key",
       {same14 + "\x80"
                 "Ost",
        "Verein"},
       {same14 + "\x80Ost" + std::string(1, '\0'), "Verein!"}},
      {"15 characters, the last exactly 128",
       {same14 + "\x80", "Verein"},
       {same14 + "\x80" + std::string(1, '\0'), "Verein!"}},
      {"the last key",
       {"Kunden", same14 + "\xE9t\xE9"},
       {"Kunden!", same14 + "\xE9t\xE9" + std::string(1, '\0')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryIndexIsam index(c.keys);
    LoggingIsam library(index);
    Keys distinct = c.keys;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(WalkOverlayValues(library, "/pb/~phone.isd", ""), distinct);
    EXPECT_EQ(library.Probes(), c.probes);
    EXPECT_EQ(library.calls.size(), 4 + 2 * distinct.size());
    EXPECT_EQ(library.Operations().back(), "VmxClose");
  }
}

// A library of another order may deliver a listed key again after either probe: the walk
// then tries the other one before it gives up.
TEST(OverlayWalk, ProbeThatBringsAListedKeyIsFollowedByTheOther) {
  // Compares the first 15 characters only, byte 128 above every other byte: a zero byte
  // after a long key changes nothing, the cut probe passes every key it was cut from.
  const auto rank = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0x80 ? 256 : static_cast<int>(byte);
  };
  const auto firstFifteen = [rank](const std::string& a, const std::string& b) {
    const std::size_t n = std::min<std::size_t>(15, std::max(a.size(), b.size()));
    for (std::size_t i = 0; i < n; ++i) {
      if (i == a.size() || i == b.size()) return a.size() < b.size();
      if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
    }
    return false;
  };
  const std::string egypt = "Partnerfirmen \xC4gypten";
  MemoryIndexIsam index({"Kunden", egypt, "Presse"});
  index.less = firstFifteen;
  LoggingIsam library(index);
  EXPECT_EQ(WalkOverlayValues(library, "/pb/~phone.isd", ""), Keys({"Kunden", egypt, "Presse"}));
  EXPECT_EQ(library.Probes(),
            Keys({"Kunden!", egypt + std::string(1, '\0'), "Partnerfirmen \x80", "Presse!"}));
}

// Repetition, not order, tells a listed key: an index that goes back to an earlier key has
// it passed over, and the walk goes on with the other probe.
TEST(OverlayWalk, EarlierKeyDeliveredAgainIsNotListedTwice) {
  MemoryIndexIsam index({"Blue", "Green", "Red"});
  // After Green the index starts again at Blue: every key sorts after the probe "Green!".
  index.less = [](const std::string& a, const std::string& b) { return b != "Green!" && a < b; };
  LoggingIsam library(index);
  EXPECT_EQ(WalkOverlayValues(library, "/pb/~phone.isd", ""), Keys({"Blue", "Green", "Red"}));
  EXPECT_EQ(library.Probes(), Keys({"Blue!", "Green!", "Green" + std::string(1, '\0'), "Red!"}));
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
