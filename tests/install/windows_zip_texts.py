#!/usr/bin/env python3
"""Checks the text files of a Windows zip, the program's or the library's
-dev one (which holds vardhash.dll): every entry that is not a program or a
library is text whose lines all end in CR LF (Notepad and the console's
`type` show a bare LF as no line end at all), and an entry made from a file
of the source holds exactly that file with CR LF line ends.

    windows_zip_texts.py ZIP SOURCE_ROOT

Prints one line for each fault and exits 1 when there is any.
"""
import sys
import zipfile
from pathlib import Path

# Entries that are not text, by their ending.
BINARY_SUFFIXES = ('.exe', '.dll', '.lib', '.a')

# The entries that are files of the source, with CR LF line ends: in the
# program's zip, and in the library's (vardhash.h is made by the build).
FROM_SOURCE = {
    'LICENSE.txt': 'LICENSE',
    'README.txt': 'packaging/README.txt',
    'known-answers.txt': 'testdata/known-answers.txt',
}
DEV_FROM_SOURCE = {
    'LICENSE.txt': 'LICENSE',
    'README.txt': 'packaging/README-dev.txt',
    'vardhash.def': 'lib/vardhash.def',
}


def crlf(data):
    return data.replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')


def line_end_faults(name, data):
    """What is wrong with the line ends of one text entry, if anything."""
    faults = []
    lines = data.count(b'\n')
    bare_lf = lines - data.count(b'\r\n')
    bare_cr = data.count(b'\r') - data.count(b'\r\n')
    if bare_lf:
        faults.append(f'{name}: {bare_lf} of its {lines} lines end in LF, not CR LF')
    if bare_cr:
        faults.append(f'{name}: {bare_cr} CR without an LF after it')
    if data and not data.endswith(b'\r\n'):
        faults.append(f'{name}: its last line has no CR LF')
    if b'\0' in data:
        faults.append(f'{name}: holds a zero byte, which a text file does not')
    return faults


def zip_faults(zip_path, source_root):
    faults = []
    with zipfile.ZipFile(zip_path) as archive:
        from_source = DEV_FROM_SOURCE if 'vardhash.dll' in archive.namelist() else FROM_SOURCE
        for name in sorted(archive.namelist()):
            if name.endswith('/') or name.lower().endswith(BINARY_SUFFIXES):
                continue
            data = archive.read(name)
            faults += line_end_faults(name, data)
            source = from_source.get(Path(name).name)
            if source and data != crlf((source_root / source).read_bytes()):
                faults.append(f'{name}: is not {source} with CR LF line ends')
    return faults


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    faults = zip_faults(argv[1], Path(argv[2]))
    for fault in faults:
        print(f'{Path(argv[1]).name}: {fault}')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
