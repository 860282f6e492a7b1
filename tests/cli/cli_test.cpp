// corvane-cli run in-process over a real store and a Wine prefix's system directory: each
// command's output, exit status and one-line errors, the editor's checks on set, the
// questions of set and remove, registry files through export and import, check's status.

#include "app/cli/cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "maintenance/reference_checks.h"
#include "maintenance/registry_file.h"
#include "platform/ini_files.h"
#include "platform/native_text.h"
#include "support/isam_doubles.h"
#ifndef _WIN32
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "isam/phonebook_builder.h"
#include "platform/posix/sqlite_settings_store.h"
#endif

namespace corvane {
namespace {

// Everything a command leaves behind: the value returned by RunCli and the full text of both
// streams. Because the texts are kept whole, a test can compare them exactly and also show that a
// stream stayed empty.
struct Result {
  int status;
  std::string out, err;
};

// Runs command lines against one folder that lives as long as the object. What one Run stores is
// there for the next, so a test can set a reference, list it and remove it in turn. Only the
// streams are new for each run.
class Cli {
 public:
  // The input text stands for what the user would type at a question. Left empty, a command that
  // asks meets the end of input at once.
  Result Run(std::vector<std::string> arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    // The store opener ignores the path it is given and hands out a forwarding store. The command
    // may destroy that one when it ends, while the folder's real store stays open for the next run
    // and for the test's own reads.
    CliEnvironment env{in,
                       out,
                       err,
                       [this](const std::string&) { return folder.OpenStore(); },
                       [this]() -> IsamLibrary& { return library ? *library : isam; },
                       [this] { return description; },
                       *ini,
                       folder.SystemDirectory()};
    const int status = RunCli(arguments, env);
    return {status, out.str(), err.str()};
  }

