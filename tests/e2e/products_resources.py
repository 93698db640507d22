#!/usr/bin/python3
"""Each program's icon, version information and application manifest, and
the installer stub's import tables (its linker script moves them into the
code section: Windows must still find every import through the headers).
Debian's python3 carries python3-pefile (scripts/setup-deps.sh).
Usage: products_resources.py PACKSETUP PACKUNSETUP PITCHWRIGHT PACKBUILD_EXE"""
import sys
import xml.etree.ElementTree as ET

import pefile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS_VISTA_TO_11 = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
# program, file, icon group, execution level
PROGRAMS = [("packsetup", sys.argv[1], 800, "asInvoker"),
            ("packunsetup", sys.argv[2], 1, "asInvoker"),
            ("pitchwright", sys.argv[3], 1, "asInvoker"),
            ("packbuild", sys.argv[4], 1, "asInvoker")]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def resources(pe):
    found = {}
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in directory.entries if directory else []:
        for entry in kind.directory.entries:
            language = entry.directory.entries[0]
            data = pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
            found[(kind.id, entry.id)] = data
    return found


def check_icon(name, found, group):
    data = found.get((RT_GROUP_ICON, group))
    if not check(data is not None, "%s: no icon group %d" % (name, group)):
        return
    count = int.from_bytes(data[4:6], "little")
    sizes = []
    for i in range(count):
        entry = data[6 + 14 * i:20 + 14 * i]
        width, image_id = entry[0] or 256, int.from_bytes(entry[12:14], "little")
        image = found.get((RT_ICON, image_id))
        check(image is not None and len(image) == int.from_bytes(entry[8:12], "little"),
              "%s: icon image %d missing or of the wrong size" % (name, image_id))
        sizes.append(width)
    check(32 in sizes and 16 in sizes, "%s: icon sizes %s, want 32 and 16" % (name, sizes))


def check_version(name, pe):
    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0] if getattr(pe, "FileInfo", None) else []:
        for table in getattr(info, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    check(strings.get("ProductName") == name, "%s: ProductName %r" % (name, strings.get("ProductName")))
    check(strings.get("OriginalFilename") == name + ".exe", "%s: OriginalFilename %r"
          % (name, strings.get("OriginalFilename")))
    check(bool(strings.get("FileDescription")), "%s: no FileDescription" % name)
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    check(fixed is not None and fixed.FileVersionMS != 0, "%s: no file version number" % name)
    check(bool(strings.get("FileVersion")) and fixed is not None and
          strings["FileVersion"].split(".")[:2] == [str(fixed.FileVersionMS >> 16), str(fixed.FileVersionMS & 0xFFFF)],
          "%s: FileVersion %r does not match the fixed version" % (name, strings.get("FileVersion")))


def check_manifest(name, found, level):
    data = found.get((RT_MANIFEST, 1))
    if not check(data is not None, "%s: no manifest (resource 24, 1)" % name):
        return
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        check(False, "%s: manifest is not XML: %s" % (name, error))
        return
    levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    check(levels == [level], "%s: execution level %s, want %s" % (name, levels, level))
    systems = {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}
    check(systems == WINDOWS_VISTA_TO_11, "%s: supportedOS %s" % (name, sorted(systems)))


def check_imports(name, pe):
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY
    imports = directory[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]]
    iat = directory[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IAT"]]
    entries = getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])
    check(len(entries) >= 5, "%s: %d imported libraries found through the headers" % (name, len(entries)))
    for library in entries:
        check(len(library.imports) > 0, "%s: %s imports nothing" % (name, library.dll))
        thunk = library.struct.FirstThunk
        check(iat.VirtualAddress <= thunk < iat.VirtualAddress + iat.Size,
              "%s: the address table of %s lies outside the IAT directory" % (name, library.dll))
    check(pe.get_section_by_rva(imports.VirtualAddress) is not None,
          "%s: the import directory lies in no section" % name)


for name, path, group, level in PROGRAMS:
    pe = pefile.PE(path)
    found = resources(pe)
    check_icon(name, found, group)
    check_version(name, pe)
    check_manifest(name, found, level)
    if name == "packsetup":
        check_imports(name, pe)

for failure in failures:
    print("FAIL:", failure)
print("products_resources: %s" % ("failed" if failures else "icons, versions, manifests and imports as expected"))
sys.exit(1 if failures else 0)
