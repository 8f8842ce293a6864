#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend only on the files it holds.

    make_zip.py OUT.zip SOURCE_DATE_EPOCH [--crlf] NAME=PATH ...

Each NAME=PATH puts the file at PATH into the archive as NAME; --crlf before
an entry turns that entry's LF line ends into CR LF (text read on Windows).
The entries are sorted by name and all carry the time SOURCE_DATE_EPOCH (in
UTC), mode 0644 and a Unix origin, so neither the clock, the time zone, the
umask nor the order of the arguments changes a byte of the archive.
"""
import sys
import time
import zipfile

# Zip stores local times from 1980 on, in steps of two seconds.
ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)
UNIX_SYSTEM = 3
REGULAR_FILE_0644 = 0o100644


def zip_time(source_date_epoch):
    """The archive's entry time: the UTC date of the epoch, never before 1980."""
    stamp = time.gmtime(source_date_epoch)[:6]
    return max(stamp, ZIP_EPOCH)


def read_entry(path, crlf):
    data = open(path, 'rb').read()
    if crlf:
        data = data.replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
    return data


def parse_entries(arguments):
    """The (name, path, crlf) of each NAME=PATH, --crlf applying to the next one."""
    entries, crlf = [], False
    for argument in arguments:
        if argument == '--crlf':
            crlf = True
            continue
        name, separator, path = argument.partition('=')
        if not separator or not name or not path:
            sys.exit(f'make_zip: expected NAME=PATH, got {argument!r}')
        entries.append((name, path, crlf))
        crlf = False
    return sorted(entries)


def add_entry(archive, name, data, source_date_epoch):
    """Adds DATA to the open ZipFile ARCHIVE as NAME, with the fixed time,
    mode and origin of every entry this writer makes."""
    info = zipfile.ZipInfo(name, zip_time(source_date_epoch))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = UNIX_SYSTEM
    info.external_attr = REGULAR_FILE_0644 << 16
    archive.writestr(info, data, compresslevel=9)


def write_zip(out, source_date_epoch, entries):
    with zipfile.ZipFile(out, 'w') as archive:
        for name, path, crlf in entries:
            add_entry(archive, name, read_entry(path, crlf), source_date_epoch)


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    write_zip(argv[1], int(argv[2]), parse_entries(argv[3:]))


if __name__ == '__main__':
    main(sys.argv)