  testing::CliFolder folder;
  // Answers for the phonebook library until a test fills the pointer below; Run looks at the
  // pointer each time the command asks for a library.
  testing::MissingIsamLibrary isam;
  // A phonebook library in place of none, and how check describes it.
  std::unique_ptr<IsamLibrary> library;
  // An empty path, a reason and no missing operations. Loading a library does not change this
  // text, so a test that sets the library must set the description too.
  IsamLibraryDescription description{"", "No library here.", {}};
  std::unique_ptr<IniFiles> ini = PortableIniFiles();
};

// The reference most tests begin with. The user counts telephone fields from 1 and the store from
// 0, so field 3 here appears as EmailField=2 in the output of show.
const std::vector<std::string> kOffice = {"set",     "Office", "--path", "C:\\pb\\~phone.isd",
                                          "--field", "3"};

TEST(CorvaneCli, CommandsWithTheirOutputStatusAndErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string out;  // exact
    std::string err;  // exact
  };
  const std::vector<Case> cases = {
      {{"list"}, "", 0, "Office\n", ""},
      {{"list", "--json"},
       "",
       0,
       "{\"version\":1,\"references\":[{\"name\":\"Office\",\"path\":\"C:\\\\pb\\\\~phone."
       "isd\"}]}\n",
       ""},
      {{"show", "office"},
       "",
       0,
       "DisplayName=Office\nPath=C:\\pb\\~phone.isd\nEmailField=2\nEmailType=SMTP\n"
       "DisplayNameFormat=L, F\nSearchField=\nSearchValue=\nSearchLogic=\n"
       "OmitBlankAddresses=N\n",
       ""},
      {{"show", "office", "--json"},
       "",
       0,
       "{\"version\":1,\"name\":\"Office\",\"values\":{\"DisplayName\":\"Office\",\"Path\":"
       "\"C:\\\\pb\\\\~phone.isd\",\"EmailField\":\"2\",\"EmailType\":\"SMTP\","
       "\"DisplayNameFormat\":\"L, F\",\"SearchField\":\"\",\"SearchValue\":\"\",\"SearchLogic\":"
       "\"\",\"SearchValueTwo\":null,\"OmitBlankAddresses\":\"N\"},\"options\":{\"path\":"
       "\"C:\\\\pb\\\\~phone.isd\",\"field\":3,\"format\":\"last-first\",\"search-field\":null,"
       "\"logic\":null,\"value\":\"\",\"value2\":null,\"omit-blank\":false}}\n",
       ""},
      {{"show", "Nobody"}, "", 1, "", "corvane-cli: there is no reference named \"Nobody\"\n"},
      {{"show"}, "", 2, "", "corvane-cli: missing NAME (see corvane-cli show --help)\n"},
      {{"list", "--colour"},
       "",
       2,
       "",
       "corvane-cli: unknown option --colour for list (see corvane-cli list --help)\n"},
      {{"frobnicate"},
       "",
       2,
       "",
       "corvane-cli: unknown command \"frobnicate\" (see corvane-cli --help)\n"},
      {{}, "", 2, "", "corvane-cli: no command given (see corvane-cli --help)\n"},
      {{"set", "New", "--path", "p"},
       "",
       1,
       "",
       "corvane-cli: Please supply a telephone field number.\n"},
      {{"set", "New", "--field", "2"},
       "",
       1,
       "",
       "corvane-cli: Please supply a location for the new Address Book.\n"},
      {{"set", "New", "--path", "p", "--field", "2", "--search-field", "LastName"},
       "",
       1,
       "",
       "corvane-cli: Search Logic must be supplied.\n"},
      {{"set", "New", "--path", "p", "--field", "2", "--search-field", "LastName", "--logic",
        "Between", "--value", "A"},
       "",
       1,
       "",
       "corvane-cli: Upper Limit must be supplied.\n"},
      {{"set", "New", "--path", "p", "--field", "2", "--search-field", "Nickname"},
       "",
       2,
       "",
       "corvane-cli: unknown search field \"Nickname\" (see corvane-cli set --help)\n"},
      {{"set", "New", "--path", "p", "--field", "2", "--format", "sideways"},
       "",
       2,
       "",
       "corvane-cli: --format is last-first or first-last, not \"sideways\" (see corvane-cli set "
       "--help)\n"},
      {kOffice, "n\n", 1, "",
       "This reference has already been used ... The information will be updated ... "
       "Continue? [y/N] corvane-cli: \"Office\" was not changed\n"},
      {{"remove", "Office"},
       "",
       1,
       "",
       "Remove the reference ... 'Office' ... Are you Sure? [y/N] \ncorvane-cli: \"Office\" "
       "was not removed\n"},
      {{"copy", "Office", "OFFICE"},
       "",
       1,
       "",
       "corvane-cli: a reference named \"Office\" exists already\n"},
      {{"register"},
       "",
       1,
       "",
       "corvane-cli: the service file " + testing::CliFolder().SystemFile("mapisvc.inf") +
           " does not exist; install the messaging system first\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    Cli cli;
    ASSERT_EQ(cli.Run(kOffice).status, 0);
    const Result result = cli.Run(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    if (c.arguments == std::vector<std::string>{"register"}) {
      EXPECT_EQ(result.err.substr(0, 34), c.err.substr(0, 34));
    } else {
      EXPECT_EQ(result.err, c.err);
    }
  }
}

// Every stored value of every reference, to see that a refused command changed nothing.
std::string StoreDump(testing::CliFolder& folder) {
  std::string dump;
  for (const std::string& section : folder.References().ListSections()) {
    dump += "[" + section + "]\n";
    for (const std::string& key : ReferenceKeys()) {
      dump += key + "=" +
              folder.Store().ReadValue("NIMBRA", "Address Books\\" + section, key, "(none)") + "\n";
    }
  }
  return dump;
}

// A command line with one argument too many or an option twice is refused as a usage error,
// with one hint at the command's help, before anything is read or written.
TEST(CorvaneCli, ExtraArgumentsAndRepeatedOptionsAreUsageErrorsThatChangeNothing) {
  Cli cli;
  ASSERT_EQ(cli.Run(kOffice).status, 0);
  const std::string file = cli.folder.File("refs.reg");
  ASSERT_EQ(cli.Run({"export", "-o", file}).status, 0);
  ASSERT_EQ(cli.Run({"remove", "Office", "--yes"}).status, 0);
  ASSERT_EQ(cli.Run(kOffice).status, 0);
  std::filesystem::remove(cli.folder.File("other.reg"));
  const std::string before = StoreDump(cli.folder);

  struct Case {
    std::vector<std::string> arguments;
    std::string err;  // exact
  };
  const std::string extra = "corvane-cli: unexpected argument \"Extra\" (see corvane-cli ";
  const std::vector<Case> cases = {
      {{"list", "Extra"}, extra + "list --help)\n"},
      {{"show", "Office", "Extra"}, extra + "show --help)\n"},
      {{"show", "Office", "Extra", "--json"}, extra + "show --help)\n"},
      {{"set", "New", "Extra", "--path", "C:\\pb\\~phone.isd", "--field", "1"},
       extra + "set --help)\n"},
      {{"set", "Office", "Extra", "--path", "C:\\pb\\~phone.isd", "--field", "1", "--yes"},
       extra + "set --help)\n"},
      {{"copy", "Office", "New", "Extra"}, extra + "copy --help)\n"},
      {{"remove", "Office", "Extra", "--yes"}, extra + "remove --help)\n"},
      {{"import", file, "Extra"}, extra + "import --help)\n"},
      {{"check", "Office", "Extra"}, extra + "check --help)\n"},
      {{"register", "Extra"}, extra + "register --help)\n"},
      {{"help", "set", "Extra"}, extra + "help --help)\n"},
      {{"set", "New", "--path", "C:\\pb\\~phone.isd", "--path", "C:\\pb\\~phone.isd", "--field",
        "1"},
       "corvane-cli: --path is given twice (see corvane-cli set --help)\n"},
      {{"set", "New", "--path=C:\\pb\\~phone.isd", "--field", "1", "--field=2"},
       "corvane-cli: --field is given twice (see corvane-cli set --help)\n"},
      {{"set", "Office", "--path", "C:\\pb\\~phone.isd", "--field", "1", "--yes", "--yes"},
       "corvane-cli: --yes is given twice (see corvane-cli set --help)\n"},
      {{"remove", "Office", "--yes", "--yes"},
       "corvane-cli: --yes is given twice (see corvane-cli remove --help)\n"},
      {{"list", "--json", "--json"},
       "corvane-cli: --json is given twice (see corvane-cli list --help)\n"},
      {{"export", "-o", cli.folder.File("other.reg"), "--output", cli.folder.File("other.reg")},
       "corvane-cli: --output is given twice (see corvane-cli export --help)\n"},
      {{"import", file, "--dry-run", "--dry-run"},
       "corvane-cli: --dry-run is given twice (see corvane-cli import --help)\n"},
#ifndef _WIN32
      {{"--store", "a.sqlite3", "--store", "b.sqlite3", "list"},
       "corvane-cli: --store is given twice (see corvane-cli --help)\n"},
#endif
      {{"remove", "Office", "--yes=no"},
       "corvane-cli: --yes takes no value (see corvane-cli remove --help)\n"},
      {{"help", "frobnicate"},
       "corvane-cli: unknown command \"frobnicate\" (see corvane-cli --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Result result = cli.Run(c.arguments, "y\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(StoreDump(cli.folder), before);
  }
  EXPECT_FALSE(std::filesystem::exists(cli.folder.File("other.reg")));

  // "--" ends the program's options as it ends a command's.
  EXPECT_EQ(cli.Run({"--", "list"}).out, "Office\n");
  const Result dashed = cli.Run({"show", "--", "--json"});
  EXPECT_EQ(dashed.status, 1);
  EXPECT_EQ(dashed.err, "corvane-cli: there is no reference named \"--json\"\n");
}

// help COMMAND prints what COMMAND --help prints; help alone what --help prints.
TEST(CorvaneCli, TheHelpCommandShowsACommandsHelp) {
  Cli cli;
  for (const char* command :
       {"list", "show", "set", "copy", "remove", "export", "import", "check", "register", "help"}) {
    SCOPED_TRACE(command);
    const Result help = cli.Run({"help", command});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, cli.Run({command, "--help"}).out);
    EXPECT_EQ(help.out.rfind(std::string("Usage: corvane-cli ") + command, 0), 0u) << help.out;
  }
  const Result overview = cli.Run({"help"});
  EXPECT_EQ(overview.status, 0);
  EXPECT_EQ(overview.out, cli.Run({"--help"}).out);
  EXPECT_NE(overview.out.find("  help [COMMAND]"), std::string::npos);
  // A command's --help wins over the rest of its line, which is not run.
  EXPECT_EQ(cli.Run({"remove", "Nobody", "--yes", "--help"}).status, 0);
}

// Windows has no man: --help carries the manual page after the commands, rendered from the
// page's one source with Windows' own parts, and none of the other system's.
TEST(CorvaneCli, HelpOnWindowsCarriesTheManualPage) {
#ifndef _WIN32
  GTEST_SKIP() << "the manual page is man's here";
#else
  Cli cli;
  const Result help = cli.Run({"--help"});
  ASSERT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: corvane-cli COMMAND [ARGUMENTS...]\n", 0), 0u) << help.out;
  EXPECT_EQ(cli.Run({"help"}).out, help.out);
  const std::size_t manual = help.out.find("\nNAME\n       corvane-cli - ");
  ASSERT_NE(manual, std::string::npos) << help.out;
  for (const char* text :
       {"\nSYNOPSIS\n       corvane-cli command [arguments...]\n", "\nCOMMANDS\n", "\nJSON\n",
        "{\"version\":1,\"references\":[{\"name\":\"Office\",", "\nEXIT STATUS\n",
        "\nFILES\n       HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address",
        "corvane-cli set Office --path C:\\Nimbra\\~phone.isd --field 3\n",
        "\nSEE ALSO\n       corvane.exe --help\n"}) {
    EXPECT_NE(help.out.find(text, manual), std::string::npos) << text;
  }
  // Plain text: no roff requests or escapes, no overstriking, no page header or footer.
  for (const char* text : {"--store", "XDG_CONFIG_HOME", "/dev/stdout", "bash-completion", "\\f",
                           "\n.", "\b", "CORVANE-CLI(1)", "corvane(1)"}) {
    EXPECT_EQ(help.out.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(help.out.back(), '\n');
#endif
}

// Follows one reference through being added and then changed under a different spelling. It reads
// the stored values directly, since the command's own output names only the reference.
TEST(CorvaneCli, SetWritesTheEditorsTenValuesAndAsksBeforeChanging) {
  Cli cli;
  // Search field and logic are given here in their stored forms, "82" and "BT"; the second set
  // uses the display forms "LastName" and "=". Both ways must be accepted.
  const Result added = cli.Run({"set", "Ranged", "--path", "C:\\pb\\~phone.isd", "--field", "20",
                                "--format", "first-last", "--search-field", "82", "--logic", "BT",
                                "--value", "100", "--value2", "199", "--omit-blank"});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.out, "Added \"Ranged\"\n");
  // Reads from the store that the command wrote through its forwarding wrapper, so no reopening is
  // needed between the run and these checks.
  ReferenceStore& r = cli.folder.References();
  // Field 20 is the typed number, and one less is stored: 20 - 1 = 19.
  EXPECT_EQ(r.ReadKey("Ranged", "EmailField"), "19");
  EXPECT_EQ(r.ReadKey("Ranged", "DisplayNameFormat"), "F L");
  EXPECT_EQ(r.ReadKey("Ranged", "SearchField"), "82");
  EXPECT_EQ(r.ReadKey("Ranged", "SearchLogic"), "BT");
  EXPECT_EQ(r.ReadKey("Ranged", "SearchValueTwo"), "199");
  EXPECT_EQ(r.ReadKey("Ranged", "OmitBlankAddresses"), "Y");

  // Answered yes, the existing reference keeps its spelling and loses its upper value.
  const Result changed = cli.Run({"set", "RANGED", "--path", "C:\\pb\\~phone.isd", "--field", "1",
                                  "--search-field", "LastName", "--logic", "="},
                                 "yes\n");
  ASSERT_EQ(changed.status, 0) << changed.err;
  // The message names the reference as it is stored, not as it was typed in capitals.
  EXPECT_EQ(changed.out, "Updated \"Ranged\"\n");
  // A single entry shows that "RANGED" was matched to the existing name and did not create a
  // second reference beside it.
  EXPECT_EQ(r.ListReferences(), std::vector<std::string>{"Ranged"});
  EXPECT_EQ(r.ReadKey("Ranged", "SearchLogic"), "EQ");
  // The default "\x01" is a marker for a missing value. Getting it back shows that the upper value
  // was deleted; one merely overwritten with empty text would read as "" and fail here.
  EXPECT_FALSE(cli.folder.Store().ReadValue("NIMBRA", "Address Books\\Ranged", "SearchValueTwo",
                                            "\x01") != "\x01");
}

// --json: one object with its version, every key, null for what is not stored, and beside
// the stored texts the values as set takes them; every control character as \u00XX.
TEST(CorvaneCli, JsonKeepsOneShapeAndEscapesEveryControlCharacter) {
  Cli cli;
  ASSERT_EQ(cli.Run({"set", "Ranged", "--path", "C:\\pb\\~phone.isd", "--field", "20", "--format",
                     "first-last", "--search-field", "82", "--logic", "BT", "--value", "100",
                     "--value2", "199", "--omit-blank"})
                .status,
            0);
  const Result ranged = cli.Run({"show", "Ranged", "--json"});
  EXPECT_EQ(ranged.status, 0);
  EXPECT_EQ(ranged.out,
            "{\"version\":1,\"name\":\"Ranged\",\"values\":{\"DisplayName\":\"Ranged\",\"Path\":"
            "\"C:\\\\pb\\\\~phone.isd\",\"EmailField\":\"19\",\"EmailType\":\"SMTP\","
            "\"DisplayNameFormat\":\"F L\",\"SearchField\":\"82\",\"SearchValue\":\"100\","
            "\"SearchLogic\":\"BT\",\"SearchValueTwo\":\"199\",\"OmitBlankAddresses\":\"Y\"},"
            "\"options\":{\"path\":\"C:\\\\pb\\\\~phone.isd\",\"field\":20,\"format\":"
            "\"first-last\",\"search-field\":\"Phone Number 20\",\"logic\":\"Between\",\"value\":"
            "\"100\",\"value2\":\"199\",\"omit-blank\":true}}\n");

  // A reference another program wrote: values missing, one not naming a search field, and
  // control characters from both ends of their range. Its name sorts last, as the memory
  // store lists in the order of creation.
  std::string controls;
  std::string escaped;
  for (int c = 0; c < 0x20; ++c) {
    controls += static_cast<char>(c);
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", c);
    escaped += text;
  }
  SettingsStore& store = cli.folder.Store();
  const std::string section = "Address Books\\Written";
  store.WriteValue("NIMBRA", section, "DisplayName", "Written");
  store.WriteValue("NIMBRA", section, "Path", "C:\\pb\\~phone.isd");
  store.WriteValue("NIMBRA", section, "SearchField", "999");
  store.WriteValue("NIMBRA", section, "SearchValue", "<" + controls + "\x7F\"\\>");
  const Result written = cli.Run({"show", "Written", "--json"});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.out,
            "{\"version\":1,\"name\":\"Written\",\"values\":{\"DisplayName\":\"Written\",\"Path\":"
            "\"C:\\\\pb\\\\~phone.isd\",\"EmailField\":null,\"EmailType\":null,"
            "\"DisplayNameFormat\":null,\"SearchField\":\"999\",\"SearchValue\":\"<" +
                escaped +
                "\x7F\\\"\\\\>\",\"SearchLogic\":null,\"SearchValueTwo\":null,"
                "\"OmitBlankAddresses\":null},\"options\":{\"path\":\"C:\\\\pb\\\\~phone.isd\","
                "\"field\":null,\"format\":null,\"search-field\":null,\"logic\":null,\"value\":"
                "\"<" +
                escaped + "\x7F\\\"\\\\>\",\"value2\":null,\"omit-blank\":null}}\n");
  // A native text beyond ASCII goes out as UTF-8 (on Windows from the ANSI code page).
  store.WriteValue("NIMBRA", section, "Path",
                   "C:\\pb\\~phone.isd" + controls + Utf16ToNative(u"\u00c4rzte"));
  EXPECT_EQ(cli.Run({"list", "--json"}).out,
            "{\"version\":1,\"references\":[{\"name\":\"Ranged\",\"path\":\"C:\\\\pb\\\\~phone."
            "isd\"},{\"name\":\"Written\",\"path\":\"C:\\\\pb\\\\~phone.isd" +
                escaped + "\xC3\x84rzte\"}]}\n");
}

#ifndef _WIN32
// UTF-8 here; every byte is a character of the Windows code page.
TEST(CorvaneCli, AnArgumentThatIsNoTextIsAUsageErrorAndStoresNothing) {
  Cli cli;
  ASSERT_EQ(cli.Run(kOffice).status, 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"set", "Shop", "--path", "C:\\\x91~phone.isd", "--field", "2"},
        std::vector<std::string>{"set", "Shop\xC3", "--path", "C:\\~phone.isd", "--field", "2"},
        std::vector<std::string>{"set", "Office", "--path=C:\\~phone.isd", "--field", "2",
                                 "--search-field", "LastName", "--logic", "=", "--value",
                                 "\xED\xA0\x80", "--yes"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const Result result = cli.Run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(" is not text in this system's encoding (see corvane-cli --help)"),
              std::string::npos)
        << result.err;
  }
  EXPECT_EQ(cli.folder.References().ListReferences(), std::vector<std::string>{"Office"});
  EXPECT_EQ(cli.folder.References().ReadKey("Office", "SearchValue"), "");
}
#endif

// Takes two references out to a registry file, empties the store and brings them back. Each step
// needs the one before it: the import can only report "Add" for both names because the removals
// left nothing behind.
TEST(CorvaneCli, CopyRemoveExportAndImport) {
  Cli cli;
  ASSERT_EQ(cli.Run(kOffice).status, 0);
  // The copy's name sorts after the original's, so that the store's listing order is the same
  // whether it lists by name or, as the memory store does, in the order of creation.
  EXPECT_EQ(cli.Run({"copy", "Office", "Shop"}).status, 0);
  const std::string file = cli.folder.File("refs.reg");
  const Result exported = cli.Run({"export", "-o", file});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "Exported 2 references to " + file + "\n");
  // With --yes no question is asked, so the empty input does no harm. The next removal leaves the
  // option out and answers the question instead.
  EXPECT_EQ(cli.Run({"remove", "Shop", "--yes"}).out, "Removed \"Shop\"\n");
  EXPECT_EQ(cli.Run({"remove", "Office"}, "y\n").status, 0);
  EXPECT_TRUE(cli.folder.References().ListReferences().empty());

