// corvane-phonebook build --entries CSV --categories TXT --out DIR
//
// Writes DIR/~phone.isd from a UTF-8 CSV whose header row names phonebook fields ("LastName",
// "Overlay", ...) and DIR/~phone.ist from a UTF-8 list of up to 24 category names, one a line.

#include <cstdio>
#include <cstring>
#include <string>

#include "isam/phonebook_builder.h"

namespace {

int Usage() {
  std::fputs(
      "usage: corvane-phonebook build --entries CSV --categories TXT --out DIR\n"
      "  CSV  UTF-8 entries; the header row names the phonebook fields\n"
      "  TXT  UTF-8 category names, one a line, at most 24 (an empty line: no name)\n"
      "  DIR  folder for ~phone.isd and ~phone.ist, created when missing\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "build") != 0) return Usage();
  std::string entries, categories, out;
  for (int i = 2; i < argc; ++i) {
    std::string* target = nullptr;
    if (std::strcmp(argv[i], "--entries") == 0) target = &entries;
    if (std::strcmp(argv[i], "--categories") == 0) target = &categories;
    if (std::strcmp(argv[i], "--out") == 0) target = &out;
    if (target == nullptr || i + 1 >= argc) return Usage();
    *target = argv[++i];
  }
  if (entries.empty() || categories.empty() || out.empty()) return Usage();

  std::string error;
  if (!vbis4032::BuildPhonebookFolder(entries, categories, out, error)) {
    std::fprintf(stderr, "corvane-phonebook: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
