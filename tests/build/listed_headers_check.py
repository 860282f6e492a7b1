#!/usr/bin/env python3
"""Checks that every header of the product's folders is listed in a CMake target's sources.

A header that no target names still compiles, but IDEs and the file API do not show it as part
of the target, and nothing notices when it is left behind after its code has gone. The
CMakeLists.txt files of the product's folders are read as text, so that the listings of every
build count at once: a Windows-only header is listed inside if(WIN32), which a Linux configure
never reaches. A listing is a file named in add_library, add_executable, qt_add_executable,
qt_add_library or target_sources, relative to its CMakeLists.txt or from ${PROJECT_SOURCE_DIR},
${CMAKE_SOURCE_DIR} or ${CMAKE_CURRENT_SOURCE_DIR}.

Usage: listed_headers_check.py SOURCE_TREE. Exit status 1, naming each header that no target
lists.
"""

import os
import re
import sys

PRODUCT_FOLDERS = ["app", "store", "criteria", "phonebook", "messaging", "ui", "platform", "isam",
                   "maintenance"]
HEADER_SUFFIXES = (".h", ".hpp")
SOURCE_COMMANDS = re.compile(
    r"\b(add_library|add_executable|qt_add_executable|qt_add_library|target_sources)\s*\(",
    re.IGNORECASE)


def without_comments(text):
    """The CMake text with its line comments blanked out, quoted strings kept whole."""
    out = []
    for line in text.splitlines():
        quoted = False
        for i, c in enumerate(line):
            if c == '"' and (i == 0 or line[i - 1] != "\\"):
                quoted = not quoted
            elif c == "#" and not quoted:
                line = line[:i]
                break
        out.append(line)
    return "\n".join(out)


def call_arguments(text, start):
    """The text between the parenthesis that opens at start - 1 and the one that closes it."""
    depth = 1
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[start:i]
    return text[start:]


def listed_files(root, cmake_file):
    folder = os.path.dirname(cmake_file)
    with open(cmake_file, encoding="utf-8") as f:
        text = without_comments(f.read())
    for match in SOURCE_COMMANDS.finditer(text):
        for token in call_arguments(text, match.end()).split():
            token = token.strip('"')
            for variable in ("${PROJECT_SOURCE_DIR}", "${CMAKE_SOURCE_DIR}"):
                token = token.replace(variable, root)
            token = token.replace("${CMAKE_CURRENT_SOURCE_DIR}", folder)
            if "${" in token or "$<" in token:
                continue
            yield os.path.normpath(os.path.join(folder, token))


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    headers = []
    listed = set()
    for product_folder in PRODUCT_FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, product_folder)):
            for name in names:
                path = os.path.join(folder, name)
                if name == "CMakeLists.txt":
                    listed.update(listed_files(root, path))
                elif name.endswith(HEADER_SUFFIXES):
                    headers.append(os.path.normpath(path))
    unlisted = sorted(h for h in headers if h not in listed)
    for header in unlisted:
        print(f"{os.path.relpath(header, root)}: listed in no CMake target's sources")
    if not headers:
        print(f"no headers found under {root}", file=sys.stderr)
        return 1
    return 1 if unlisted else 0


if __name__ == "__main__":
    sys.exit(main())
