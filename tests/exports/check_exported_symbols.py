#!/usr/bin/env python3
"""What a shared library exports, checked against its export list.

Usage: check_exported_symbols.py <library> <list>

Lists the symbols the library defines in its dynamic table (nm -D --defined-only, C++
names demangled) and fails on each one the list does not hold, on each listed one the
library does not export, and on one exported under another symbol version than the
"[VERSION]" section of the list it is in. The list has one symbol a line; "#" starts a
comment.
"""
import re
import subprocess
import sys

# What the linker itself defines in every shared object.
LINKER_SYMBOLS = {"__bss_start", "_edata", "_end", "_init", "_fini"}
NM_LINE = re.compile(r"^(?:[0-9a-fA-F]+)?\s+([A-Za-z])\s+(.+)$")


def read_list(path):
    listed, versions, version = {}, [], None
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            section = re.fullmatch(r"\[([A-Za-z0-9_.]+)\]", line)
            if section:
                version = section.group(1)
                versions.append(version)
            elif version is None:
                sys.exit(f"{path}:{number}: a symbol before the first [VERSION] line")
            else:
                listed[line] = version
    return listed, versions


def exported(library):
    out = subprocess.run(["nm", "-D", "--defined-only", "--demangle", library],
                         capture_output=True, text=True, check=True).stdout
    symbols = {}
    for line in out.splitlines():
        match = NM_LINE.match(line)
        if not match:
            continue
        kind, name = match.groups()
        # "name@@VERSION" (the default version) or "name@VERSION"; none without versions.
        base, _, version = re.sub(r"@@?", "@", name, count=1).partition("@")
        symbols[base] = (kind, version or None)
    return symbols


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    library, list_path = argv[1], argv[2]
    listed, versions = read_list(list_path)
    symbols = exported(library)
    problems = []
    for name, (kind, version) in sorted(symbols.items()):
        if name in LINKER_SYMBOLS or (kind == "A" and name in versions):
            continue
        if name not in listed:
            problems.append(f"exported but not listed: {name}")
        elif version != listed[name]:
            problems.append(f"exported under {version}, listed under {listed[name]}: {name}")
    for name in sorted(set(listed) - set(symbols)):
        problems.append(f"listed but not exported: {name}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} differences between {library} and {list_path}")
        return 1
    print(f"{library}: its {len(listed)} exported symbols are those of {list_path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
