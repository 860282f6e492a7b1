#!/usr/bin/env python3
"""Checks that no program or library in a build tree looks for libraries in the current folder.

ELF files: every entry of their RPATH and RUNPATH must name a folder by an absolute path or from
$ORIGIN. An empty entry (CMake pads a build tree's RUNPATH with colons when the installed one
is longer) or a relative one is the folder the program is started from.

PE files: every DLL they import must lie beside them (for a plugin in a folder below the
program's, in the program's folder) or be one of the system's own; Windows looks for any other
in the current folder (and along PATH) once the program's folder and the system folders have
not got it.

Usage: library_search_check.py [--installed] BUILD_TREE. With --installed, what the build
tree installs (cmake --install, into a temporary prefix) is checked instead of the tree.
Exit status 1, naming each file, when one fails.
"""

import glob
import os
import re
import subprocess
import sys
import tempfile

SKIPPED_FOLDERS = {"CMakeFiles", "Testing", "googletest", "_deps"}


def files_under(root):
    for folder, subfolders, names in os.walk(root):
        # Wine's prefixes (the tests' and the first run's, found by their registry) hold
        # Wine's own files, not the build's.
        subfolders[:] = [s for s in subfolders
                         if s not in SKIPPED_FOLDERS and not s.startswith("wineprefix")
                         and not s.endswith("-wineprefix")
                         and not os.path.isfile(os.path.join(folder, s, "system.reg"))]
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                yield path


def kind(path):
    try:
        with open(path, "rb") as f:
            head = f.read(64)
    except OSError:
        return None
    if head[:4] == b"\x7fELF" and len(head) >= 18:
        # Executables and shared objects only; object files and archives hold no search path.
        e_type = int.from_bytes(head[16:18], "little" if head[5] == 1 else "big")
        return "elf" if e_type in (2, 3) else None
    if head[:2] == b"MZ" and len(head) >= 64:
        offset = int.from_bytes(head[60:64], "little")
        with open(path, "rb") as f:
            f.seek(offset)
            return "pe" if f.read(4) == b"PE\0\0" else None
    return None


def elf_problems(path):
    out = subprocess.run(["readelf", "-d", "-W", path], capture_output=True, text=True).stdout
    problems = []
    for tag, value in re.findall(r"\((RPATH|RUNPATH)\)\s+Library r(?:un)?path: \[(.*)\]", out):
        for entry in value.split(":"):
            if not (entry.startswith("/") or entry.startswith("$ORIGIN")
                    or entry.startswith("${ORIGIN}")):
                problems.append(f"{tag} [{value}] has the entry {entry!r}, the current folder"
                                if entry == "" else
                                f"{tag} [{value}] has the relative entry {entry!r}")
                break
    return problems


def system_dlls():
    names = set()
    for folder in glob.glob("/usr/lib/*/wine/*-windows") + glob.glob("/usr/lib/wine/*-windows"):
        names.update(n.lower() for n in os.listdir(folder) if n.lower().endswith(".dll"))
    return names


def pe_problems(path, system):
    objdump = None
    for candidate in ("x86_64-w64-mingw32-objdump", "i686-w64-mingw32-objdump", "objdump"):
        if subprocess.run(["sh", "-c", f"command -v {candidate}"],
                          capture_output=True).returncode == 0:
            objdump = candidate
            break
    if objdump is None:
        return ["no objdump to read its imports"]
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True).stdout
    folder = os.path.dirname(path)
    beside = {n.lower() for n in os.listdir(folder)}
    beside |= {n.lower() for n in os.listdir(os.path.dirname(folder))}
    problems = []
    for dll in re.findall(r"DLL Name: (\S+)", out):
        name = dll.lower()
        if name in beside or name in system or name.startswith("api-ms-win-"):
            continue
        problems.append(f"imports {dll}, which is neither beside it nor a system DLL")
    return problems


def main():
    arguments = sys.argv[1:]
    installed = arguments[:1] == ["--installed"]
    if installed:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print("usage: library_search_check.py [--installed] BUILD_TREE", file=sys.stderr)
        return 2
    if installed:
        with tempfile.TemporaryDirectory() as prefix:
            done = subprocess.run(["cmake", "--install", arguments[0], "--prefix", prefix],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                print(done.stdout + done.stderr)
                return 1
            # A build without the program (the Windows layer alone) installs nothing.
            return check(prefix, require_files=False)
    return check(arguments[0])


def check(root, require_files=True):
    system = None
    failed = []
    checked = 0
    for path in files_under(root):
        found = kind(path)
        if found == "elf":
            problems = elf_problems(path)
        elif found == "pe":
            if system is None:
                system = system_dlls()
            problems = pe_problems(path, system)
        else:
            continue
        checked += 1
        failed += [f"{os.path.relpath(path, root)}: {p}" for p in problems]
    for line in failed:
        print(line)
    print(f"{checked} programs and libraries checked, {len(failed)} problems")
    return 1 if failed or (require_files and checked == 0) else 0


if __name__ == "__main__":
    sys.exit(main())
