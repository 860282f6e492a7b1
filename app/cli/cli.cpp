/*
 * Runs one command line against a store of address-book references and turns the outcome into an
 * exit status. RunCliOnPlatform secures the standard streams and builds the environment of
 * streams, store opener and platform calls; RunCli runs the command through a Cli object and then
 * checks that the output was really written. Cli::Run reads the options before the command,
 * RunCommand parses the rest by a table, and one method per command does the work. Commands signal
 * trouble by throwing UsageError (status 2) or Failure (status 1), which RunCommandLine turns into
 * messages. The store is opened at the first call of References(), so help and many usage errors
 * end before a store is touched.
 */
#include "app/cli/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "app/cli/cli_manual.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "criteria/search_criteria.h"
#include "maintenance/reference_checks.h"
#include "maintenance/reference_report.h"
#include "maintenance/registry_file.h"
#include "messaging/service_registration.h"
#include "platform/file_system.h"
#include "platform/native_text.h"
#include "store/reference_rules.h"
#include "store/reference_store.h"

#ifndef CORVANE_VERSION
// A build that defines no version still compiles, and --version then prints "corvane-cli unknown".
#define CORVANE_VERSION "unknown"
#endif

namespace corvane {

namespace {

constexpr char kProgram[] = "corvane-cli";

// Windows has no --store: the settings there are the registry's.
const char kMainHelp[] =
#ifdef _WIN32
    "Usage: corvane-cli COMMAND [ARGUMENTS...]\n"
#else
    "Usage: corvane-cli [--store FILE] COMMAND [ARGUMENTS...]\n"
#endif
    "Keeps the address-book references that the provider offers to messaging programs.\n"
    "\n"
    "Commands:\n"
    "  list                 the names of the references (--json)\n"
    "  show NAME            the stored values of a reference (--json)\n"
    "  set NAME ...         create or change a reference, as the editor's Apply does\n"
    "  copy NAME NEW        a new reference with the values of another\n"
    "  remove NAME          remove a reference (asks unless --yes)\n"
    "  export [NAME...] -o FILE\n"
    "                       write references (all when none is named) as a registry file\n"
    "  import FILE          add or replace the references of a registry file (--dry-run)\n"
    "  check NAME           test whether the provider can offer a reference (--json)\n"
    "  register             list the provider in the messaging system's service file now\n"
    "  help [COMMAND]       show this help, or a command's\n"
    "\n"
    "Options:\n"
#ifndef _WIN32
    "  --store FILE         use this settings store instead of the user's own\n"
#endif
    "  --help               show this help, or a command's with COMMAND --help\n"
    "  --version            show the version\n"
    "\n"
    "Exit status: 0 success, 1 failure (or a fault found by check), 2 usage error.\n";

// --help and help: the commands, and on Windows, which has no man, the manual page after them.
void PrintMainHelp(std::ostream& out) {
  out << kMainHelp;
#ifdef _WIN32
  out << "\n" << kCliManual;
#endif
}

// The keys double as the list of known commands: Run refuses a command that is not here.
// RunCommand then looks the same name up with at() in its options table, so a command added here
// needs a row there and a branch in RunCommand too.
const std::map<std::string, std::string>& CommandHelp() {
  static const std::map<std::string, std::string> help = {
      {"list",
       "Usage: corvane-cli list [--json]\n"
       "Prints the names of the references that Corvane lists, one a line, in the store's "
       "order.\n  --json   one object: \"version\" and \"references\", each with \"name\" and "
       "\"path\" (see the man page)\n"},
      {"show",
       "Usage: corvane-cli show NAME [--json]\n"
       "Prints the stored values of the reference NAME as KEY=VALUE lines.\n"
       "  --json   one object: \"version\", \"name\", \"values\" with every key (null\n"
       "           when not stored) and \"options\" with the values as set takes them\n"},
      {"set",
       "Usage: corvane-cli set NAME --path P --field N [--format last-first|first-last]\n"
       "                       [--search-field F --logic L --value V [--value2 V2]]\n"
       "                       [--omit-blank] [--yes]\n"
       "Writes the reference NAME with the checks and the ten-value write of the editor's "
       "Apply.\n"
       "  --path P          the phonebook data file (~phone.isd)\n"
       "  --field N         the telephone field, 1 to 20, that holds the address\n"
       "  --format F        how names are shown: last-first (default) or first-last\n"
       "  --search-field F  the filter field: its name (LastName, Category, ...) or number\n"
       "  --logic L         =, <, >, <>, Contains, Between, \"All Matches\", \"Any Match\"\n"
       "                    or their codes EQ, LT, GT, NE, IN, BT, EM, AM\n"
       "  --value V         the filter's value (for Category 24 flags of 0 and 1)\n"
       "  --value2 V2       the upper value of Between\n"
       "  --omit-blank      leave out entries whose address is blank\n"
       "  --yes             change an existing reference without asking\n"},
      {"copy",
       "Usage: corvane-cli copy NAME NEW\n"
       "Stores the values of the reference NAME once more as the new reference NEW.\n"},
      {"remove",
       "Usage: corvane-cli remove NAME [--yes]\n"
       "Removes the reference NAME with all its values, after asking.\n"
       "  --yes   remove without asking\n"},
      {"export",
       "Usage: corvane-cli export [NAME...] -o FILE\n"
       "Writes the named references, or all listed ones, as a registry file (Windows Registry "
       "Editor Version 5.00, UTF-16) that the registry editor imports.\n"
       "  -o, --output FILE   the file to write; - for the standard output\n"},
      {"import",
       "Usage: corvane-cli import FILE [--dry-run]\n"
       "Reads a registry file (version 5.00 or REGEDIT4; - for the standard input), checks "
       "every reference in it as the editor would, prints what it adds or replaces and writes "
       "them all, or none when one is faulty.\n"
       "  --dry-run   print what would be done and change nothing\n"},
      {"check",
       "Usage: corvane-cli check NAME [--json]\n"
       "Tests the reference NAME: its stored values, the phonebook and category files, the "
       "phonebook library, the data file and the messaging side. Exit status 1 when a fault "
       "is found.\n  --json   the report as one object\n"},
      {"register",
       "Usage: corvane-cli register\n"
       "Lists the address-book provider in the messaging system's service file, as Corvane "
       "does each time its window is activated.\n"},
      {"help",
       "Usage: corvane-cli help [COMMAND]\n"
       "Shows the commands, or the help of COMMAND (the same as corvane-cli COMMAND --help).\n"},
  };
  return help;
}

// A command line that is not understood: the message, and the command whose help to point
// at (empty for the command at hand, "-" for the program's own).
struct UsageError {
  std::string message;
  std::string command;
};
// Ends a command with status 1 and this message. Neither this type nor UsageError derives from
// std::exception, so the catch blocks for store and file errors inside the commands let both pass
// on to RunCommandLine.
struct Failure {
  std::string message;
};

// The arguments of one command: options with and without values, and the rest in order.
struct Arguments {
  // Option texts never land here unless they follow "--", so the commands can count these to find
  // a missing or surplus name.
  std::vector<std::string> positional;
  // Keyed by the long name with its dashes. A given -o is filed as --output, which is the name to
  // ask for.
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  bool help = false;  // --help or -h

