#!/usr/bin/env python3
"""Reads the version record and the icon that a Windows executable carries, as Explorer's
properties and the shell do, and checks them against what the build says.
Usage: versionrecord.py <program.exe> <version a.b.c.d> <product name>"""
import sys

import pefile


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


program, version, product = sys.argv[1:4]
pe = pefile.PE(program)
if not hasattr(pe, "VS_FIXEDFILEINFO"):
    fail("no version record")
fixed = pe.VS_FIXEDFILEINFO[0]


def dotted(most, least):
    return f"{most >> 16}.{most & 0xffff}.{least >> 16}.{least & 0xffff}"


file_version = dotted(fixed.FileVersionMS, fixed.FileVersionLS)
product_version = dotted(fixed.ProductVersionMS, fixed.ProductVersionLS)
strings = {}
for info in getattr(pe, "FileInfo", []):
    for entry in info:
        for table in getattr(entry, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
print(f"file version {file_version}, product version {product_version}, strings {strings}")
if file_version != version or product_version != version:
    fail(f"the version record says {file_version} / {product_version}, not {version}")
if strings.get("FileVersion") != version or strings.get("ProductVersion") != version:
    fail(f"the version strings are not {version}")
if strings.get("ProductName") != product:
    fail(f"the product name is not {product}")

# The icon group: an entry of 64 x 64 in true colour, beside the other sizes.
GROUP_ICON = pefile.RESOURCE_TYPE["RT_GROUP_ICON"]
entries = []
for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    if kind.id != GROUP_ICON:
        continue
    for name in kind.directory.entries:
        for language in name.directory.entries:
            data = pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
            count = int.from_bytes(data[4:6], "little")
            for i in range(count):
                entry = data[6 + 14 * i: 6 + 14 * (i + 1)]
                width = entry[0] or 256
                height = entry[1] or 256
                bits = int.from_bytes(entry[6:8], "little")
                entries.append((width, height, bits))
print(f"icon sizes: {sorted(entries)}")
if not any(w == 64 and h == 64 and bits >= 24 for w, h, bits in entries):
    fail("no 64 x 64 true-colour icon")
print("PASS")
