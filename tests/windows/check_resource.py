#!/usr/bin/env python3
"""Checks the resources of a Windows executable without running it: exactly
one, resource 1 of type RCDATA (10), language 1033, whose bytes are
resources/usage.txt byte for byte.

    check_resource.py <program.exe>...

Reads the PE file itself: the resource directory is a three-level tree
(type, name, language) whose leaves give the address and size of the data.
"""

import struct
import sys
from pathlib import Path

USAGE = (Path(__file__).resolve().parents[2] / "resources" / "usage.txt").read_bytes()
RT_RCDATA = 10
LANGUAGE_EN_US = 1033
RESOURCE_DIRECTORY = 2          # index among the optional header's data directories
SUBDIRECTORY = 0x80000000       # high bit of an entry's offset: a further level
NAMED = 0x80000000              # high bit of an entry's id: a name, not a number


class PeImage:
    def __init__(self, data: bytes):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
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


def check(program: str) -> bool:
    found = list(PeImage(Path(program).read_bytes()).resources())
    if found == [(RT_RCDATA, 1, LANGUAGE_EN_US, USAGE)]:
        print(f"{program}: usage text is RCDATA 1, language 1033, {len(USAGE)} bytes")
        return True
    print(f"{program}: resources (type, name, language, size) are "
          f"{[(k, n, lang, len(body)) for k, n, lang, body in found]}; expected "
          f"only the usage text ({len(USAGE)} bytes) as RCDATA 1, language 1033")
    return False


if __name__ == "__main__":
    sys.exit(0 if all([check(program) for program in sys.argv[1:]]) else 1)