  const Result dry = cli.Run({"import", file, "--dry-run"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "Add \"Office\"\nAdd \"Shop\"\nDry run: nothing was changed.\n");
  // The dry run printed the same plan a real import would follow, so only the store can show that
  // nothing was written.
  EXPECT_TRUE(cli.folder.References().ListReferences().empty());
  const Result imported = cli.Run({"import", file});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(cli.folder.References().ListReferences(), (std::vector<std::string>{"Office", "Shop"}));
  // The name is held twice, as the section and as the DisplayName value inside it. A copy that
  // took over the values unchanged would be listed as "Shop" but still call itself "Office".
  EXPECT_EQ(cli.folder.References().ReadKey("Shop", "DisplayName"), "Shop");

  // Replaces the exported file with plain INI text. Its first line is not one of the two accepted
  // headers, so the import is refused, with the file's name in front of the reason.
  cli.folder.Write(file, "[Services]\r\n");
  const Result refused = cli.Run({"import", file});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "corvane-cli: " + file +
                             ": This is not a registry file: it does not begin with \"Windows "
                             "Registry Editor Version 5.00\" or \"REGEDIT4\".\n");
  // An unknown name is a failed request, status 1. Export without -o is an incomplete command
  // line, status 2, even though "Office" exists at this point.
  EXPECT_EQ(cli.Run({"export", "Nobody", "-o", file}).status, 1);
  EXPECT_EQ(cli.Run({"export", "Office"}).status, 2);
}

#ifndef _WIN32
// The store as the command opens it, with a lock that another program takes right after the
// command found the store usable (its first Problem()), before it lists anything.
class LockedAfterOpen : public testing::ForwardingStore {
 public:
  // The base class is initialised before the members, so *store is read while the pointer still
  // owns the store. Moving the pointer into store_ afterwards leaves the store at the same
  // address, and the base's reference stays valid.
  LockedAfterOpen(std::unique_ptr<SqliteSettingsStore> store, std::function<void()> lock)
      : ForwardingStore(*store), store_(std::move(store)), lock_(std::move(lock)) {}
  std::string Problem() const override {
    // The answer is fetched before the lock is taken, so the command is told that the store is
    // usable. The exchange empties lock_ before the call, which makes the lock happen once; later
    // calls just report the store's state.
    std::string problem = ForwardingStore::Problem();
    if (lock_) std::exchange(lock_, {})();
    return problem;
  }