  bool Flag(const std::string& name) const { return flags.count(name) != 0; }
  // Keeps an option that was not given (nullopt) apart from one given with an empty text, such as
  // --value=. Callers that treat both alike add value_or("").
  std::optional<std::string> Value(const std::string& name) const {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
};

// Options may stand anywhere after the command, "--" ends them, "-" is an argument (standard
// input or output). Each option may be given once.
Arguments Parse(const std::vector<std::string>& given, std::size_t from,
                const std::set<std::string>& valueOptions, const std::set<std::string>& flagOptions,
                const std::string& command) {
  Arguments arguments;
  bool optionsEnded = false;
  for (std::size_t i = from; i < given.size(); ++i) {
    std::string argument = given[i];
    // The size test lets the single "-" and an empty argument through as positional ones. After
    // "--" even a name that begins with a dash is taken, which is how such a reference can be
    // named.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      arguments.positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Parsing goes on after the help option, so an unknown or repeated option elsewhere on the
    // line is still a usage error.
    if (argument == "--help" || argument == "-h") {
      arguments.help = true;
      continue;
    }
    std::optional<std::string> inlineValue;
    // Only long options are split, and at the first equals sign: --value=a=b gives --value with
    // "a=b". A text like -o=x stays whole and ends as an unknown option.
    if (const std::size_t equals = argument.find('=');
        argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      inlineValue = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
    }
    // Done before the lookups, so that -o together with --output counts as the same option given
    // twice.
    if (argument == "-o") argument = "--output";
    if (valueOptions.count(argument)) {
      if (!inlineValue) {
        if (i + 1 >= given.size()) throw UsageError{argument + " needs a value", command};
        // The next argument is the value whatever it looks like, so --value -5 works, and --path
        // --yes takes "--yes" as the path. Moving i on keeps the value from being parsed again.
        inlineValue = given[++i];
      }
      if (arguments.values.count(argument)) {
        throw UsageError{argument + " is given twice", command};
      }
      arguments.values[argument] = *inlineValue;
    } else if (flagOptions.count(argument)) {
      if (inlineValue) throw UsageError{argument + " takes no value", command};
      // insert() reports false when the flag is in the set already, which is how a repeated flag
      // is found.
      if (!arguments.flags.insert(argument).second) {
        throw UsageError{argument + " is given twice", command};
      }
    } else {
      throw UsageError{"unknown option " + argument + " for " + command, command};
    }
  }
  return arguments;
}

// Throws without naming a command; Run fills that in. With a count of 0 the first test can never
// hold, so callers pass an empty text for what.
void ExpectPositional(const Arguments& arguments, std::size_t count, const std::string& what) {
  if (arguments.positional.size() < count) throw UsageError{"missing " + what};
  // With count names expected, index count is the first surplus one, and that is the one the
  // message quotes.
  if (arguments.positional.size() > count) {
    throw UsageError{"unexpected argument \"" + arguments.positional[count] + "\""};
  }
}

// For messages only: quotes inside the text are not escaped. JSON output goes through JsonString
// instead.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A yes or no from the user; anything but y or yes (any case), also the end of input, is no.
bool Confirm(CliEnvironment& env, const std::string& question) {
  // Asked on the error stream, so that a redirected standard output holds nothing but results.
  env.err << question << " [y/N] " << std::flush;
  std::string answer;
  // At the end of input no one has pressed Enter, so the line feed is written here to keep the
  // next message off the question's line.
  if (!std::getline(env.in, answer)) {
    env.err << "\n";
    return false;
  }
  // std::tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return answer == "y" || answer == "yes";
}

// Folds only a to z, so "lastname" equals "LastName" while accented letters must match exactly.
// The texts are compared as UTF-16, where a byte inside a multi-byte character cannot be mistaken
// for a letter. Used for option words; names of references are compared with SameStoreName.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  std::u16string x = NativeToUtf16(a), y = NativeToUtf16(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    if (fold(x[i]) != fold(y[i])) return false;
  }
  return true;
}

// The stored section that name stands for (the store's own spelling), if any.
std::optional<std::string> ExistingSection(const ReferenceStore& references,
                                           const std::string& name) {
  // A name the store cannot address matches nothing, so callers treat it as absent instead of
  // looking it up.
  if (!ReferenceStore::AddressProblem(name).empty()) return std::nullopt;
  const std::vector<std::string> sections = references.ListSections();
  // An exact spelling is searched through the whole list first. Should two sections differ only in
  // ways that SameStoreName ignores, the one typed exactly is the one that is found.
  for (const std::string& section : sections) {
    if (section == name) return section;
  }
  for (const std::string& section : sections) {
    if (SameStoreName(section, name)) return section;
  }
  return std::nullopt;
}

// The store takes a backslash as a level of its own, so such a name is written below the
// reference named by its first part and never listed: refused, where the windows keep the
// store's own way.
void RefuseNestedName(const std::string& name) {
  if (name.find('\\') != std::string::npos) {
    throw Failure{"the name " + Quoted(name) +
                  " cannot be used: a backslash would store the reference one level deeper, "
                  "where Corvane never lists it"};
  }
}

// Gives the store's own spelling, which the callers use from then on instead of the typed name. A
// section that holds none of the reference keys counts as no reference.
std::string RequireReference(const ReferenceStore& references, const std::string& name) {
  std::optional<std::string> section = ExistingSection(references, name);
  if (!section || PresentReferenceKeys(references, *section).empty()) {
    throw Failure{"there is no reference named " + Quoted(name)};
  }
  return *section;
}

// The search field entry text for a name or a field number.
std::string SearchFieldText(const std::string& given) {
  for (const SearchFieldEntry& entry : SearchFieldTable()) {
    if (entry.text == given) return entry.text;
  }
  for (const SearchFieldEntry& entry : SearchFieldTable()) {
    if (SameIgnoringCase(entry.text, given)) return entry.text;
  }
  // Only plain digits are looked up as a number, so a text with a sign, a space or a letter ends
  // as an unknown field.
  if (!given.empty() && given.find_first_not_of("0123456789") == std::string::npos) {
    if (std::optional<std::size_t> index = FindSearchField(given)) {
      return SearchFieldTable()[*index].text;
    }
  }
  throw UsageError{"unknown search field " + Quoted(given), "set"};
}

// Accepts the display text, a code, or either in other case, and gives the display text. Thus "bt"
// and "BT" both lead to the text shown for BT. Set relies on this when it compares the result with
// "Between".
std::string LogicText(const std::string& given) {
  if (!LogicCodeFor(given).empty()) return given;
  if (std::optional<LogicDisplay> display = LogicDisplayFor(given)) return display->displayText;
  for (const char* code : {"EQ", "LT", "GT", "NE", "IN", "BT", "EM", "AM"}) {
    // Dereferenced without a test: each of the eight codes in the list must have a display entry.
    // A code added to the list needs one first.
    const LogicDisplay display = *LogicDisplayFor(code);
    if (SameIgnoringCase(display.displayText, given) || SameIgnoringCase(code, given)) {
      return display.displayText;
    }
  }
  throw UsageError{"unknown logic " + Quoted(given), "set"};
}

// show --json: every key of the reference with its stored text, null for one that is not
// stored, and beside them the values as set's options take them (the field number counted
// from 1, the format, the search field's and the logic's names), null where nothing is
// stored or the stored text names none.
std::string ShowJson(const ReferenceStore& references, const std::string& name,
                     const std::set<std::string>& present) {
  // The presence test comes before the read, so that a key stored with an empty text shows as ""
  // and one that is not stored as null.
  const auto stored = [&](const char* key) -> std::optional<std::string> {
    if (!present.count(key)) return std::nullopt;
    return references.ReadKey(name, key);
  };
  const auto text = [](const std::optional<std::string>& value) {
    return value ? JsonString(*value) : std::string("null");
  };
  std::string json = "{\"version\":" + std::to_string(kJsonVersion) +
                     ",\"name\":" + JsonString(name) + ",\"values\":{";
  for (const std::string& key : ReferenceKeys()) {
    // The comma is left out for the first key only, which is recognised by its name; this holds as
    // long as the keys are distinct.
    json += (key == ReferenceKeys().front() ? "" : ",") + JsonString(key) + ":" +
            text(stored(key.c_str()));
  }
  // Written into the JSON without quotes, so it leaves null only for an optional minus followed by
  // digits, under 12 characters in all.
  std::string field = "null";
  if (const auto emailField = stored(reference_keys::kEmailField)) {
    const std::string shown = ShownEmailField(*emailField);
    // digits is where the digits must start. For "7" it is 0 and the size 1 is above it, so 7 goes
    // out; for a lone "-" it is 1, the size is not above it, and null stays.
    const std::size_t digits = shown.rfind('-', 0) == 0 ? 1 : 0;
    if (shown.size() > digits && shown.size() < 12 &&
        shown.find_first_not_of("0123456789", digits) == std::string::npos) {
      field = shown;
    }
  }
  std::optional<std::string> format, searchField, logic, omitBlank;
  if (const auto code = stored(reference_keys::kDisplayNameFormat)) {
    format = ShowsLastNameFirst(*code) ? "last-first" : "first-last";
  }
  if (const auto number = stored(reference_keys::kSearchField)) {
    // A stored number that is in no table entry leaves the option null, while "values" above still
    // shows the stored text as it is.
    if (const std::optional<std::size_t> entry = FindSearchField(*number)) {
      searchField = SearchFieldTable()[*entry].text;
    }
  }
  if (const auto code = stored(reference_keys::kSearchLogic)) {
    if (const std::optional<LogicDisplay> display = LogicDisplayFor(*code)) {
      logic = display->displayText;
    }
  }
  if (const auto omit = stored(reference_keys::kOmitBlankAddresses)) {
    // Anything stored other than "Y" reads as false; null is kept for a key that is not stored.
    omitBlank = *omit == "Y" ? "true" : "false";
  }
  // The field number and omit-blank are put in bare, as a number and a boolean. The others pass
  // through text(), which quotes them or writes null.
  json += "},\"options\":{\"path\":" + text(stored(reference_keys::kPath)) + ",\"field\":" + field +
          ",\"format\":" + text(format) + ",\"search-field\":" + text(searchField) +
          ",\"logic\":" + text(logic) + ",\"value\":" + text(stored(reference_keys::kSearchValue)) +
          ",\"value2\":" + text(stored(reference_keys::kSearchValueTwo)) +
          ",\"omit-blank\":" + omitBlank.value_or("null") + "}}";
  return json;
}

// Serves one command line. It keeps a reference to the environment, which must outlive it, and
// owns the store it opens; the store is closed when the object goes, before RunCommandLine reports
// an error.
class Cli {
 public:
  explicit Cli(CliEnvironment& env) : env_(env) {}

