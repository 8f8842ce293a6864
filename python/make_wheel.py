#!/usr/bin/env python3
"""Packs the vardhash wheel, its bytes depending only on the files it holds.

    make_wheel.py OUT.whl PROJECT_VERSION TAG README LICENSE EXTENSION PACKAGE_FILE...

The release's wheels are packed by the CMake build with this script, and a
wheel built from the source distribution by build_backend.py with the same
code (write_wheel).

TAG is the wheel's compatibility tag (cp311-abi3-manylinux_2_17_x86_64);
EXTENSION is the built _vardhash.abi3.so, and each PACKAGE_FILE goes into
the package's folder under its own name. The entries are written in a fixed
order (the package, then its .dist-info with RECORD last, as installers
expect) through the release's deterministic zip writer
(packaging/make_zip.py): one time, SOURCE_DATE_EPOCH or 1980 without it,
and one mode for every entry.
"""
import base64
import hashlib
import os
import sys
import zipfile
from pathlib import Path

here = Path(__file__).resolve().parent
# The zip writer is the release's (packaging/), or its copy beside this
# file in the source distribution.
sys.path.insert(0, str(here.parent / "packaging"))
sys.path.insert(0, str(here))
from make_zip import add_entry  # noqa: E402
from version import package_version  # noqa: E402

SUMMARY = "Vardhash, a slow, memory-hard password hash: an iterated scrypt"


def metadata(version, readme):
    """METADATA (core metadata 2.1): the package's fields, then its README."""
    fields = [
        ("Metadata-Version", "2.1"),
        ("Name", "vardhash"),
        ("Version", version),
        ("Summary", SUMMARY),
        ("License", "BSD-2-Clause"),
        ("Requires-Python", ">=3.11"),
        ("Classifier", "License :: OSI Approved :: BSD License"),
        ("Classifier", "Programming Language :: Python :: 3"),
        ("Classifier", "Programming Language :: C"),
        ("Classifier", "Topic :: Security :: Cryptography"),
        ("Classifier", "Typing :: Typed"),
        ("Description-Content-Type", "text/markdown"),
    ]
    head = "".join(f"{name}: {value}\n" for name, value in fields)
    return (head + "\n" + readme).encode()


def wheel_file(tag):
    return (f"Wheel-Version: 1.0\nGenerator: vardhash make_wheel.py\n"
            f"Root-Is-Purelib: false\nTag: {tag}\n").encode()


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}\n"


def entries(version, tag, readme, license_path, extension, package_files):
    """The wheel's (name, bytes), in the order they are written, RECORD last."""
    dist_info = f"vardhash-{version}.dist-info"
    files = [(f"vardhash/{Path(path).name}", Path(path).read_bytes())
             for path in sorted(package_files, key=lambda p: Path(p).name)]
    files.append(("vardhash/_vardhash.abi3.so", Path(extension).read_bytes()))
    files += [
        (f"{dist_info}/LICENSE", Path(license_path).read_bytes()),
        (f"{dist_info}/METADATA", metadata(version, Path(readme).read_text(encoding="utf-8"))),
        (f"{dist_info}/WHEEL", wheel_file(tag)),
        (f"{dist_info}/top_level.txt", b"vardhash\n"),
    ]
    record = "".join(record_line(name, data) for name, data in files) + f"{dist_info}/RECORD,,\n"
    return files + [(f"{dist_info}/RECORD", record.encode())]


def source_date_epoch():
    """SOURCE_DATE_EPOCH, or 0 without it (which the zip writer stores as
    its earliest time, 1980-01-01): never the clock."""
    return int(os.environ.get("SOURCE_DATE_EPOCH", "0"))


def write_wheel(out, version, tag, readme, license_path, extension, package_files, epoch):
    """Packs the wheel at out, through a partial file that replaces it only
    when whole."""
    partial = Path(str(out) + ".partial")
    with zipfile.ZipFile(partial, "w") as archive:
        for name, data in entries(version, tag, readme, license_path, extension, package_files):
            add_entry(archive, name, data, epoch)
    partial.replace(out)


def main(argv):
    if len(argv) < 8:
        sys.exit(__doc__)
    out, project_version, tag, readme, license_path, extension, *package_files = argv[1:]
    version = package_version(project_version)
    expected_name = f"vardhash-{version}-{tag}.whl"
    if Path(out).name != expected_name:
        sys.exit(f"make_wheel: the wheel of {version} and {tag} is named {expected_name}")
    write_wheel(out, version, tag, readme, license_path, extension, package_files,
                source_date_epoch())


if __name__ == "__main__":
    main(sys.argv)
