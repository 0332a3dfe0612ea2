#!/usr/bin/env python3
"""Tells where each byte of the installer stub goes, from its linker map.

    stub_bytes.py STUB.exe STUB.map

Prints a Markdown table: for each section of the file, its bytes in the
file and, within them, what each part of the program contributes and the
padding up to the 512-byte file alignment; the headers come first. The stub
is linked with LTO, so its code is one object: the parts are its functions
as the link left them (each with what was inlined into it), its constants,
the import tables of each DLL, the resources. The sections come from
llvm-readobj, the parts from lld's map, and the import tables, which lld's
map leaves out when it makes them itself from short import libraries, from
the file's import directory. The figures in
docs/performance.md come from
`tools/stub_bytes.py build/bin/quibstub.exe build/win32/quibstub.map`.
"""
import collections
import re
import struct
import subprocess
import sys

READOBJ = "llvm-readobj-16"
CXXFILT = "llvm-cxxfilt-16"
# Functions smaller than this are counted together, in one row.
SMALL_FUNCTION = 64


def sections_of(exe):
    """(name, size in the image, size in the file, file offset, RVA) of each
    section of `exe`, in file order."""
    dump = subprocess.run([READOBJ, "--sections", exe], check=True, capture_output=True,
                          text=True).stdout
    found = []
    for block in re.findall(r"Section \{(.*?)\n  \}", dump, re.S):
        fields = dict(re.findall(r"^\s+(\w+): (\S+)", block, re.M))
        found.append((fields["Name"], int(fields["VirtualSize"], 16),
                      int(fields["RawDataSize"]), int(fields["PointerToRawData"], 16),
                      int(fields["VirtualAddress"], 16)))
    return found