  int Run(const std::vector<std::string>& args) {
    // A name or value that is no text would be stored as it came and then change, or be
    // lost, in every export and --json output; the store keeps native texts only.
    for (std::size_t n = 0; n < args.size(); ++n) {
      // Text survives the way to UTF-16 and back unchanged; other bytes do not. The check covers
      // the whole line before anything else is looked at, and the message counts the arguments
      // from 1.
      if (Utf16ToNative(NativeToUtf16(args[n])) != args[n]) {
        throw UsageError{"argument " + std::to_string(n + 1) +
                         " is not text in this system's encoding"};
      }
    }
    std::size_t i = 0;
    std::optional<std::string> storePath;
    // Reads options only up to the command's name; what follows belongs to the command and is left
    // to Parse. A lone "-" ends the loop and is then refused as an unknown command.
    while (i < args.size() && args[i].size() > 1 && args[i][0] == '-') {
      const std::string& option = args[i];
      if (option == "--") {
        ++i;
        break;
      }
      // Acted on at once, so whatever stands after it on the line is not examined beyond the text
      // check above. The same goes for --version.
      if (option == "--help" || option == "-h") {
        PrintMainHelp(env_.out);
        return 0;
      }
      if (option == "--version") {
        env_.out << CliVersion() << "\n";
        return 0;
      }
      if (option == "--store" || option.rfind("--store=", 0) == 0) {
        if (storePath) throw UsageError{"--store is given twice"};
        if (option == "--store") {
          if (i + 1 >= args.size()) throw UsageError{"--store needs a file"};
          storePath = args[++i];
        } else {
          // 8 is the length of "--store=", so --store=a.db gives "a.db".
          storePath = option.substr(8);
        }
        // An empty path must not get through, because further on an empty path means the user's
        // own store. Without this, --store= would quietly work on that one.
        if (storePath->empty()) throw UsageError{"--store needs a file"};
#ifdef _WIN32
        throw UsageError{
            "--store is not available on Windows, where the settings are the "
            "registry's"};
#endif
        ++i;
        continue;
      }
      throw UsageError{"unknown option " + option};
    }
    if (i >= args.size()) throw UsageError{"no command given"};
    const std::string command = args[i];
    // Also guards RunCommand, whose table lookup and final branch expect a known command.
    if (CommandHelp().find(command) == CommandHelp().end()) {
      throw UsageError{"unknown command " + Quoted(command)};
    }
    // Empty stands for the user's own store; the opener in RunPlatformCommand makes that choice.
    storePath_ = storePath.value_or("");
    try {
      return RunCommand(command, args, i + 1);
    } catch (UsageError& error) {
      // Helpers such as ExpectPositional do not know the command, so it is added here for the
      // pointer to the right help. The error is caught by non-const reference and rethrown with a
      // bare throw, which keeps the change. A command already set, "-" included, is left alone.
      if (error.command.empty()) error.command = command;
      throw;
    }
  }

