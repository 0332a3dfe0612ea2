#!/usr/bin/env python3
"""The manifest check refuses what Windows would refuse or what changes how
Windows starts the stub.

    check_manifest_test.py STUB.exe MANIFEST

STUB.exe is the built stub, MANIFEST the manifest's source: each case
changes one thing of either and expects the check to name it.
"""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_manifest  # noqa: E402

STUB = None
MANIFEST = None

VISTA = "{e2011457-1546-43c5-a5fe-008deee3d3f0}"
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def replaced(old, new, count=1):
    """The manifest's source with `old` replaced by `new` `count` times."""
    assert MANIFEST.count(old.encode()) >= 1, old
    return MANIFEST.replace(old.encode(), new.encode(), count)


def stub_with_type(type_id):
    """The stub with the manifest's resource type changed to `type_id`."""
    exe = bytearray(STUB)
    base = manifest_type_entry(exe)
    struct.pack_into("<I", exe, base, type_id)
    return bytes(exe)


def manifest_type_entry(exe):
    """The file offset of the RT_MANIFEST entry of the resources' root."""
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", exe, pe + 6)
    optional = pe + 24
    rsrc_rva = struct.unpack_from("<I", exe, optional + 96 + 16)[0]
    table = optional + optional_size
    for i in range(sections):
        vsize, va, raw_size, raw = struct.unpack_from("<IIII", exe, table + 40 * i + 8)
        if va == rsrc_rva:
            named, ids = struct.unpack_from("<HH", exe, raw + 12)
            for j in range(named + ids):
                at = raw + 16 + 8 * j
                if struct.unpack_from("<I", exe, at)[0] == check_manifest.RT_MANIFEST:
                    return at
    raise AssertionError("the stub has no RT_MANIFEST entry")


class CheckManifestTest(unittest.TestCase):
    def test_the_built_stub_and_its_source_pass(self):
        self.assertEqual(check_manifest.check_stub(STUB), [])
        self.assertEqual(check_manifest.check_xml(MANIFEST), [])
        # What was checked in the stub is the source, byte for byte.
        self.assertEqual(check_manifest.resource_manifests(STUB), [(1, [MANIFEST])])

    def test_a_stub_without_a_manifest_fails(self):
        self.assertEqual(check_manifest.check_stub(stub_with_type(25)),
                         ["0 manifest resources, not one"])
        self.assertTrue(check_manifest.check_stub(b"MZ" + b"\0" * 200))

    def test_each_fault_of_the_xml_is_named(self):
        cases = [
            ("not well formed", replaced("</trustInfo>", "</trustinfo>"), "not well-formed"),
            ("a second trustInfo",
             replaced("</assembly>", '<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">'
                      "<security><requestedPrivileges><requestedExecutionLevel "
                      'level="asInvoker"/></requestedPrivileges></security></trustInfo>'
                      "</assembly>"),
             "<trustInfo> 2 times"),
            ("no execution level", replaced('<requestedExecutionLevel level="asInvoker"/>', ""),
             "<requestedExecutionLevel> 0 times"),
            ("a level that does not exist", replaced('"asInvoker"', '"asAdmin"'),
             "the level 'asAdmin' is none of"),
            ("a valid level that elevates", replaced('"asInvoker"', '"requireAdministrator"'),
             "not asInvoker"),
            ("uiAccess", replaced('level="asInvoker"', 'level="asInvoker" uiAccess="true"'),
             "uiAccess is 'true'"),
            ("Windows 10 missing", replaced('<supportedOS Id="%s"/>' % WINDOWS_10, ""),
             "Windows 10 and 11 (%s) named 0 times" % WINDOWS_10),
            ("Vista twice", replaced('<supportedOS Id="%s"/>' % WINDOWS_10,
                                     '<supportedOS Id="%s"/>' % VISTA),
             "Windows Vista (%s) named 2 times" % VISTA),
            ("a wrong namespace", replaced("urn:schemas-microsoft-com:compatibility.v1",
                                           "urn:schemas-microsoft-com:asm.v3"),
             "<compatibility> in namespace"),
            ("DPI awareness",
             replaced("</assembly>", '<application xmlns="urn:schemas-microsoft-com:asm.v3">'
                      "<windowsSettings><dpiAware>true</dpiAware></windowsSettings>"
                      "</application></assembly>"),
             "does not belong"),
            ("a dependency on Common Controls 6",
             replaced("</assembly>", "<dependency/></assembly>"), "does not belong"),
            ("another manifest version", replaced('manifestVersion="1.0"', 'manifestVersion="2.0"'),
             "manifestVersion is '2.0'"),
            ("not UTF-8", replaced("asInvoker", "as\xc4nvoker").decode().encode("latin-1"),
             "not well-formed"),
        ]
        for what, text, named in cases:
            with self.subTest(what):
                problems = check_manifest.check_xml(text)
                self.assertTrue(any(named in p for p in problems), problems)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        STUB = f.read()
    with open(sys.argv[2], "rb") as f:
        MANIFEST = f.read()
    unittest.main(argv=sys.argv[:1], verbosity=2)