def import_tables(exe, sections):
    """{DLL name: bytes} of the import tables that `exe`, of the sections
    `sections` (sections_of), holds for each DLL (its directory entry,
    lookup and address tables, hint/name entries and name), and the RVA of
    the import directory. lld writes these itself for short import
    libraries, and its map does not list them."""
    data = open(exe, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24

    def at(rva):
        for _, size, _, pointer, va in sections:
            if va <= rva < va + size:
                return pointer + rva - va
        raise ValueError("RVA %#x outside the sections" % rva)

    directory = struct.unpack_from("<I", data, optional + 104)[0]
    tables = {}
    if directory == 0:
        return tables, 0
    entry = directory
    while True:
        lookup, _, _, name, addresses = struct.unpack_from("<IIIII", data, at(entry))
        if name == 0:
            break
        dll = data[at(name):data.index(b"\0", at(name))].decode()
        size = 20 + len(dll) + 1
        rva = lookup or addresses
        while True:
            thunk = struct.unpack_from("<I", data, at(rva))[0]
            size += 8  # its lookup entry and its address entry
            if thunk == 0:
                break
            if not thunk & 0x80000000:
                hint_name = data.index(b"\0", at(thunk) + 2) - at(thunk) + 1
                size += hint_name + hint_name % 2
            rva += 4
        tables[dll.lower()] = size
        entry += 20
    tables[None] = 20  # the directory's closing entry
    return tables, directory


def demangled(names):
    """The names `names` as C++ writes them, without arguments and namespace."""
    # Stdcall names carry one more underscore and their argument bytes.
    plain = [re.sub(r"^_(_Z.*?)(@\d+)?$", r"\1", n) for n in names]
    out = subprocess.run([CXXFILT] + plain, check=True, capture_output=True,
                         text=True).stdout.splitlines() if names else []
    assert len(out) == len(names), "llvm-cxxfilt gave %d names for %d" % (len(out), len(names))
    short = {}
    for name, text in zip(names, out):
        # A C function with stdcall decoration: its name alone.
        text = re.sub(r"^_(\w+)@\d+$", r"\1", text)
        text = text.replace("quib::", "").replace("(anonymous namespace)::", "")
        short[name] = re.sub(r"\(.*$", "", text)
    return short


def label(input_file, input_section):
    """The row that an input section of the map counts in, as (kind, name):
    kind "code" rows are named by function, the others are final."""
    m = re.match(r"lib(\w+?)[sht]\d*\.o$", input_file)
    if m:
        return ("final", "imports from %s (tables, names, thunks)" % m.group(1))
    if input_file.endswith(".res"):
        return ("final", "resources: the install dialog, the package icon and the manifest")
    if input_file.endswith(".lto.obj"):
        if input_section.startswith(".text$"):
            # LLVM marks a name that it must not decorate further with \x01.
            return ("code", input_section[len(".text$"):].lstrip("\x01"))
        if input_section == ".rdata$kLibdeflateNotice":
            return ("final", "constants: libdeflate's licence notice")
        if input_section.startswith(".rdata"):
            return ("final", "constants")
        if input_section.startswith(".data") or input_section.startswith(".bss"):
            return ("final", "data")
        return ("final", "code, other")
    return ("final", input_file)


def main():
    exe, map_path = sys.argv[1], sys.argv[2]
    sections = sections_of(exe)
    parts = collections.defaultdict(collections.Counter)
    functions = collections.defaultdict(collections.Counter)
    current = None
    for line in open(map_path):
        head = re.match(r"^[0-9a-f]+ [0-9a-f]+ +\d+ (\.\S+)$", line.rstrip("\n"))
        if head:
            current = head.group(1)
            continue
        m = re.match(r"^[0-9a-f]+ ([0-9a-f]+) +\d+ {9}(\S+):\((.+)\)$", line.rstrip("\n"))
        if not m or current is None:
            continue
        size = int(m.group(1), 16)
        if size == 0:
            continue
        kind, name = label(m.group(2), m.group(3))
        if kind == "code":
            functions[current][name] += size
        else:
            parts[current][name] += size
    # Short import libraries leave the import tables out of the map: they
    # are taken from the file, in the section that holds them.
    if not any(who.startswith("imports from") for rows in parts.values() for who in rows):
        tables, directory = import_tables(exe, sections)
        for name, virtual, raw, off, rva in sections:
            if rva <= directory < rva + virtual:
                for dll, n in tables.items():
                    who = "imports from %s (tables, names)" % dll if dll else \
                        "imports: the directory's closing entry"
                    parts[name][who] += n
    with open(exe, "rb") as f:
        file_size = len(f.read())
    first = min(off for _, _, raw, off, _ in sections if raw > 0)
    print("| part | bytes |")
    print("|---|---|")
    print("| headers (DOS stub, PE headers, section table) and their padding | %d |" % first)
    total = first
    for name, virtual, raw, off, _ in sections:
        if raw == 0:
            print("| %s, %d bytes (none in the file: zero-filled at load) | 0 |" % (name, virtual))
            continue
        total += raw
        print("| **%s** | **%d** |" % (name, raw))
        rows = collections.Counter(parts.get(name, {}))
        names = demangled(sorted(functions.get(name, {})))
        small = 0
        count = 0
        for function, n in functions.get(name, {}).items():
            if n >= SMALL_FUNCTION:
                rows["code: " + names[function]] += n
            else:
                small += n
                count += 1
        if count:
            rows["code: %d functions of fewer than %d bytes" % (count, SMALL_FUNCTION)] += small
        if name == ".reloc":
            rows["base relocations"] += virtual
        for who, n in rows.most_common():
            print("| &nbsp;&nbsp;%s | %d |" % (who, n))
        used = sum(rows.values())
        if virtual > used:
            print("| &nbsp;&nbsp;alignment between parts | %d |" % (virtual - used))
        print("| &nbsp;&nbsp;padding to 512 | %d |" % (raw - min(virtual, raw)))
    print("| **total** | **%d** (file: %d) |" % (total, file_size))


if __name__ == "__main__":
    main()