 private:
  int RunCommand(const std::string& command, const std::vector<std::string>& args,
                 std::size_t from) {
    // For each command first the options that take a value, then the flags. Only the long names
    // stand here, since Parse turns -o into --output before it looks.
    static const std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>>
        options = {
            {"list", {{}, {"--json"}}},
            {"show", {{}, {"--json"}}},
            {"set",
             {{"--path", "--field", "--format", "--search-field", "--logic", "--value", "--value2"},
              {"--omit-blank", "--yes"}}},
            {"copy", {{}, {}}},
            {"remove", {{}, {"--yes"}}},
            {"export", {{"--output"}, {}}},
            {"import", {{}, {"--dry-run"}}},
            {"check", {{}, {"--json"}}},
            {"register", {{}, {}}},
            {"help", {{}, {}}},
        };
    const auto& [valueOptions, flagOptions] = options.at(command);
    const Arguments a = Parse(args, from, valueOptions, flagOptions, command);
    // Tested before the command counts its arguments, so "show --help" works without a NAME.
    if (a.help) {
      env_.out << CommandHelp().at(command);
      return 0;
    }
    if (command == "list") return List(a);
    if (command == "show") return Show(a);
    if (command == "set") return Set(a);
    if (command == "copy") return Copy(a);
    if (command == "remove") return Remove(a);
    if (command == "export") return Export(a);
    if (command == "import") return Import(a);
    if (command == "check") return Check(a);
    if (command == "register") return Register(a);
    // The command was checked against CommandHelp, and the others have returned above, so only
    // help is left.
    return Help(a);
  }

