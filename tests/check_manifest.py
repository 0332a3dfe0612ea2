#!/usr/bin/env python3
"""Checks the manifest of the installer stub, as Windows would read it.

    check_manifest.py STUB.exe

Windows reads a program's manifest (resource type 24, RT_MANIFEST, id 1)
before the program starts, and refuses to start a program whose manifest is
malformed; Wine ignores such a manifest without a word, so no run under Wine
would show the fault. This takes the manifest out of the stub's resource
section and requires:

- exactly one manifest resource, id 1, in one language;
- well-formed XML in UTF-8;
- exactly these elements, each once and in its place: assembly
  (manifestVersion 1.0), trustInfo, security, requestedPrivileges,
  requestedExecutionLevel, compatibility, application, and one supportedOS
  for each of Windows Vista, 7, 8, 8.1 and 10/11;
- the execution level asInvoker (a valid level, and the one that keeps
  Windows from elevating or virtualising the stub by its own guess), and a
  uiAccess, if given, of false.

Prints what is wrong and exits with 1, or exits with 0.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
# Microsoft's identifiers of the Windows versions a program is made for.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
VALID_LEVELS = ("asInvoker", "highestAvailable", "requireAdministrator")
# Each element: its namespace, its parent, and how often it comes.
ELEMENTS = {
    "assembly": (ASM_V1, None, 1),
    "trustInfo": (ASM_V3, "assembly", 1),
    "security": (ASM_V3, "trustInfo", 1),
    "requestedPrivileges": (ASM_V3, "security", 1),
    "requestedExecutionLevel": (ASM_V3, "requestedPrivileges", 1),
    "compatibility": (COMPAT, "assembly", 1),
    "application": (COMPAT, "compatibility", 1),
    "supportedOS": (COMPAT, "application", len(SUPPORTED_OS)),
}


class Malformed(Exception):
    """The file is not a PE file whose resources can be read."""


def resource_manifests(exe):
    """[(id, [data bytes of each language])] of the RT_MANIFEST resources of
    the PE file `exe` (bytes)."""
    try:
        pe = struct.unpack_from("<I", exe, 0x3C)[0]
        if exe[pe:pe + 4] != b"PE\0\0":
            raise Malformed("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", exe, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", exe, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        rsrc_rva, rsrc_size = struct.unpack_from("<II", exe, directories + 2 * 8)
        if rsrc_size == 0:
            return []
        table = optional + optional_size

        def offset_of(rva):
            for i in range(sections):
                vsize, va, raw_size, raw = struct.unpack_from("<IIII", exe, table + 40 * i + 8)
                if va <= rva < va + max(vsize, raw_size):
                    return raw + rva - va
            raise Malformed("RVA 0x%x lies in no section" % rva)

        base = offset_of(rsrc_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", exe, base + directory + 12)
            first = base + directory + 16
            return [struct.unpack_from("<II", exe, first + 8 * i) for i in range(named + ids)]

        found = []
        for type_id, type_to in entries(0):
            if type_id != RT_MANIFEST or not type_to & 0x80000000:
                continue
            for name_id, name_to in entries(type_to & 0x7FFFFFFF):
                datas = []
                languages = entries(name_to & 0x7FFFFFFF) if name_to & 0x80000000 else []
                for _, data_to in languages:
                    rva, size = struct.unpack_from("<II", exe, base + data_to)
                    at = offset_of(rva)
                    datas.append(exe[at:at + size])
                found.append((name_id, datas))
        return found
    except struct.error as e:
        raise Malformed(str(e))


def check_xml(text):
    """The problems of the manifest `text` (bytes), as a list of lines."""
    try:
        root = ElementTree.fromstring(text.decode("utf-8"))
    except (UnicodeDecodeError, ElementTree.ParseError) as e:
        return ["not well-formed XML: %s" % e]
    problems = []
    seen = {}

    def walk(element, parent):
        namespace, _, tag = element.tag[1:].partition("}") if element.tag.startswith("{") \
            else ("", "", element.tag)
        if tag not in ELEMENTS:
            problems.append("an element that does not belong: <%s>" % element.tag)
        else:
            want_namespace, want_parent, _ = ELEMENTS[tag]
            if namespace != want_namespace:
                problems.append("<%s> in namespace '%s', not '%s'" % (tag, namespace,
                                                                     want_namespace))
            if parent != want_parent:
                problems.append("<%s> inside <%s>, not <%s>" % (tag, parent, want_parent))
            seen.setdefault(tag, []).append(element)
        for child in element:
            walk(child, tag)

    walk(root, None)
    for tag, (_, _, count) in ELEMENTS.items():
        n = len(seen.get(tag, []))
        if n != count:
            problems.append("<%s> %d times, not %d" % (tag, n, count))
    for element in seen.get("assembly", [])[:1]:
        if element.get("manifestVersion") != "1.0":
            problems.append("manifestVersion is %r, not '1.0'" % element.get("manifestVersion"))
    for element in seen.get("requestedExecutionLevel", [])[:1]:
        level = element.get("level")
        if level not in VALID_LEVELS:
            problems.append("the level %r is none of %s" % (level, ", ".join(VALID_LEVELS)))
        elif level != "asInvoker":
            problems.append("the level is %s, not asInvoker: Windows would elevate the stub "
                            "before it starts" % level)
        if element.get("uiAccess", "false") != "false":
            problems.append("uiAccess is %r, not 'false'" % element.get("uiAccess"))
    ids = [element.get("Id") for element in seen.get("supportedOS", [])]
    for os_id, name in SUPPORTED_OS.items():
        if ids.count(os_id) != 1:
            problems.append("%s (%s) named %d times, not once" % (name, os_id, ids.count(os_id)))
    for os_id in ids:
        if os_id not in SUPPORTED_OS:
            problems.append("a supportedOS that names no known Windows: %r" % os_id)
    return problems


def check_stub(exe):
    """The problems of the manifest of the PE file `exe` (bytes)."""
    try:
        manifests = resource_manifests(exe)
    except Malformed as e:
        return ["the resources cannot be read: %s" % e]
    if len(manifests) != 1:
        return ["%d manifest resources, not one" % len(manifests)]
    name_id, datas = manifests[0]
    if name_id != 1:
        return ["the manifest is resource %d, not 1" % name_id]
    if len(datas) != 1:
        return ["the manifest in %d languages, not one" % len(datas)]
    return check_xml(datas[0])


def main():
    with open(sys.argv[1], "rb") as f:
        problems = check_stub(f.read())
    for problem in problems:
        print("%s: manifest: %s" % (sys.argv[1], problem))
    if problems:
        return 1
    print("%s: the manifest is well formed: asInvoker, Windows Vista to 11" % sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
