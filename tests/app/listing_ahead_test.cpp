// The start's listing made ahead on another thread: the store's names once, and nothing
// whenever the load must list by itself.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>
#include <optional>
#include <string>

#include "app/program.h"
#include "platform/posix/sqlite_settings_store.h"
#include "store/reference_store.h"
#include "support/temp_folder.h"
#include "ui/reference_list.h"

namespace corvane::testing {
namespace {

QStringList Names(std::optional<ReferenceNames::Listing> listing) {
  ReferenceNames names;
  if (listing) names.Assign(std::move(*listing));
  return names.Texts();
}

TEST(ListingAheadTest, HandsOverTheLoadsListingOnceAndNothingWhenItCannotBeReadAhead) {
  TempFolder folder;
  const std::string path = folder.File("settings.sqlite3");
  {
    SqliteSettingsStore writer(path);
    ReferenceStore references(writer);
    references.WriteWizardReference("Office", "/home/ann/~phone.isd", "0", "L, F");
    references.WriteWizardReference("Notes", "/home/ann/notes.txt", "0", "L, F");
    references.WriteWizardReference("Home", "/home/ann/~PHONE.ISD", "0", "L, F");
    ASSERT_EQ(references.ListReferences(), (std::vector<std::string>{"Home", "Office"}));
  }
  const QStringList listed = {"Home", "Office"};
  // The program's own connection is not used by the listing ahead.
  SqliteSettingsStore store(path);

  {
    // A file this small is listed by the load in less time than a thread takes.
    ListingAhead ahead(store);
    EXPECT_FALSE(ahead.Take().has_value());
  }
  store.SetReadAheadFrom(0);
  {
    ListingAhead ahead(store);
    EXPECT_EQ(Names(ahead.Take()), listed);
    EXPECT_FALSE(ahead.Take().has_value()) << "handed over once";
  }
  {
    ListingAhead unused(store);  // its thread ends with it
  }

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  {
    ListingAhead ahead(store);
    EXPECT_FALSE(ahead.Take().has_value()) << "locked: the load lists, waits and reports";
  }
  sqlite3_close(holder);
}

}  // namespace
}  // namespace corvane::testing