  // help COMMAND is COMMAND --help; help alone the program's own.
  int Help(const Arguments& a) {
    if (a.positional.size() > 1) {
      throw UsageError{"unexpected argument " + Quoted(a.positional[1])};
    }
    if (a.positional.empty()) {
      PrintMainHelp(env_.out);
      return 0;
    }
    auto help = CommandHelp().find(a.positional[0]);
    if (help == CommandHelp().end()) {
      // The unknown word has no help of its own, so "-" points the reader to the program's list of
      // commands.
      throw UsageError{"unknown command " + Quoted(a.positional[0]), "-"};
    }
    env_.out << help->second;
    return 0;
  }

  // Opens the store at the first call and hands out the same object afterwards. references_ is set
  // only once the store reports no problem, so no command works on a store that failed to open.
  ReferenceStore& References() {
    if (!references_) {
      store_ = env_.openStore(storePath_);
      if (std::string problem = store_->Problem(); !problem.empty()) throw Failure{problem};
      references_ = std::make_unique<ReferenceStore>(*store_);
    }
    return *references_;
  }

  int List(const Arguments& a) {
    ExpectPositional(a, 0, "");
    ReferenceStore& references = References();
    // Each name goes out as the store hands it over, through a buffer of some tens of
    // kilobytes. A listing that ends short throws after what was printed, with status 1.
    const bool json = a.Flag("--json");
    std::string buffer;
    // Writes the buffer out once it holds at least limit bytes. With a limit of 0 the test never
    // stops it, so the last call sends whatever is left.
    auto flushFull = [&](std::size_t limit) {
      if (buffer.size() < limit) return;
      env_.out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    };
    if (json) buffer = "{\"version\":" + std::to_string(kJsonVersion) + ",\"references\":[";
    bool first = true;
    references.VisitReferencesWithPath([&](std::string_view name, std::string_view path) {
      if (json) {
        // The comma goes before each object but the first. The number of references is not known
        // ahead, so none can be put behind an object without knowing that another follows.
        buffer += first ? "{\"name\":" : ",{\"name\":";
        AppendJsonString(buffer, name);
        buffer += ",\"path\":";
        AppendJsonString(buffer, path);
        buffer += '}';
      } else {
        buffer.append(name);
        buffer += '\n';
      }
      first = false;
      // Checked after each reference, so the buffer passes 64 KB by no more than one entry,
      // however many references there are.
      flushFull(64 * 1024);
    });
    if (json) buffer += "]}\n";
    flushFull(0);
    return 0;
  }

  int Show(const Arguments& a) {
    ExpectPositional(a, 1, "NAME");
    ReferenceStore& references = References();
    const std::string name = RequireReference(references, a.positional[0]);
    const std::set<std::string> present = PresentReferenceKeys(references, name);
    if (a.Flag("--json")) {
      env_.out << ShowJson(references, name, present) << "\n";
    } else {
      for (const std::string& key : ReferenceKeys()) {
        // Keys that are not stored are left out here, where the JSON form lists them as null.
        if (present.count(key)) env_.out << key << "=" << references.ReadKey(name, key) << "\n";
      }
    }
    return 0;
  }

  int Set(const Arguments& a) {
    ExpectPositional(a, 1, "NAME");
    // The entries come from the command line alone. Changing an existing reference does not merge:
    // an option left out is taken as empty or its default, and the old value is not read back.
    EditorEntries entries;
    entries.name = a.positional[0];
    entries.path = a.Value("--path").value_or("");
    entries.emailField = a.Value("--field").value_or("");
    const std::string format = a.Value("--format").value_or("last-first");
    if (format != "last-first" && format != "first-last") {
      throw UsageError{"--format is last-first or first-last, not " + Quoted(format)};
    }
    entries.firstLast = format == "first-last";
    // Without the option the entry keeps the default of EditorEntries. A word that is not known
    // ends the command with status 2, before any store is opened.
    if (auto field = a.Value("--search-field")) entries.searchField = SearchFieldText(*field);
    if (auto logic = a.Value("--logic")) entries.logic = LogicText(*logic);
    entries.searchValue = a.Value("--value").value_or("");
    entries.searchValueTwo = a.Value("--value2").value_or("");
    entries.omitBlank = a.Flag("--omit-blank");
    // The comparison works for BT as well as Between, since LogicText has already turned the code
    // into the display text.
    if (!entries.searchValueTwo.empty() && entries.logic != "Between") {
      throw UsageError{"--value2 goes with --logic Between only"};
    }
    // Unlike the option errors above, a fault in the entries is a Failure and gives status 1.
    if (std::optional<EntryProblem> problem = FirstEntryProblem(entries)) {
      throw Failure{problem->message};
    }
    RefuseNestedName(entries.name);

    ReferenceStore& references = References();
    // Looks for the name among the listed references, not all sections, and keeps the row: it
    // decides on the question, on the spelling to write under and on "Updated" or "Added" at the
    // end.
    const std::vector<std::string> listed = references.ListReferences();
    const std::optional<std::size_t> row = FindListedName(
        listed.size(), [&](std::size_t r) { return listed[r]; }, entries.name,
        [](const std::string& a, const std::string& b) { return SameStoreName(a, b); });
    if (row) {
      if (!a.Flag("--yes") && !Confirm(env_, kAlreadyUsedQuestion)) {
        throw Failure{Quoted(listed[*row]) + " was not changed"};
      }
      // Written under the name as listed, so that another spelling of it changes that reference
      // and does not rename it.
      entries.name = listed[*row];
    }
    ReferenceSettings values = ValuesFromEntries(entries);
    // Every key is passed as present, because the values to be judged are the ones about to be
    // written and not those in the store. The findings are warnings only, and the write goes
    // ahead.
    std::set<std::string> all(ReferenceKeys().begin(), ReferenceKeys().end());
    for (const ValueFinding& finding : StoredValueFindings(values.DisplayName, values, all)) {
      env_.err << kProgram << ": warning: " << finding.text << "\n";
    }
    try {
      references.WriteEditorReference(values);
    } catch (const StoreError& error) {
      throw Failure{std::string("the reference could not be saved: ") + error.what()};
    }
    env_.out << (row ? "Updated " : "Added ") << Quoted(values.DisplayName) << "\n";
    return 0;
  }

