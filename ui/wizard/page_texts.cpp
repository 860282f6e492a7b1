/*
 * Keeps the fixed wording of the wizard's pages in one constant table and turns a page's entry
 * into ready-to-show strings on request. A lookup goes through the table for the page number,
 * joins that entry's paragraphs into a single body with the break text the caller passes in, and
 * returns the result by value. Nothing is cached or changed between calls, so calls may come in
 * any order, and a page without an entry gives an empty optional rather than blank texts.
 */
#include "ui/wizard/page_texts.h"

#include <array>

namespace corvane::wizard {

namespace {

// One table row as plain pointers to string literals, which live as long as the program, so a row
// owns nothing and needs no cleanup. QStrings are made only when a page is asked for.
struct PageSource {
  int page;
  const char* caption;
  const char* header;
  // A null ends the list, while "" is a real paragraph that happens to be blank. The two are not
  // interchangeable: a null placed between two paragraphs would drop the ones after it.
  const char* subHeader;
  // Adjacent pieces of one paragraph are joined directly; an empty paragraph gives two
  // breaks in a row. Unused places are null.
  std::array<const char*, 4> paragraphs;
};

// Rows are found by their page number, not by their position: page 4 sits at index 2. Commas
// matter inside the paragraph lists, since a missing one silently merges two paragraphs and an
// extra one splits a sentence in two.
const PageSource kPages[] = {
    {0,
     "Learning About Address Books",
     "Welcome To Corvane",
     "Win95/NT access to Nimbra32 Phonebooks",
     {"Many Windows 95/NT applications provide access to information "
      "stored in Microsoft's Personal Address Book (PAB).",
      "Dovrenix now provides these applications similar access to your Nimbra32 "
      "phonebook(s) using Corvane.",
      "MS Word for Win95, WordPerfect 7, Excel for Win95, MS Exchange, etc. "
      "can now be provided immediate access to your existing Nimbra32 phonebook(s).",
      "We are going to take you carefully "
      "through all of the steps necessary to provide this powerful access to your "
      "Nimbra32 phonebook(s)."}},
    {1,
     "Learning About Address Books",
     "Welcome To Corvane",
     "Win95/NT access to Nimbra32 Phonebooks",
     {"Win95/NT applications can help you select entries "
      "from a Nimbra32 phonebook to obtain name and address information, "
      "Fax numbers, eMail addresses, etc.",
      "For example, Microsoft Word could help you insert name and address "
      "information from your Nimbra32 Phonebook directly into a Word docmument.",
      "WordPerfect 7 could help you use the contacts within your Nimbra32 Phonebook "
      "during a mail merge operation.",
      "MS Exchange could help you send broadcast Faxes or Email messages to "
      "your Nimbra32 contacts."}},
    {4,
     "Learning About Corvane",
     "Let Corvane Work For You",
     "Setting Up Nimbra32 Phonebook Access ...",
     {"Corvane allows you to create many references to your Nimbra32 Phonebook providing "
      "different views of the information stored there.",
      "You can use different phone fields to provide the "
      "electonic address values (i.e., one view could provide Fax Numbers, while "
      "another view could provide eMail addresses) for very flexible "
      "access.  "
      "There are also advanced filtering options for your use while "
      "defining views of your Phonebook.  We will let you explore these, "
      "within Corvane, at a later time.",
      "Now lets start building the first reference to your Nimbra32 Phonebook !"}},
    {5,
     "Creating A New Reference",
     "Let Corvane Work For You",
     "Locating Your Nimbra32 Phonebook ...",
     {"Lets show Corvane where your Nimbra32 Phonebook is ... ",
      "Click on the Browse button and move to the data folder containing "
      "your phonebook file ... remember that it is named ~phone.isd ..."}},
    {6,
     "Creating A New Reference",
     "Let Corvane Work For You",
     "Describing Your Reference ...",
     {"Provide a description for this reference to your Nimbra32 Phonebook.",
      "This description will be used by Win95/NT applications when they "
      "display lists of Personal Address Books."}},
    {7,
     "Creating A New Reference",
     "Let Corvane Work For You",
     "Choosing the phone field ...",
     {"Specify a particular Nimbra32 Phonebook telephone field "
      "that will provide the electronic address "
      "(Fax number, eMail address, etc.) for use in this reference.",
      "Microsoft's PAB only allows Corvane to select a single phone field "
      "for accessing electonic addresses.  If you have electonic address "
      "values stored in multiple phone fields, simply build a Corvane "
      "reference to your Nimbra32 Phonebook for each of them."}},
    {8,
     "Creating A New Reference",
     "Let Corvane Work For You",
     "How should entries be displayed?",
     {"Please choose one of the available formats.",
      "Notice that the first format would sort your contacts by "
      "Lastname while the second format would sort them by Firstname."}},
    {9,
     "Creating A New Reference",
     "Let Corvane Work For You",
     "Congratulations ...",
     {"You have now defined a complete reference to your Nimbra32 "
      "Phonebook.  You will soon be forwarded to the main screen of Corvane "
      "for visual confirmation of your efforts.",
      "Corvane could then be used to modify this reference or create additional "
      "Nimbra32 Phonebook references."}},
    {10,
     "Creating A New Reference",
     "Use Your Messaging System",
     "Don't Forget This Important Step ...",
     {"You have one final, AND VERY IMPORTANT, step to take before "
      "Win95/NT applications can begin to access your Nimbra32 Phonebook.",
      "",
      "The Service called 'Address Book(s) by Dovrenix' must be added to "
      "the list of Services within your Messaging System (usually MS Exchange).  "
      "Please, at your convenience "
      "start your Messaging System and perform this action."}},
};

}  // namespace

std::optional<PageTexts> TextsForPage(int page, const QString& paragraphBreak) {
  for (const PageSource& source : kPages) {
    // The first row with the number wins, so a second row for the same page would never be
    // reached.
    if (source.page != page) continue;
    QString body;
    // A separate flag is needed because testing whether the body is still empty would lose the
    // break after a blank first paragraph.
    bool first = true;
    for (const char* paragraph : source.paragraphs) {
      // Page 5 fills two of the four places, so the loop stops at the third with one break added.
      // Page 0 fills all four and ends without meeting a null, with three breaks.
      if (!paragraph) break;
      // The break goes in before each paragraph but the first, so the body neither starts nor ends
      // with one. On page 10 the blank middle paragraph adds no text but still gets its own break.
      if (!first) body += paragraphBreak;
      // Each byte becomes one character here, so a literal holding multi-byte UTF-8 text would
      // come out garbled.
      body += QString::fromLatin1(paragraph);
      first = false;
    }
    return PageTexts{QString::fromLatin1(source.caption), QString::fromLatin1(source.header),
                     QString::fromLatin1(source.subHeader), body};
  }
  // Reached for any number not in the table, negative ones included, so callers have to check the
  // result before using it.
  return std::nullopt;
}

}  // namespace corvane::wizard