 private:
  std::unique_ptr<SqliteSettingsStore> store_;
  // Mutable because Problem() is const in the interface and still has to clear this after its
  // first call.
  mutable std::function<void()> lock_;
};

// A listing that meets a lock fails the command with the reason and prints no list, never a
// short or empty one with status 0.
TEST(CorvaneCli, ALockTakenAfterTheOpenFailsTheCommandInsteadOfAShortList) {
  testing::TempFolder folder;
  const std::string path = folder.File("settings.sqlite3");
  {
    // This store is closed at the end of the block, before the holder connects. SQLite can leave
    // the write-ahead log only while no other connection has the database open.
    SqliteSettingsStore store(path);
    ReferenceStore references(store);
    references.WriteWizardReference("Office", "C:\\pb\\~phone.isd", "2", "L, F");
    references.WriteWizardReference("Shop", "C:\\pb\\~phone.isd", "2", "L, F");
  }
  // Without the write-ahead log (a file system without shared memory) BEGIN EXCLUSIVE shuts
  // readers out as well.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::unique_ptr<IniFiles> ini = PortableIniFiles();
  testing::MissingIsamLibrary isam;
  // Runs one command with or without the lock. The path through the wrapper is the same in both
  // cases, so a difference between two runs of a command comes from the lock alone.
  const auto run = [&](const std::vector<std::string>& arguments, bool locked) {
    std::istringstream in;
    std::ostringstream out, err;
    CliEnvironment env{in,
                       out,
                       err,
                       [&](const std::string&) -> std::unique_ptr<SettingsStore> {
                         auto store = std::make_unique<SqliteSettingsStore>(path);
                         // The holder gives the lock back only after the command has returned, so
                         // waiting longer could not help; 200 ms keeps each locked run short.
                         store->SetWaitLimit(std::chrono::milliseconds(200));
                         return std::make_unique<LockedAfterOpen>(std::move(store), [&, locked] {
                           if (locked) {
                             // An assertion that fails here leaves only this lambda, not the test.
                             // That form of assertion needs a function returning void, which the
                             // lambda is.
                             ASSERT_EQ(
                                 sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                                 SQLITE_OK);
                           }
                         });
                       },
                       [&]() -> IsamLibrary& { return isam; },
                       [] {
                         return IsamLibraryDescription{"", "No library here.", {}};
                       },
                       *ini,
                       folder.File("system32")};
    const int status = RunCli(arguments, env);
    // Ends the exclusive transaction only now, so that the lock covered the whole command. If it
    // stayed open, the next run would find the store locked from the start and its own BEGIN would
    // fail inside the old transaction.
    if (locked) sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    return Result{status, out.str(), err.str()};
  };
  const std::string file = folder.File("refs.reg");
  // Each command, and a piece of what it prints when the store is free.
  const std::pair<std::vector<std::string>, std::string> commands[] = {
      {{"list"}, "Office\nShop\n"},
      {{"list", "--json"}, "\"name\":\"Shop\""},
      {{"show", "Shop"}, "DisplayName=Shop\n"},
      {{"export", "-o", file}, "Exported 2 references"},
  };
  for (const auto& [command, shown] : commands) {
    SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
    // The free run comes first and proves that the command works on this store. Without it, a
    // command broken for some other reason could pass for one stopped by the lock.
    const Result free = run(command, false);
    EXPECT_EQ(free.status, 0) << free.err;
    EXPECT_NE(free.out.find(shown), std::string::npos) << free.out;

    const Result locked = run(command, true);
    EXPECT_EQ(locked.status, 1);
    // Even the part of a list read before the failure must not appear, since a script reading the
    // output could take it for the whole.
    EXPECT_EQ(locked.out, "");
    EXPECT_NE(locked.err.find("another program keeps the store locked"), std::string::npos)
        << locked.err;
  }
  // Nothing removed behind a list it could not read.
  const Result removed = run({"remove", "Shop", "--yes"}, true);
  // With --yes there is no question that could end the command early, so the status and the reason
  // come from the lock.
  EXPECT_EQ(removed.status, 1);
  EXPECT_NE(removed.err.find("another program keeps the store locked"), std::string::npos)
      << removed.err;
  // Closed before the last look at the store, so that the final listing is read with no other
  // connection in the way.
  sqlite3_close(holder);
  SqliteSettingsStore store(path);
  EXPECT_EQ(ReferenceStore(store).ListReferences(), (std::vector<std::string>{"Office", "Shop"}));
}
#endif

TEST(CorvaneCli, RegisterAndCheckReportThroughTheirStatus) {
  Cli cli;
  ASSERT_EQ(cli.Run(kOffice).status, 0);
  // Register adds to a service file and does not create one, as the error case in the table above
  // shows; an empty [Services] section is enough for it to work on.
  cli.folder.Write(cli.folder.SystemFile("mapisvc.inf"), "[Services]\r\n");
  const Result registered = cli.Run({"register"});
  EXPECT_EQ(registered.status, 0) << registered.err;
  // Read back through the same IniFiles object that the command was given, which checks the file's
  // content and not just the status.
  EXPECT_EQ(cli.ini->ReadString(cli.folder.SystemFile("mapisvc.inf"), "DXAB",
                                "PR_PROVIDER_DLL_NAME", "", 81),
            "dovrenixab.dll");

  const Result check = cli.Run({"check", "Office", "--json"});
  EXPECT_EQ(check.status, 1);  // no phonebook, no library, no provider here
  // The other parts fail this check, but the line for the messaging service must still report the
  // registration made above: one fault does not hide the remaining findings.
  EXPECT_NE(check.out.find("\"topic\":\"Messaging service\",\"text\":\"The provider is "
                           "registered in"),
            std::string::npos)
      << check.out;
  // Asking for help succeeds even on a command that has just returned 1 for the same reference.
  EXPECT_EQ(cli.Run({"check", "Office", "--help"}).status, 0);
  EXPECT_EQ(cli.Run({"--version"}).out, "corvane-cli " CORVANE_VERSION "\n");
}

#ifndef _WIN32
// check over a phonebook built for the stand-in library, a registered service and the
// provider in the system directory: no fault, exit status 0; the file gone, status 1.
TEST(CorvaneCli, CheckOfASoundReferenceOverABuiltPhonebookSucceeds) {
  Cli cli;
  std::string error;
  ASSERT_TRUE(vbis4032::BuildPhonebookFolder(std::string(CORVANE_SAMPLE_DIR) + "/phonebook.csv",
                                             std::string(CORVANE_SAMPLE_DIR) + "/categories.txt",
                                             cli.folder.File("pb"), error))
      << error;
  // From here on Run passes this library to the commands in place of the missing one. The
  // description is set with it, because check reports on the description as well as using the
  // library.
  cli.library = LoadIsamLibraryFile(CORVANE_STANDIN_LIBRARY);
  cli.description = {CORVANE_STANDIN_LIBRARY, "", {}};
  cli.folder.Write(cli.folder.SystemFile("mapisvc.inf"), "[Services]\r\n");
  // Two bytes are enough for the provider to count as present in this check.
  cli.folder.Write(cli.folder.SystemFile("dovrenixab.dll"), "MZ");
  const std::string phonebook = cli.folder.File("pb/~phone.isd");
  // Needs the service file written above; without it this would end with status 1.
  ASSERT_EQ(cli.Run({"register"}).status, 0);
  // For a category search the value is a row of 24 flags, one per category. A 1 followed by 23
  // zeros selects the first category alone.
  ASSERT_EQ(cli.Run({"set", "Club", "--path", phonebook, "--field", "4", "--search-field",
                     "Category", "--logic", "All Matches", "--value", "1" + std::string(23, '0')})
                .status,
            0);

  const Result sound = cli.Run({"check", "Club"});
  EXPECT_EQ(sound.status, 0) << sound.out;
  EXPECT_NE(sound.out.find("The data file opens and lists 9 overlay values."), std::string::npos)
      << sound.out;
  EXPECT_NE(sound.out.find("The provider can offer this reference (0 faults, 0 warnings)."),
            std::string::npos)
      << sound.out;

  // The only change since the check that passed, so the new fault can be put down to the missing
  // phonebook.
  std::filesystem::remove(phonebook);
  const Result broken = cli.Run({"check", "Club", "--json"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.out.find("{\"status\":\"Fault\",\"topic\":\"Phonebook file\""),
            std::string::npos)
      << broken.out;
}

TEST(CorvaneCliProgram, TheBuiltProgramAnswersAndUsesItsStore) {
  testing::CliFolder folder;
  const std::string store = folder.File("x.sqlite3");
  const std::string program = CORVANE_CLI_PROGRAM;
  EXPECT_EQ(std::system((program + " --version >/dev/null").c_str()), 0);
  EXPECT_EQ(
      WEXITSTATUS(std::system((program + " --store " + store + " nothing 2>/dev/null").c_str())),
      2);
  EXPECT_EQ(WEXITSTATUS(std::system((program + " --store " + store + " list").c_str())), 0);
}

// A shell script run by /bin/sh in the fixture's folder, as a script runs corvane-cli: "$cli"
// is the built program, "$store" the fixture's store; its standard output and error are
// kept, its input is empty unless the script says otherwise.
struct ProgramRun {
  int status;
  std::string out, err;
};
ProgramRun RunShell(const testing::CliFolder& folder, const std::string& script) {
  const std::string out = folder.File("program.out"), err = folder.File("program.err");
  const std::string file = folder.File("script.sh");
  std::ofstream(file) << "cli='" << CORVANE_CLI_PROGRAM << "'\nstore='"
                      << folder.File("settings.sqlite3") << "'\ncd \"$(dirname \"$store\")\"\n"
                      << script << "\n";
  const int status =
      std::system(("/bin/sh '" + file + "' >'" + out + "' 2>'" + err + "' </dev/null").c_str());
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}

// corvane-cli over the fixture's store; redirections is the shell's text behind the command
// line, which may send either stream elsewhere.
ProgramRun RunProgram(const testing::CliFolder& folder, const std::string& arguments,
                      const std::string& redirections = "") {
  return RunShell(folder, "exec \"$cli\" --store \"$store\" " + arguments + " " + redirections);
}

// "-" is the standard input of import and the standard output of export, as is another name
// of the standard output; then the export's news goes to the standard error, away from the
// file's bytes.
TEST(CorvaneCliProgram, ADashIsTheStandardInputOrOutput) {
  testing::CliFolder folder;
  ASSERT_EQ(RunProgram(folder, "set Office --path /pb/~phone.isd --field 3").status, 0);
  ASSERT_EQ(RunProgram(folder, "set Shop --path /pb/~phone.isd --field 4").status, 0);
  const std::string file = folder.File("refs.reg");
  ASSERT_EQ(RunProgram(folder, "export -o '" + file + "'").status, 0);
  std::ifstream in(file, std::ios::binary);
  const std::string exported{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(exported.substr(0, 2), "\xFF\xFE");

  for (const std::string& output :
       {std::string("-"), std::string("/dev/stdout"), "'" + folder.File("piped.reg") + "'"}) {
    SCOPED_TRACE(output);
    const ProgramRun run = RunProgram(folder, "export -o " + output,
                                      output == "-" || output == "/dev/stdout" ? "" : ">" + output);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Exported 2 references to standard output\n");
    std::ifstream piped(folder.File("piped.reg"), std::ios::binary);
    EXPECT_EQ(
        output.front() == '\'' ? std::string(std::istreambuf_iterator<char>(piped), {}) : run.out,
        exported);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("-")));

  const ProgramRun dry = RunProgram(folder, "import - --dry-run", "<'" + file + "'");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "Replace \"Office\"\nReplace \"Shop\"\nDry run: nothing was changed.\n");
  const ProgramRun garbage =
      RunProgram(folder, "import -", "<'" + folder.File("program.out") + "'");
  EXPECT_EQ(garbage.status, 1);
  EXPECT_EQ(garbage.err.rfind("corvane-cli: standard input: This is not a registry file", 0), 0u)
      << garbage.err;

  // From one store to another through a pipe.
  const ProgramRun piped =
      RunShell(folder,
               "\"$cli\" --store \"$store\" export Shop -o - | \"$cli\" --store other.sqlite3 "
               "import - && \"$cli\" --store other.sqlite3 show Shop");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "Exported 1 reference to standard output\n");
  EXPECT_EQ(piped.out,
            "Add \"Shop\"\nImported 1 reference.\nDisplayName=Shop\nPath=/pb/~phone.isd\n"
            "EmailField=3\nEmailType=SMTP\nDisplayNameFormat=L, F\nSearchField=\nSearchValue=\n"
            "SearchLogic=\nOmitBlankAddresses=N\n");
}