  int Copy(const Arguments& a) {
    ExpectPositional(a, 2, "NAME and NEW");
    ReferenceStore& references = References();
    const std::string from = RequireReference(references, a.positional[0]);
    const std::string to = a.positional[1];
    if (std::string problem = ReferenceStore::NameProblem(to); !problem.empty()) {
      throw Failure{"the name " + Quoted(to) + " cannot be used: " + problem};
    }
    RefuseNestedName(to);
    // Copy never overwrites and has no --yes. This also refuses a section that holds no reference
    // keys, which RequireReference would call no reference.
    if (std::optional<std::string> existing = ExistingSection(references, to)) {
      throw Failure{"a reference named " + Quoted(*existing) + " exists already"};
    }
    const std::set<std::string> present = PresentReferenceKeys(references, from);
    std::vector<std::pair<std::string, std::string>> values;
    for (const std::string& key : ReferenceKeys()) {
      // A key the source does not have stays missing in the copy and is not written as an empty
      // value.
      if (!present.count(key)) continue;
      // The display name is the one value not copied: it becomes the new name. All values are
      // gathered before the write begins, so nothing is read from the store while the group is
      // open.
      values.emplace_back(key,
                          key == reference_keys::kDisplayName ? to : references.ReadKey(from, key));
    }
    try {
      references.Store().WriteGroup([&] {
        references.Store().WriteSection(kApplication, ReferenceStore::SectionFor(to),
                                        [&](SectionWriter& stored) {
                                          for (const auto& [key, value] : values) {
                                            stored.Write(key, value);
                                          }
                                        });
      });
    } catch (const StoreError& error) {
      throw Failure{std::string("the copy could not be saved: ") + error.what()};
    }
    env_.out << "Copied " << Quoted(from) << " to " << Quoted(to) << "\n";
    return 0;
  }

  int Remove(const Arguments& a) {
    ExpectPositional(a, 1, "NAME");
    ReferenceStore& references = References();
    const std::string name = RequireReference(references, a.positional[0]);
    // The question shows the stored display name, while the messages and the deletion use the
    // section's name; the two can differ.
    const std::string shown = references.ReadKey(name, reference_keys::kDisplayName);
    if (!a.Flag("--yes") &&
        !Confirm(env_, "Remove the reference ... '" + shown + "' ... Are you Sure?")) {
      throw Failure{Quoted(name) + " was not removed"};
    }
    try {
      references.DeleteReference(name);
    } catch (const StoreError& error) {
      throw Failure{std::string("the reference could not be removed: ") + error.what()};
    }
    env_.out << "Removed " << Quoted(name) << "\n";
    return 0;
  }

  int Export(const Arguments& a) {
    const std::optional<std::string> file = a.Value("--output");
    // There is no default target: binary bytes go to the standard output only when "-" or a path
    // to it is given.
    if (!file || file->empty()) throw UsageError{"export needs -o FILE"};
    ReferenceStore& references = References();
    std::vector<std::string> names;
    // Every name is resolved before any output starts, so one wrong name fails the export with
    // nothing written. An empty list stands for all references.
    for (const std::string& given : a.positional)
      names.push_back(RequireReference(references, given));
    // The references go from the store into the file one at a time, each checked before its
    // bytes are made; a RegistryFileError ends the command as any failure does, with its
    // reason, and the file stays as it was: it is written to a temporary that takes its place
    // only once complete.
    const bool toStandardOutput =
        *file == "-" || (env_.namesStandardOutput && env_.namesStandardOutput(*file));
    // One full pass from the store through a new writer to out, giving the number of references.
    // It is used once for a file and twice for the standard output, so it must keep no state
    // between calls.
    auto exportTo = [&](const std::function<void(std::string_view)>& out) {
      RegistryFileWriter writer(out, names.empty());
      VisitCollectedReferences(references, names,
                               [&](const StoredReference& reference) { writer.Add(reference); });
      // Thrown before the flush and, for a file, from inside WriteWholeFileWith, so an empty
      // export ends as a failure and not as an empty file.
      if (writer.Count() == 0) throw Failure{"there is no reference to export"};
      writer.Flush();
      return writer.Count();
    };
    auto counted = [](std::size_t n) {
      return std::to_string(n) + (n == 1 ? " reference" : " references");
    };
    // The file's bytes on the standard output, and the news beside them on the error. What
    // goes out there cannot be taken back, so a first pass checks every reference and makes
    // nothing.
    if (toStandardOutput) {
      exportTo([](std::string_view) {});
      // Must come before the first byte goes out: in text mode Windows would put a carriage return
      // before each line feed byte and spoil the UTF-16 text.
      if (env_.binaryStandardStreams) env_.binaryStandardStreams();
      const std::size_t count = exportTo([&](std::string_view part) {
        env_.out.write(part.data(), static_cast<std::streamsize>(part.size()));
      });
      env_.out.flush();
      // A stream remembers an earlier failed write, so one test after the flush covers the whole
      // export.
      if (!env_.out) throw Failure{"the registry file could not be written to standard output"};
      env_.err << "Exported " << counted(count) << " to standard output\n";
      return 0;
    }
    std::size_t count = 0;
    // The callback does the export while the file is being written and leaves the number in count
    // for the message below.
    WriteWholeFileWith(*file, [&](const std::function<bool(std::string_view)>& write) {
      count = exportTo([&](std::string_view part) { write(part); });
    });
    env_.out << "Exported " << counted(count) << " to " << *file << "\n";
    return 0;
  }

