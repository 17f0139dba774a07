#!/usr/bin/env python3
"""The layering of the tree, checked include by include.

Usage: check_include_edges.py <top> <table> [<table>...]

Reads every #include "..." and every #include <win/...> or <winhost/...> (platform/include,
else platform/private) of the source folders below <top> and finds the folder of the
including file and of the included one. An include inside one folder is always allowed; one between two folders must follow a path
of rules in the tables ("A -> B C" lets A include B and C, and whatever B and C may
include). Each include that does not is printed as "file:line: folder -> folder", and the
check fails.
"""
import os
import re
import sys

SOURCE_ROOTS = ("platform", "saver", "zebinfo", "ulmsave", "pcdlib", "piclib")
# Folders whose sub-folders are layers of their own; elsewhere a top folder is one layer.
LAYERED_ROOTS = ("platform", "saver")
EXTENSIONS = (".c", ".cc", ".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_tables(paths):
    rules = {}
    for path in paths:
        with open(path, encoding="utf-8") as table:
            for number, line in enumerate(table, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                source, arrow, targets = line.partition("->")
                source = source.strip()
                if not arrow or not source or " " in source:
                    sys.exit(f"{path}:{number}: a rule reads 'folder -> folder ...'")
                rules.setdefault(source, set()).update(targets.split())
    return rules


def reachable(rules):
    """For every folder, the folders its files may include."""
    closure = {}
    for start in rules:
        seen, stack = set(), [start]
        while stack:
            for target in rules.get(stack.pop(), ()):
                if target not in seen:
                    seen.add(target)
                    stack.append(target)
        closure[start] = seen
    return closure


def folder_of(path, folders):
    """The longest folder of the tables holding `path`, else its layer by the tree's shape."""
    parts = path.split("/")
    for length in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in folders:
            return candidate
    depth = 2 if parts[0] in LAYERED_ROOTS and len(parts) > 2 else 1
    return "/".join(parts[:depth])


def resolve(top, including, kind, name):
    """The file below <top> an include names, as a path from <top>; None when outside."""
    if kind == "<":
        if name.startswith(("win/", "winhost/")):
            # The installed headers first, then winhost's own that stay in the tree.
            for base in ("platform/include", "platform/private"):
                if os.path.isfile(os.path.join(top, base, name)):
                    return f"{base}/{name}"
            return "platform/include/" + name
        return None
    here = os.path.dirname(including)
    root = including.split("/")[0]
    for base in (here, root, "", "platform", "platform/include"):
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(top, candidate)):
            return candidate
    return None  # a generated header or one of the system's


def source_files(top):
    for root in SOURCE_ROOTS:
        for folder, subfolders, files in os.walk(os.path.join(top, root)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(EXTENSIONS):
                    yield os.path.relpath(os.path.join(folder, name), top)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    top, tables = argv[1], argv[2:]
    rules = read_tables(tables)
    allowed = reachable(rules)
    folders = set(rules) | {t for targets in rules.values() for t in targets}
    offences = checked = 0
    for path in source_files(top):
        source = folder_of(path, folders)
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = resolve(top, path, match.group(1), match.group(2))
                if included is None:
                    continue
                target = folder_of(included, folders)
                if target == source:
                    continue
                checked += 1
                if target not in allowed.get(source, ()):
                    print(f"{path}:{number}: {source} -> {target}")
                    offences += 1
    if offences:
        print(f"{offences} includes cross the layering of {' '.join(tables)}")
        return 1
    print(f"include edges: all {checked} includes between folders follow the layering")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
