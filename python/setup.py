"""The extension of the source distribution, built against the libvardhash
that pkg-config finds (PKG_CONFIG_PATH for one outside the system's
folders). The package's version is the library's A.B.C.D as
A.B.(1000 C + D); a source distribution refuses a library of another
version than its own (PKG-INFO's), whose header would not be the one its
code was written for.
"""
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup

sys.path.insert(0, str(Path(__file__).resolve().parent))
from version import package_version  # noqa: E402

SOURCES = ["derivation.c", "module.c", "password.c", "statuses.c", "wipe.c"]


def pkg_config(*arguments):
    try:
        result = subprocess.run(["pkg-config", *arguments, "vardhash"], capture_output=True,
                                text=True, check=False)
    except FileNotFoundError:
        sys.exit("setup.py: pkg-config is needed to find libvardhash")
    if result.returncode != 0:
        sys.exit("setup.py: pkg-config finds no libvardhash (vardhash.pc); install the library's "
                 "development files, or name their folder in PKG_CONFIG_PATH\n" + result.stderr)
    return result.stdout.split()


def own_version():
    """The version in PKG-INFO, which a source distribution carries; None in
    the project's tree."""
    info = Path(__file__).resolve().parent / "PKG-INFO"
    if not info.exists():
        return None
    match = re.search(r"^Version: (\S+)$", info.read_text(), re.M)
    return match.group(1) if match else None


def library_version():
    version = package_version(pkg_config("--modversion")[0])
    expected = own_version()
    if expected is not None and version != expected:
        sys.exit(f"setup.py: this is vardhash {expected} for Python, and pkg-config finds "
                 f"libvardhash of {version} (as the package's version)")
    return version


def flags(option, prefix):
    return [flag[len(prefix):] for flag in pkg_config(option) if flag.startswith(prefix)]


extension = Extension(
    "vardhash._vardhash",
    sources=[f"src/vardhash/{name}" for name in SOURCES],
    include_dirs=flags("--cflags", "-I"),
    library_dirs=flags("--libs", "-L"),
    libraries=flags("--libs", "-l"),
    define_macros=[("Py_LIMITED_API", "0x030B0000")],
    py_limited_api=True,
)

setup(
    version=library_version(),
    ext_modules=[extension],
    options={"bdist_wheel": {"py_limited_api": "cp311"}},
)