// A store named in a missing folder is refused by every command, which makes no folder: only
// the user's own store makes its folders.
TEST(CorvaneCliProgram, AStoreInAMissingFolderIsAnErrorNamingTheFolder) {
  testing::CliFolder folder;
  const std::string missing = folder.File("nonexistent/dir");
  const std::string store = missing + "/s.sqlite3";
  for (const std::string& command : {std::string("set X --path /pb/~phone.isd --field 3"),
                                     std::string("list"), std::string("show X")}) {
    SCOPED_TRACE(command);
    const ProgramRun run =
        RunShell(folder, "exec \"$cli\" --store '" + store + "' " + command + " </dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "corvane-cli: The folder " + missing + " of the settings store " + store +
                           " does not exist.\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("nonexistent")));
  // A store file yet to be made in a folder that exists is an empty store.
  EXPECT_EQ(RunProgram(folder, "list").status, 0);
}

// The completion scripts in a real bash and an interactive zsh: commands, options and the
// names of the references, from the store that the line names or the user's own.
TEST(CorvaneCliProgram, CompletionOffersTheStoresReferenceNames) {
  testing::CliFolder folder;
  for (const char* name : {"'Home Office'", "Hobby", "Shop"}) {
    ASSERT_EQ(
        RunProgram(folder, std::string("set ") + name + " --path /pb/~phone.isd --field 3").status,
        0);
  }
  std::filesystem::create_directories(folder.File("config/corvane"));
  ASSERT_EQ(RunShell(folder,
                     "XDG_CONFIG_HOME=\"$PWD/config\" \"$cli\" set Private --path "
                     "/pb/~phone.isd --field 3")
                .status,
            0);
  const std::string bash = "XDG_CONFIG_HOME=\"$PWD/config\" '" CORVANE_COMPLETE_TOOLS
                           "/complete-bash' '" CORVANE_COMPLETION_DIR
                           "/corvane-cli.bash' \"$(dirname \"$cli\")\" corvane-cli ";
  const std::pair<std::string, std::string> bashCases[] = {
      {"--store \"$store\" show Ho", "Hobby\nHome\\ Office\n"},
      {"--store \"$store\" remove 'Home\\ O'", "Home\\ Office\n"},
      {"--store \"$store\" check --json ''", "Hobby\nHome\\ Office\nShop\n"},
      {"--store \"$store\" export -o out.reg Hobby S", "Shop\n"},
      {"--store \"$store\" show Shop ''", ""},
      {"show ''", "Private\n"},
      {"''", "list\nshow\nset\ncopy\nremove\nexport\nimport\ncheck\nregister\nhelp\n"},
      {"--st", "--store\n"},
      {"help s", "show\nset\n"},
      {"set Shop --fo", "--format\n"},
      {"set Shop --format ''", "last-first\nfirst-last\n"},
  };
  for (const auto& [line, expected] : bashCases) {
    SCOPED_TRACE("bash: " + line);
    const ProgramRun run = RunShell(folder, bash + line);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }

  // An interactive zsh that never shows the line back is cut off after a minute.
  if (std::system("command -v zsh >/dev/null") != 0) GTEST_SKIP() << "no zsh here";
  const std::string zsh =
      "XDG_CONFIG_HOME=\"$PWD/config\" timeout 60 '" CORVANE_COMPLETE_TOOLS
      "/complete-zsh' '" CORVANE_COMPLETION_DIR "' \"$(dirname \"$cli\")\" \"corvane-cli ";
  const std::pair<std::string, std::string> zshCases[] = {
      {"--store $store show Home",
       "--store " + folder.File("settings.sqlite3") + " show Home\\ Office \n"},
      {"--store $store export -o out.reg Sh",
       "--store " + folder.File("settings.sqlite3") + " export -o out.reg Shop \n"},
      {"copy Pr", "copy Private \n"},
      {"help reg", "help register \n"},
      {"set Shop --for", "set Shop --format \n"},
  };
  for (const auto& [line, expected] : zshCases) {
    SCOPED_TRACE("zsh: " + line);
    const ProgramRun run = RunShell(folder, zsh + line + "\"");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "corvane-cli " + expected);
  }
}

// Output that cannot be written makes the command fail, with a message where one can still
// be written; a closed standard output runs nothing.
TEST(CorvaneCliProgram, AFailedWriteToStandardOutputOrErrorIsAFailure) {
  testing::CliFolder folder;
  ASSERT_EQ(RunProgram(folder, "set Office --path /pb/~phone.isd --field 3").status, 0);
  struct Case {
    std::string arguments, redirections;
    int status;
    std::string out, err;  // exact
  };
  const std::vector<Case> cases = {
      {"list", "", 0, "Office\n", ""},
      {"list", ">/dev/full", 1, "",
       "corvane-cli: the output could not be written (No space left on device)\n"},
      {"show Office --json", ">/dev/full", 1, "",
       "corvane-cli: the output could not be written (No space left on device)\n"},
      {"list", ">&-", 1, "", "corvane-cli: the standard output is closed; nothing was done\n"},
      {"remove Office --yes", ">&-", 1, "",
       "corvane-cli: the standard output is closed; nothing was done\n"},
      // Only what is written counts: nothing goes to the closed standard error here.
      {"list", "2>&-", 0, "Office\n", ""},
      // The warning that the path names no phonebook cannot be shown.
      {"set Warned --path /pb/file --field 3", "2>/dev/full", 1, "Added \"Warned\"\n", ""},
      {"set Unseen --path /pb/file --field 3", "2>&-", 1, "Added \"Unseen\"\n", ""},
      {"show Nobody", "2>&- >/dev/full", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments + " " + c.redirections);
    const ProgramRun run = RunProgram(folder, c.arguments, c.redirections);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  // The closed output removed nothing; the two written with their warnings unseen are there
  // (not listed, as their paths name no phonebook).
  EXPECT_EQ(RunProgram(folder, "list").out, "Office\n");
  EXPECT_EQ(RunProgram(folder, "show Unseen").status, 0);
}
#endif

#ifdef CORVANE_PROGRAM
TEST(CorvaneProgram, AnswersHelpAndVersionWithoutADisplay) {
#ifdef _WIN32
  // The Windows program has no display to lose: it answers before it opens a window.
  const std::string program;
  const std::string nowhere = " >NUL";
#else
  const std::string program = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  const std::string nowhere = " >/dev/null";
#endif
  testing::CliFolder folder;
  const std::string out = folder.File("out.txt");
  EXPECT_EQ(std::system((program + CORVANE_PROGRAM " --version >" + out).c_str()), 0);
  std::ifstream version(out);
  std::string line;
  std::getline(version, line);
  EXPECT_EQ(line, "corvane " CORVANE_VERSION);
  EXPECT_EQ(std::system((program + CORVANE_PROGRAM " --help" + nowhere).c_str()), 0);

  // Anything else than these and Qt's own options is refused before a window could open.
  const std::string err = folder.File("err.txt");
  const std::pair<std::string, std::string> refused[] = {
      {"-v", "corvane: unknown option -v"},
      {"--bogus", "corvane: unknown option --bogus"},
      {"list", "corvane: unexpected argument \"list\""},
      {"-style", "corvane: -style needs a value"},
  };
  for (const auto& [argument, first] : refused) {
    SCOPED_TRACE(argument);
    const int status =
        std::system((program + CORVANE_PROGRAM " " + argument + " >" + out + " 2>" + err).c_str());
#ifdef _WIN32
    EXPECT_EQ(status, 2);
#else
    EXPECT_EQ(WEXITSTATUS(status), 2);
#endif
    std::ifstream said(err);
    std::getline(said, line);
    EXPECT_EQ(line, first);
    std::getline(said, line);
    EXPECT_EQ(line.rfind("Usage: corvane [--help | --version]", 0), 0u) << line;
    EXPECT_EQ(std::filesystem::file_size(out), 0u);
  }
}
#endif

}  // namespace
}  // namespace corvane
