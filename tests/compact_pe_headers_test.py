#!/usr/bin/env python3
"""Checks cmake/compact_pe_headers.py on the stub as lld linked it.

    compact_pe_headers_test.py SCRIPT LINKED.exe SHIPPED.exe

The shipped stub must be exactly what the script makes of the linked one;
in it the PE headers follow the DOS header at byte 64, byte for byte as
lld wrote them but for the size of the headers and where each section
starts, and every section holds the same bytes as before; the headers and
their padding take 512 bytes. A second run changes nothing, and files
that the script cannot move safely are refused.
"""
import os
import struct
import subprocess
import sys
import tempfile


def pe_parts(data):
    """(offset of the PE headers, their bytes, the size of the headers,
    [(raw size, raw offset)] of each section)."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    raw = [struct.unpack_from("<II", data, table + 40 * i + 16) for i in range(sections)]
    size_of_headers = struct.unpack_from("<I", data, pe + 24 + 60)[0]
    return pe, bytes(data[pe:table + 40 * sections]), size_of_headers, raw


def without_offsets(headers):
    """The PE headers with the size of the headers and the sections' raw
    offsets zeroed: what the move must leave as it was."""
    h = bytearray(headers)
    optional_size = struct.unpack_from("<H", h, 20)[0]
    sections = struct.unpack_from("<H", h, 6)[0]
    struct.pack_into("<I", h, 24 + 60, 0)
    for i in range(sections):
        struct.pack_into("<I", h, 24 + optional_size + 40 * i + 20, 0)
    return bytes(h)


def run(script, path):
    return subprocess.run([sys.executable, script, path], capture_output=True, text=True)


def main():
    script, linked_path, shipped_path = sys.argv[1:4]
    linked = open(linked_path, "rb").read()
    shipped = open(shipped_path, "rb").read()
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "stub.exe")
        open(copy, "wb").write(linked)
        check(run(script, copy).returncode == 0, "the script fails on the linked stub")
        check(open(copy, "rb").read() == shipped, "the shipped stub is not the script's output")
        check(run(script, copy).returncode == 0, "a second run fails")
        check(open(copy, "rb").read() == shipped, "a second run changes the file")

        # A debug directory holds a file offset that the move would not
        # follow; so does a certificate. Text is no PE file.
        pe = struct.unpack_from("<I", linked, 0x3C)[0]
        for entry, what in ((6, "debug data"), (4, "a certificate")):
            bad = bytearray(linked)
            struct.pack_into("<II", bad, pe + 24 + 96 + 8 * entry, 0x1000, 28)
            open(copy, "wb").write(bad)
            check(run(script, copy).returncode != 0, "a file with %s is not refused" % what)
            check(open(copy, "rb").read() == bad, "a refused file with %s is changed" % what)
        open(copy, "wb").write(b"not a program")
        check(run(script, copy).returncode != 0, "a file that is no PE file is not refused")

    pe_old, headers_old, size_old, raw_old = pe_parts(linked)
    pe_new, headers_new, size_new, raw_new = pe_parts(shipped)
    check(shipped[:2] == b"MZ", "no MZ")
    check(pe_new == 64, "the PE headers are at byte %d, not 64" % pe_new)
    check(shipped[32:37] == bytes([0xB8, 0x01, 0x4C, 0xCD, 0x21]), "no DOS program at byte 32")
    check(size_new == 512, "the headers take %d bytes, not 512" % size_new)
    check(size_old - size_new == len(linked) - len(shipped), "the file shrank by another amount")
    check(without_offsets(headers_old) == without_offsets(headers_new),
          "the PE headers changed beyond their offsets")
    check(shipped[pe_new + len(headers_new):size_new] == bytes(size_new - pe_new - len(headers_new)),
          "the headers' padding is not zero")
    for i, ((size_a, at_a), (size_b, at_b)) in enumerate(zip(raw_old, raw_new)):
        check(size_a == size_b, "section %d changed its size" % i)
        if size_a:
            check(at_a - at_b == size_old - size_new, "section %d moved by another amount" % i)
            check(linked[at_a:at_a + size_a] == shipped[at_b:at_b + size_b],
                  "section %d holds other bytes" % i)
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
