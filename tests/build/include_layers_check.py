#!/usr/bin/env python3
"""Checks that the product's folders include one another only downwards.

The core (platform/ without platform/qt/, criteria/, store/, phonebook/, messaging/, isam/,
maintenance/ and app/cli/) is standard C++ that builds for Windows without Qt: it includes no Qt
header and nothing of ui/ or app/. Within it each folder includes only the folders below it, so
that the libraries link in one direction: store/ knows nothing of maintenance/, which the
windows and the command line use.

Usage: include_layers_check.py SOURCE_TREE. Exit status 1, naming each include that goes the
wrong way.
"""

import os
import re
import sys

PLATFORM = ["platform/"]
# Each folder and the folders its sources may include ("platform/qt/" only where named), the
# first prefix that fits deciding (the longer ones come first). True: Qt's headers too.
LAYERS = [
    ("platform/qt/", PLATFORM + ["platform/qt/"], True),
    ("platform/", PLATFORM, False),
    ("criteria/", PLATFORM + ["criteria/"], False),
    ("store/", PLATFORM + ["criteria/", "store/"], False),
    ("phonebook/", PLATFORM + ["criteria/", "phonebook/"], False),
    ("messaging/", PLATFORM + ["messaging/"], False),
    ("isam/", PLATFORM + ["criteria/", "isam/"], False),
    ("maintenance/",
     PLATFORM + ["criteria/", "store/", "phonebook/", "messaging/", "maintenance/"], False),
    ("app/cli/",
     PLATFORM + ["criteria/", "store/", "phonebook/", "messaging/", "maintenance/", "app/cli/"],
     False),
    ("ui/",
     PLATFORM + ["platform/qt/", "criteria/", "store/", "phonebook/", "messaging/",
                 "maintenance/", "ui/"], True),
    ("app/",
     PLATFORM + ["platform/qt/", "criteria/", "store/", "phonebook/", "messaging/",
                 "maintenance/", "ui/", "app/"], True),
]
OWN_INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+/[^"]+)"')
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q[A-Za-z]*|Qt[A-Za-z]+/[^>]*)>")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")


def layer_of(path):
    for prefix, allowed, qt in LAYERS:
        if path.startswith(prefix):
            return allowed, qt
    raise ValueError(path)


def allowed_include(target, allowed):
    # The longest prefix of the include decides, so that platform/ does not admit
    # platform/qt/.
    best = max((p for p, _, _ in LAYERS if target.startswith(p)), key=len, default=None)
    return best is None or best in allowed


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    faults = []
    checked = 0
    for top in sorted({prefix.split("/")[0] for prefix, _, _ in LAYERS}):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                allowed, qt = layer_of(path)
                checked += 1
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        own = OWN_INCLUDE.match(line)
                        if own and not allowed_include(own.group(1), allowed):
                            faults.append(f"{path}:{number}: includes {own.group(1)}")
                        if not qt and QT_INCLUDE.match(line):
                            faults.append(f"{path}:{number}: includes Qt's {line.strip()[9:]}")
    for fault in faults:
        print(fault)
    if checked == 0:
        print(f"no sources found under {root}", file=sys.stderr)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
