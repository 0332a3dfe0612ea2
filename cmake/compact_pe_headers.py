#!/usr/bin/env python3
"""Packs the headers of a linked PE file into its first 512 bytes.

    compact_pe_headers.py FILE

lld writes a DOS header and a 56-byte DOS program ("This program cannot be
run in DOS mode") in front of the PE headers. With four sections the
headers then end at byte 528, and the file alignment of 512 pads them to
1,024 bytes: a whole 512-byte step of every QUIBfile spent on a message
for DOS. Windows reads only two fields of the DOS header, the "MZ" and the
offset of the PE headers (e_lfanew), so this moves the PE headers to byte
64, right behind the DOS header, and the sections up by what that saves;
the DOS header gets a program of its own in its reserved bytes, five
bytes that end with exit code 1 (mov ax, 4C01h; int 21h), so that DOS
still runs nothing of the PE headers. Nothing else in the file holds a
file offset but the section table, which is moved with the sections; a
file with a certificate or debug data, which hold file offsets too, is
refused. The file is rewritten in place; one already packed stays as it
is.
"""
import struct
import sys

DOS_HEADER_SIZE = 64
# The DOS header's fields after "MZ": 64 bytes in the last page, one page,
# no relocations, a header of two paragraphs (so the program starts at
# byte 32, in the reserved words, which Windows never reads), 16
# paragraphs of memory, the stack at 0:100h, the program at 0:0.
DOS_FIELDS = struct.pack("<13H", 64, 1, 0, 2, 0x10, 0x10, 0, 0x100, 0, 0, 0, 0x40, 0)
DOS_PROGRAM = bytes([0xB8, 0x01, 0x4C, 0xCD, 0x21])
DOS_PROGRAM_OFFSET = 32
IMAGE_DIRECTORY_ENTRY_SECURITY = 4
IMAGE_DIRECTORY_ENTRY_DEBUG = 6


def fail(message):
    sys.exit("compact_pe_headers.py: " + message)


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if data[:2] != b"MZ":
        fail(path + " is no PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail(path + " has no PE headers")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x10B:
        fail(path + " is no 32-bit PE file")
    file_align = struct.unpack_from("<I", data, optional + 36)[0]
    old_headers = struct.unpack_from("<I", data, optional + 60)[0]
    directories = struct.unpack_from("<I", data, optional + 92)[0]
    for entry in (IMAGE_DIRECTORY_ENTRY_SECURITY, IMAGE_DIRECTORY_ENTRY_DEBUG):
        if entry < directories and struct.unpack_from("<II", data, optional + 96 + 8 * entry)[1]:
            fail(path + " holds data with file offsets other than its sections'")
    end = optional + optional_size + 40 * sections
    headers = data[pe:end]
    new_end = DOS_HEADER_SIZE + len(headers)
    new_headers = (new_end + file_align - 1) // file_align * file_align
    if new_headers > old_headers:
        fail(path + ": the headers do not fit where they were")
    shift = old_headers - new_headers

    out = bytearray(new_headers)
    out[0:2] = b"MZ"
    out[2:2 + len(DOS_FIELDS)] = DOS_FIELDS
    out[DOS_PROGRAM_OFFSET:DOS_PROGRAM_OFFSET + len(DOS_PROGRAM)] = DOS_PROGRAM
    struct.pack_into("<I", out, 0x3C, DOS_HEADER_SIZE)
    out[DOS_HEADER_SIZE:new_end] = headers
    moved_optional = DOS_HEADER_SIZE + 24
    struct.pack_into("<I", out, moved_optional + 60, new_headers)
    table = moved_optional + optional_size
    for i in range(sections):
        raw_size, raw_at = struct.unpack_from("<II", out, table + 40 * i + 16)
        if raw_size and raw_at:
            if raw_at < old_headers:
                fail(path + ": a section lies among the headers")
            struct.pack_into("<I", out, table + 40 * i + 20, raw_at - shift)
    out += data[old_headers:]
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
