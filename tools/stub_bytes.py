#!/usr/bin/env python3
"""Tells where each byte of the installer stub goes, from its linker map.

    stub_bytes.py STUB.exe STUB.map

Prints a Markdown table: for each section of the file, its bytes in the
file and, within them, what each part of the program contributes (by
library or source file) and the padding up to the 512-byte file alignment;
the headers come first. The figures in docs/performance.md come from
`tools/stub_bytes.py build/bin/quibstub.exe build/win32/quibstub.map`.
"""
import collections
import re
import subprocess
import sys


def origin(path):
    """A short name for the input file `path` of the map."""
    name = path.strip()
    m = re.search(r"lib(quib_stub_\w+)\.a\((.+?)\.obj\)", name)
    if m:
        lib = m.group(1)
        return {"quib_stub_libdeflate": "libdeflate", "quib_stub_zlib": "zlib"}.get(
            lib, "inflater glue (%s)" % m.group(2))
    m = re.search(r"objects\.a\((.+?)\.obj\)|/([\w.]+?)\.obj$", name)
    if m:
        return "stub: " + (m.group(1) or m.group(2))
    m = re.search(r"lib(\w+)\.a\(", name)
    if m:
        return "import library " + m.group(1)
    if name.endswith(".res") or ".rc.res" in name:
        return "resources: the install dialog and the package icon"
    if name == "dll stuff":
        return "base relocations"
    if name.startswith("LONG"):
        return "linker: list ends"
    return name


def label(input_section, path):
    """The row that input section `input_section` of file `path` counts in:
    its origin, and whether it holds constants rather than code."""
    who = origin(path)
    if who.startswith("linker"):
        return who
    if input_section.startswith(".rdata"):
        return who + ", constants"
    if input_section.startswith(".data"):
        return who + ", data"
    return who


def main():
    exe, map_path = sys.argv[1], sys.argv[2]
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-h", exe], check=True,
                          capture_output=True, text=True).stdout
    sections = []  # (name, size in file, file offset)
    for m in re.finditer(r"^ +\d+ (\S+) +([0-9a-f]+) +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+) ", dump, re.M):
        sections.append((m.group(1), int(m.group(2), 16), int(m.group(3), 16)))
    parts = collections.defaultdict(collections.Counter)
    current = None
    pending = None
    for line in open(map_path):
        head = re.match(r"^(\.\w+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)
        if head:
            current = head.group(1)
            continue
        if current is None:
            continue
        one = re.match(r"^ (\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        two = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if one:
            parts[current][label(one.group(1), one.group(4))] += int(one.group(3), 16)
            pending = None
        elif two and pending:
            parts[current][label(pending, two.group(3))] += int(two.group(2), 16)
            pending = None
        elif re.match(r"^ (\S+)\s*$", line):
            pending = line.strip()
        elif not line.startswith(" "):
            current = None
    with open(exe, "rb") as f:
        size = len(f.read())
    first = min(off for _, _, off in sections if off > 0)
    print("| part | bytes |")
    print("|---|---|")
    print("| headers (DOS stub, PE headers, section table) and their padding | %d |" % first)
    total = first
    for name, raw, off in sections:
        if off == 0:
            print("| %s (no bytes in the file: zero-filled at load) | 0 |" % name)
            continue
        in_file = (raw + 511) // 512 * 512
        total += in_file
        print("| **%s** | **%d** |" % (name, in_file))
        for who, n in parts.get(name, collections.Counter()).most_common():
            print("| &nbsp;&nbsp;%s | %d |" % (who, n))
        used = sum(parts.get(name, collections.Counter()).values())
        if raw > used:
            print("| &nbsp;&nbsp;alignment between parts | %d |" % (raw - used))
        print("| &nbsp;&nbsp;padding to 512 | %d |" % (in_file - raw))
    print("| **total** | **%d** (file: %d) |" % (total, size))


if __name__ == "__main__":
    main()
