#!/usr/bin/env python3
"""Prints the time stamp of a PE executable's file header (seconds since 1970).

    pe_timestamp.py FILE.exe
"""
import struct
import sys

PE_OFFSET_FIELD = 0x3C  # where the DOS header keeps the PE header's offset
TIMESTAMP_IN_PE_HEADER = 8  # "PE\0\0", Machine (2), NumberOfSections (2), TimeDateStamp


def pe_timestamp(image):
    if image[:2] != b'MZ':
        raise ValueError('not an MZ executable')
    (pe,) = struct.unpack_from('<I', image, PE_OFFSET_FIELD)
    if image[pe:pe + 4] != b'PE\0\0':
        raise ValueError('no PE header')
    (stamp,) = struct.unpack_from('<I', image, pe + TIMESTAMP_IN_PE_HEADER)
    return stamp


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], 'rb') as exe:
        print(pe_timestamp(exe.read()))