  // The registry file on the standard input.
  std::string ReadStandardInput() {
    // Before the first read, so that on Windows the bytes arrive without line-end translation.
    if (env_.binaryStandardStreams) env_.binaryStandardStreams();
    // As much as a registry file that import reads may hold, and one buffer more to see that
    // there is more.
    constexpr std::size_t kLimit = kRegistryFileSizeLimit;
    std::string bytes;
    char buffer[65536];
    // A last, short read sets the fail state but still has a gcount above 0, so its bytes are
    // appended; the next read gives 0 and ends the loop. The size is tested before each read, so
    // at most kLimit plus 65536 bytes are held.
    while (bytes.size() <= kLimit && env_.in.read(buffer, sizeof buffer).gcount() > 0) {
      bytes.append(buffer, static_cast<std::size_t>(env_.in.gcount()));
    }
    // Only bad() means a read error here; the end of the input sets eof and fail, which is the
    // normal way out of the loop.
    if (env_.in.bad()) throw Failure{"the standard input could not be read"};
    if (bytes.size() > kLimit) {
      throw Failure{"the standard input holds more than " + std::to_string(kLimit / (1024 * 1024)) +
                    " MB, more than a registry file that import reads"};
    }
    return bytes;
  }

  int Import(const Arguments& a) {
    ExpectPositional(a, 1, "FILE");
    const std::string& file = a.positional[0];
    // A file is read in parts, once for the plan and once more for the import; the standard
    // input, which cannot be read twice, is held.
    std::string input;
    // The text lives until the method returns, so it is still there when ApplyImport goes through
    // the registry file again.
    if (file == "-") input = ReadStandardInput();
    ReferenceStore& references = References();
    ImportPlan plan;
    try {
      plan = PlanImport(references, file == "-" ? RegistryFileIn(input) : RegistryFileAt(file));
    } catch (const RegistryFileError& error) {
      throw Failure{(file == "-" ? std::string("standard input") : file) + ": " + error.what()};
    }
    // The whole plan is printed before the decision, so all faults are seen in one run. They go to
    // the error stream and the additions and replacements to the output.
    for (const std::string& line : DescribeImport(plan)) {
      (line.rfind("Fault: ", 0) == 0 ? env_.err : env_.out) << line << "\n";
    }
    // Stands before the dry-run test, so a dry run of a faulty file ends with status 1 and can
    // serve as a check.
    if (!plan.CanImport()) throw Failure{"nothing was imported"};
    if (a.Flag("--dry-run")) {
      env_.out << "Dry run: nothing was changed.\n";
      return 0;
    }
    try {
      ApplyImport(references, plan);
    } catch (const StoreError& e) {
      throw Failure{std::string("nothing was imported: ") + e.what()};
    } catch (const FileError& e) {
      throw Failure{std::string("nothing was imported: ") + e.what()};
    }
    env_.out << "Imported " << plan.items.size()
             << (plan.items.size() == 1 ? " reference" : " references") << ".\n";
    return 0;
  }

  int Check(const Arguments& a) {
    ExpectPositional(a, 1, "NAME");
    ReferenceStore& references = References();
    // An unknown name is no error here, unlike in show: the check then runs on the name as typed
    // and the report tells what it finds.
    std::optional<std::string> section = ExistingSection(references, a.positional[0]);
    const std::string name = section ? *section : a.positional[0];
    // Braced initialisers are evaluated from left to right, so the phonebook library is asked for
    // before it is described.
    ReportSources sources{
        references, env_.isam(),         env_.describeIsam(), references.ReadPhonebookAccess(),
        env_.ini,   env_.systemDirectory};
    const ReferenceReport report = CheckReference(sources, name);
    if (a.Flag("--json")) {
      env_.out << ReportJson(report) << "\n";
    } else {
      env_.out << ReportText(report);
    }
    // A fault gives status 1 although the command itself worked and its report is on the standard
    // output.
    return report.HasFault() ? 1 : 0;
  }

  int Register(const Arguments& a) {
    ExpectPositional(a, 0, "");
    if (env_.systemDirectory.empty()) throw Failure{"the system directory is not known"};
    const std::string file = ServiceFilePath(env_.systemDirectory);
    // Tested before registering, so that a system without the messaging software gets a message
    // that says so.
    if (!OrdinaryFileExists(file)) {
      throw Failure{"the service file " + file +
                    " does not exist; install the messaging system first"};
    }
    RegisterProviderService(env_.ini, env_.systemDirectory);
    // The entry is read back from the file, and success is reported only when it is found there.
    if (ReadIniValue(env_.ini, file, "Services", "DOVRENIXAB", "").empty()) {
      throw Failure{"the provider could not be registered in " + file};
    }
    env_.out << "The provider is registered in " << file << "\n";
    return 0;
  }

  // Not owned; RunCommandLine's caller keeps it alive for the whole run.
  CliEnvironment& env_;
  std::string storePath_;
  // Declared before references_, which is built on it: members are destroyed in reverse order, so
  // the store goes last.
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<ReferenceStore> references_;
};

}  // namespace

std::string CliVersion() { return std::string(kProgram) + " " + CORVANE_VERSION; }

