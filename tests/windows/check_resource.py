#!/usr/bin/env python3
"""Checks the resources of a Windows executable or of vardhash.dll without
running it. The program must carry exactly three, each number 1 in language
1033:

  RCDATA (10)     the usage text, resources/usage.txt byte for byte;
  VERSION (16)    the file properties: the version the usage text names, in
                  the fixed file information and the string table, with the
                  product name, file name and copyright;
  MANIFEST (24)   the one application manifest: asInvoker, the supported
                  Windows versions, no UTF-8 code page, in a form that
                  Windows XP loads.

A DLL (the PE header says which) must carry exactly one: VERSION 1 in
language 1033, the library's own (a DLL's file type, vardhash.dll as its
file name, the library's description), with the same version.

    check_resource.py <program.exe | vardhash.dll>...

Reads the PE file itself: the resource directory is a three-level tree
(type, name, language) whose leaves give the address and size of the data.
"""

import dataclasses
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

USAGE = (Path(__file__).resolve().parents[2] / "resources" / "usage.txt").read_bytes()
# The version is written once, in the usage text's third line.
VERSION = re.search(rb"v(\d+\.\d+\.\d+\.\d+), published", USAGE).group(1).decode()

RT_RCDATA, RT_VERSION, RT_MANIFEST = 10, 16, 24
LANGUAGE_EN_US = 1033
RESOURCE_DIRECTORY = 2          # index among the optional header's data directories
SUBDIRECTORY = 0x80000000       # high bit of an entry's offset: a further level
NAMED = 0x80000000              # high bit of an entry's id: a name, not a number

FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD
VOS_NT_WINDOWS32 = 0x40004
VFT_APP, VFT_DLL = 1, 2
IMAGE_FILE_DLL = 0x2000         # in the COFF header's characteristics
STRING_TABLE = "040904B0"       # US English, strings in Unicode (code page 1200)
TRANSLATION = (0x0409, 1200)
COMMON_STRINGS = {
    "ProductName": "Vardhash",
    "FileVersion": VERSION,
    "ProductVersion": VERSION,
    "LegalCopyright": "Copyright (c) 2026 the Vardhash developers",
}

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
# Windows XP before SP3 fails to start a program whose trust section is in
# the asm.v3 namespace; asm.v2 is read the same way by later versions.
ASM_V2 = "urn:schemas-microsoft-com:asm.v2"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


class PeImage:
    def __init__(self, data: bytes):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size, characteristics = struct.unpack_from("<H12xHH", data, pe + 6)
        self.is_dll = bool(characteristics & IMAGE_FILE_DLL)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva, self.resource_size = struct.unpack_from(
            "<II", data, directories + 8 * RESOURCE_DIRECTORY)
        table = optional + optional_size
        self.sections = [struct.unpack_from("<8xIIII", data, table + 40 * i)
                         for i in range(sections)]

    def offset(self, rva: int) -> int:
        """File offset of a relative virtual address."""
        for virtual_size, address, raw_size, raw_offset in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_offset + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    def entries(self, directory: int):
        """(id, offset) of each entry of the resource directory at offset."""
        base = self.offset(self.resource_rva)
        named, numbered = struct.unpack_from("<12xHH", self.data, base + directory)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", self.data,
                                               base + directory + 16 + 8 * i)
            yield (None if ident & NAMED else ident), target

    def resources(self):
        """(type, name, language, bytes) of every resource."""
        if self.resource_size == 0:
            return
        base = self.offset(self.resource_rva)
        for kind, names in self.entries(0):
            for name, languages in self.entries(names & ~SUBDIRECTORY):
                for language, leaf in self.entries(languages & ~SUBDIRECTORY):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(rva)
                    yield kind, name, language, self.data[start:start + size]


def align4(offset: int) -> int:
    return (offset + 3) & ~3


