#!/usr/bin/env python3
"""Writes the zip of a staged directory the same way on every machine.

    write_zip.py STAGING_PARENT TOP_DIRECTORY ZIP

Every file below STAGING_PARENT/TOP_DIRECTORY goes into ZIP under
TOP_DIRECTORY/, sorted by name, deflated, with its Unix permissions, dated
SOURCE_DATE_EPOCH (as UTC), and with no extra fields: no owner, no time
zone, nothing of the builder's machine.
"""
import os
import sys
import time
import zipfile


def main():
    parent, top, out = sys.argv[1:4]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    # The zip format counts years from 1980.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    names = []
    for directory, _, files in os.walk(os.path.join(parent, top)):
        for name in files:
            names.append(os.path.relpath(os.path.join(directory, name), parent))
    with zipfile.ZipFile(out, "w") as archive:
        for name in sorted(names):
            path = os.path.join(parent, name)
            entry = zipfile.ZipInfo(name.replace(os.sep, "/"), date_time)
            entry.create_system = 3  # Unix, so that the permissions count
            entry.external_attr = (os.stat(path).st_mode & 0xFFFF) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(entry, f.read())


if __name__ == "__main__":
    main()