namespace {

// The one place where errors become exit statuses. The Cli object is destroyed before a handler
// runs, so the store is closed by the time the message is printed.
int RunCommandLine(const std::vector<std::string>& arguments, CliEnvironment& environment) {
  try {
    Cli cli(environment);
    return cli.Run(arguments);
  } catch (const UsageError& error) {
    // Empty means the error came before a command was known, "-" that the program's help is
    // wanted; both lead to "corvane-cli --help". An error from set leads to "corvane-cli set
    // --help".
    const std::string help = error.command.empty() || error.command == "-"
                                 ? std::string(kProgram) + " --help"
                                 : std::string(kProgram) + " " + error.command + " --help";
    environment.err << kProgram << ": " << error.message << " (see " << help << ")\n";
    return 2;
  } catch (const Failure& error) {
    environment.err << kProgram << ": " << error.message << "\n";
    return 1;
  } catch (const std::exception& error) {
    environment.err << kProgram << ": " << error.what() << "\n";
    return 1;
  }
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, CliEnvironment& environment) {
  int status = RunCommandLine(arguments, environment);
  // A result or a message that did not reach its reader is no success.
  errno = 0;
  // errno was cleared just before, so a value after a failed flush belongs to this flush. If the
  // stream had failed earlier, errno stays 0 and the message goes out without a reason.
  environment.out.flush();
  if (!environment.out) {
    const int reason = errno;
    environment.err << kProgram << ": the output could not be written"
                    << (reason ? std::string(" (") + std::strerror(reason) + ")" : "") << "\n";
    // Only a success is changed; a 2 for a usage error or a 1 already set is kept.
    if (status == 0) status = 1;
  }
  environment.err.flush();
  // The error stream is tested last, since the message about the output above may be what fails to
  // get through. There is nowhere left to report it but the status.
  if (!environment.err && status == 0) status = 1;
  return status;
}

namespace {

// Compares device and inode, so /dev/stdout, or the file that the output is redirected to, is
// recognised under whatever name it is given. Export then writes to the open stream instead of
// replacing the file behind it. A path that does not exist is not the standard output; on Windows
// only "-" counts.
bool NamesStandardOutput(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  struct stat named {
  }, output{};
  return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
         named.st_dev == output.st_dev && named.st_ino == output.st_ino;
#endif
}

// The command over the standard streams, the user's store and the platform.
int RunPlatformCommand(const std::vector<std::string>& arguments, std::ostream& err) {
  std::unique_ptr<IniFiles> ini = NativeIniFiles();
  // Filled by the isam callback at its first call, so commands that never ask for the library do
  // not load it. The callback holds a reference to this variable, which therefore stands before
  // the environment.
  std::unique_ptr<IsamLibrary> isam;
  CliEnvironment environment{std::cin,
                             std::cout,
                             err,
                             [](const std::string& path) -> std::unique_ptr<SettingsStore> {
#ifndef _WIN32
                               if (!path.empty()) {
                                 // Only the user's own store makes its folders.
                                 if (std::string problem = StoreFolderProblem(path);
                                     !problem.empty()) {
                                   // Thrown inside the opener, this passes through References()
                                   // and ends in RunCommandLine like any other Failure, with
                                   // status 1.
                                   throw Failure{problem};
                                 }
                                 return OpenSqliteSettingsStore(path);
                               }
#endif
                               (void)path;
                               return OpenUserSettingsStore();
                             },
                             [&isam]() -> IsamLibrary& {
                               if (!isam) isam = LoadIsamLibrary();
                               return *isam;
                             },
                             [] { return DescribeIsamLibrary(); },
                             *ini,
                             SystemDirectory(),
                             NamesStandardOutput,
                             [] {
#ifdef _WIN32
                               // Text already buffered is sent out under the old mode; the switch
                               // must apply only to what is written afterwards.
                               std::fflush(stdout);
                               _setmode(_fileno(stdin), _O_BINARY);
                               _setmode(_fileno(stdout), _O_BINARY);
#endif
                             }};
  return RunCli(arguments, environment);
}

}  // namespace

int RunCliOnPlatform(const std::vector<std::string>& arguments) {
  // Indexed by descriptor: 0 input, 1 output, 2 messages. On Windows nothing sets these, so the
  // tests below see all three as open.
  bool closed[3] = {false, false, false};
#ifndef _WIN32
  // A standard stream that the caller closed gets /dev/null under its number, so that no
  // file the command opens (the store, an export's temporary) takes the number and with it
  // the output or the messages.
  for (int fd = 0; fd < 3; ++fd) {
    // Only EBADF means that the number is closed. The check must come before anything else opens a
    // file, since a new file takes the lowest free number.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed[fd] = true;
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // Lower numbers are filled by earlier rounds, so open() normally returns fd itself: with only
    // 1 closed it gives 1 and nothing more is needed. Otherwise the descriptor is moved to fd and
    // the spare one closed; a failed open leaves the number closed.
    if (null != fd && null >= 0) {
      dup2(null, fd);
      close(null);
    }
  }
#endif
  // Messages that cannot be shown still make a success a failure.
  std::ostringstream unseen;
  // With the error stream closed, messages are collected in unseen, only to learn whether there
  // were any.
  std::ostream& err = closed[2] ? unseen : std::cerr;
  // Stays 1 when the standard output is closed and no command is run.
  int status = 1;
  if (closed[1]) {
    // Every command prints its result: none is run to print it nowhere.
    err << kProgram << ": the standard output is closed; nothing was done\n";
  } else {
    status = RunPlatformCommand(arguments, err);
  }
  // A warning from set, for instance, leaves the status at 0; when it could not be shown, the
  // caller learns of it by a 1 instead.
  if (closed[2] && !unseen.str().empty() && status == 0) status = 1;
  return status;
}

}  // namespace corvane