def version_node(data: bytes, offset: int = 0):
    """One node of a VS_VERSIONINFO tree at offset: (key, value, children).
    Each node is its length, its value's length (in characters for text),
    its type (1 text, 0 binary) and its key in UTF-16 with a NUL, then the
    value and the child nodes, each starting on a 4-byte boundary. A text
    value is returned as a str, a binary one as bytes."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    if kind == 1:
        raw = data[value_start:value_start + 2 * value_length]
        value = raw.decode("utf-16-le").split("\0", 1)[0]
        value_end = value_start + 2 * value_length
    else:
        value = data[value_start:value_start + value_length]
        value_end = value_start + value_length
    children = []
    child = align4(value_end)
    while child < end:
        children.append(version_node(data, child))
        child = align4(child + struct.unpack_from("<H", data, child)[0])
    return key, value, children


def version_faults(body: bytes, file_type: int, expected_strings: dict) -> list:
    """What is wrong with a VS_VERSIONINFO resource of a file of file_type
    (VFT_APP, VFT_DLL) whose strings must include expected_strings; empty
    when nothing."""
    key, fixed, blocks = version_node(body)
    if key != "VS_VERSION_INFO" or len(fixed) != 52:
        return [f"not a version resource (key {key!r}, {len(fixed)} bytes of fixed information)"]
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os, kind,
     _, _, _) = struct.unpack("<13I", fixed)
    faults = []
    parts = [int(part) for part in VERSION.split(".")]
    packed = (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])

    def text(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    if signature != FIXED_FILE_INFO_SIGNATURE:
        faults.append(f"fixed file information signature {signature:#x}")
    if (file_ms, file_ls) != packed:
        faults.append(f"fixed file version {text(file_ms, file_ls)}, expected {VERSION}")
    if (product_ms, product_ls) != packed:
        faults.append(f"fixed product version {text(product_ms, product_ls)}, expected {VERSION}")
    if flags != 0:
        faults.append(f"file flags {flags:#x} (debug, pre-release, patched...), expected none")
    if (os, kind) != (VOS_NT_WINDOWS32, file_type):
        faults.append(f"file OS {os:#x} and type {kind}, expected a Win32 "
                      f"{'DLL' if file_type == VFT_DLL else 'application'}")

    blocks = {name: children for name, _, children in blocks}
    tables = {name: {k: v for k, v, _ in strings}
              for name, _, strings in blocks.get("StringFileInfo", [])}
    if list(tables) != [STRING_TABLE]:
        faults.append(f"string tables {list(tables)}, expected only {STRING_TABLE}")
    strings = tables.get(STRING_TABLE, {})
    for name, expected in expected_strings.items():
        if strings.get(name) != expected:
            faults.append(f"{name} is {strings.get(name)!r}, expected {expected!r}")
    if not strings.get("FileDescription"):
        faults.append("no FileDescription")
    translations = {k: v for k, v, _ in blocks.get("VarFileInfo", [])}.get("Translation", b"")
    if translations != struct.pack("<HH", *TRANSLATION):
        faults.append(f"VarFileInfo Translation is {translations.hex()}, expected "
                      f"language {TRANSLATION[0]:#06x}, code page {TRANSLATION[1]}")
    return faults


def elements(root, name: str) -> list:
    """Every element of the tree named name in any namespace, whatever the
    case of its letters."""
    return [element for element in root.iter()
            if element.tag.rsplit("}", 1)[-1].lower() == name.lower()]


def manifest_faults(body: bytes) -> list:
    """What is wrong with the application manifest; empty when nothing."""
    try:
        root = ElementTree.fromstring(body)
    except ElementTree.ParseError as error:
        return [f"manifest is not well-formed XML: {error}"]
    faults = []
    if root.tag != f"{{{ASM_V1}}}assembly" or root.get("manifestVersion") != "1.0":
        faults.append(f"root element {root.tag} (manifestVersion "
                      f"{root.get('manifestVersion')}), expected an asm.v1 assembly 1.0")
    identity = root.find(f"{{{ASM_V1}}}assemblyIdentity")
    if identity is None or identity.get("type") != "win32" or not identity.get("name") \
            or identity.get("version") != VERSION:
        faults.append("no assemblyIdentity of type win32 with a name and version "
                      f"{VERSION} (Windows XP requires one)")

    levels = [(element.get("level"), element.get("uiAccess", "false"))
              for element in elements(root, "requestedExecutionLevel")]
    if levels != [("asInvoker", "false")]:
        faults.append(f"requested execution levels (level, uiAccess) {levels}, "
                      "expected only asInvoker without uiAccess")
    trust = [element.tag for element in elements(root, "trustInfo")]
    if trust != [f"{{{ASM_V2}}}trustInfo"]:
        faults.append(f"trust sections {trust}, expected one in the asm.v2 namespace")

    found = [element.get("Id") for element in root.iter(f"{{{COMPATIBILITY}}}supportedOS")]
    if sorted(found) != sorted(SUPPORTED_OS):
        missing = [SUPPORTED_OS[i] for i in SUPPORTED_OS if i not in found]
        faults.append(f"supportedOS entries {found}; missing: {missing or 'none'}")

    # Any setting of the process code page (activeCodePage, whatever its
    # namespace or value) would change the bytes a password arrives in.
    code_pages = [element.tag for element in elements(root, "activeCodePage")]
    if code_pages:
        faults.append(f"the manifest sets the process code page ({code_pages})")
    return faults


RESOURCE_TYPES = {RT_RCDATA: "RCDATA", RT_VERSION: "VERSION", RT_MANIFEST: "MANIFEST"}


@dataclasses.dataclass
class Kind:
    """What a kind of file must carry: its resources (type, name,
    language), its file type and its own version strings."""
    name: str
    resources: list
    file_type: int
    strings: dict


PROGRAM = Kind("program", [(kind, 1, LANGUAGE_EN_US) for kind in (RT_RCDATA, RT_VERSION, RT_MANIFEST)],
               VFT_APP, dict(COMMON_STRINGS, OriginalFilename="vardhash.exe"))
LIBRARY = Kind("DLL", [(RT_VERSION, 1, LANGUAGE_EN_US)], VFT_DLL,
               dict(COMMON_STRINGS, OriginalFilename="vardhash.dll",
                    FileDescription="Vardhash library: memory-hard password hash "
                                    "(iterated scrypt)"))


def describe(kind, name, language) -> str:
    """A resource as people name it: "MANIFEST 1 in language 1033"."""
    kind_text = RESOURCE_TYPES.get(kind, f"type {kind}" if kind is not None else "a named type")
    name_text = name if name is not None else "(a name, not a number)"
    return f"{kind_text} {name_text} in language {language}"


def first_difference(actual: bytes, expected: bytes) -> int:
    """The offset of the first byte where two texts part."""
    return next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
                min(len(actual), len(expected)))


def usage_faults(body: bytes) -> list:
    if body == USAGE:
        return []
    return [f"the usage text differs from resources/usage.txt from byte "
            f"{first_difference(body, USAGE)} on ({len(body)} bytes, expected {len(USAGE)})"]


def resource_faults(found: list, expected: Kind = PROGRAM) -> list:
    """What is wrong with the file's resources; empty when nothing. A
    resource missing or one too many is named, and those that are there
    are still checked."""
    bodies = {(kind, name, language): body for kind, name, language, body in found}
    faults = [f"no {describe(*wanted)}" for wanted in expected.resources
              if wanted not in bodies]
    faults += [f"a resource too many: {describe(kind, name, language)} ({len(body)} bytes)"
               for kind, name, language, body in found
               if (kind, name, language) not in expected.resources]
    checks = {RT_RCDATA: usage_faults,
              RT_VERSION: lambda body: version_faults(body, expected.file_type, expected.strings),
              RT_MANIFEST: manifest_faults}
    for kind, name, language in expected.resources:
        if (kind, name, language) in bodies:
            faults += checks[kind](bodies[(kind, name, language)])
    return faults


def check(program: str) -> bool:
    image = PeImage(Path(program).read_bytes())
    expected = LIBRARY if image.is_dll else PROGRAM
    faults = resource_faults(list(image.resources()), expected)
    for fault in faults:
        print(f"{program}: {fault}")
    if faults:
        return False
    if image.is_dll:
        print(f"{program}: the library's version {VERSION} as VERSION 1, language 1033, "
              "and no other resource")
    else:
        print(f"{program}: usage text ({len(USAGE)} bytes), version {VERSION} and "
              f"an asInvoker manifest, as RCDATA, VERSION and MANIFEST 1, language 1033")
    return True


if __name__ == "__main__":
    sys.exit(0 if all([check(program) for program in sys.argv[1:]]) else 1)
