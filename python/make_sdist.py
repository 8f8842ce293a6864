#!/usr/bin/env python3
"""Packs the source distribution of the vardhash package,
vardhash-VERSION.tar.gz, its bytes depending only on the files it holds.

    make_sdist.py OUT_DIR PROJECT_VERSION LICENSE

Everything a build from source needs (pyproject.toml, the build backend
and what it imports, the README, the package's sources), the license, and
PKG-INFO, under one top folder vardhash-VERSION; entries sorted, owned by
root, mode 0644, at SOURCE_DATE_EPOCH, gzip'd without a name or time.
Prints the archive's path. build_backend.py packs an unpacked source
distribution again with the same code (sdist_members, write_sdist).
"""
import gzip
import io
import sys
import tarfile
from pathlib import Path

here = Path(__file__).resolve().parent
sys.path.insert(0, str(here))
from make_wheel import metadata, source_date_epoch  # noqa: E402
from version import package_version  # noqa: E402

FILES = ["README.md", "pyproject.toml", "build_backend.py", "make_sdist.py", "make_wheel.py",
         "version.py"]
PACKAGE_SUFFIXES = {".c", ".h", ".py", ".pyi", ".typed"}


def zip_writer(root):
    """The release's zip writer, which make_wheel.py imports: beside the
    other files in a source distribution, in packaging/ in the project."""
    beside = root / "make_zip.py"
    return beside if beside.exists() else root.parent / "packaging" / "make_zip.py"


def sdist_members(version, root, license_path):
    """(name in the archive, bytes) of every file, from root (python/ in the
    project, or an unpacked source distribution)."""
    files = {name: (root / name).read_bytes() for name in FILES}
    files["make_zip.py"] = zip_writer(root).read_bytes()
    for path in sorted((root / "src" / "vardhash").iterdir()):
        if path.is_file() and path.suffix in PACKAGE_SUFFIXES:
            files[f"src/vardhash/{path.name}"] = path.read_bytes()
    files["LICENSE"] = Path(license_path).read_bytes()
    files["PKG-INFO"] = metadata(version, (root / "README.md").read_text(encoding="utf-8"))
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
    write_sdist(out, top, sdist_members(version, here, license_path), source_date_epoch())
    print(out)


if __name__ == "__main__":
    main(sys.argv)
