#!/usr/bin/env python3
"""Packs the source distribution of the vardhash package,
vardhash-VERSION.tar.gz, its bytes depending only on the files it holds.

    make_sdist.py OUT_DIR PROJECT_VERSION LICENSE

Everything of python/ a build from source needs (pyproject.toml, setup.py,
version.py, the README, the package's sources), the license, and PKG-INFO,
under one top folder vardhash-VERSION; entries sorted, owned by root, mode
0644, at SOURCE_DATE_EPOCH, gzip'd without a name or time. Prints the
archive's path.
"""
import gzip
import io
import os
import sys
import tarfile
from pathlib import Path

here = Path(__file__).resolve().parent
sys.path.insert(0, str(here))
from make_wheel import metadata  # noqa: E402
from version import package_version  # noqa: E402

FILES = ["README.md", "pyproject.toml", "setup.py", "version.py"]


def members(version, license_path):
    """(name in the archive, bytes) of every file."""
    files = {name: (here / name).read_bytes() for name in FILES}
    for path in sorted((here / "src" / "vardhash").iterdir()):
        if path.is_file() and path.suffix in {".c", ".h", ".py", ".pyi", ".typed"}:
            files[f"src/vardhash/{path.name}"] = path.read_bytes()
    files["LICENSE"] = Path(license_path).read_bytes()
    files["PKG-INFO"] = metadata(version, (here / "README.md").read_text())
    return sorted(files.items())


def write_sdist(out, top, files, epoch):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.PAX_FORMAT) as archive:
        for name, data in files:
            info = tarfile.TarInfo(f"{top}/{name}")
            info.size, info.mtime, info.mode = len(data), epoch, 0o644
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            archive.addfile(info, io.BytesIO(data))
    with open(out, "wb") as file, gzip.GzipFile(filename="", mode="wb", fileobj=file,
                                                 mtime=0, compresslevel=9) as compressed:
        compressed.write(raw.getvalue())


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    out_dir, project_version, license_path = argv[1:]
    version = package_version(project_version)
    top = f"vardhash-{version}"
    out = Path(out_dir) / f"{top}.tar.gz"
    write_sdist(out, top, members(version, license_path),
                int(os.environ.get("SOURCE_DATE_EPOCH", "0")))
    print(out)


if __name__ == "__main__":
    main(sys.argv)
