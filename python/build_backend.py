"""The source distribution's build backend (PEP 517), of the standard
library alone: pip builds the package from source offline, with or
without build isolation, in any venv, with nothing installed into it.

The extension is compiled with the interpreter's own compiler settings
(sysconfig's, and CC, CPPFLAGS, CFLAGS, LDSHARED and LDFLAGS from the
environment, as distributions set them) against the libvardhash that
pkg-config finds (PKG_CONFIG_PATH for one outside the system's folders).
Where the library lies outside the folders the dynamic loader searches by
itself (a -dev archive, a prefix of the user's), its folder becomes the
extension's run path, so that the package imports without
LD_LIBRARY_PATH; the library must then stay where it was when the
package was built. The wheel is packed as the release's are
(make_wheel.py), for this machine's platform.

The package's version is the library's A.B.C.D as A.B.(1000 C + D); a
source distribution refuses a library of another version than its own
(PKG-INFO's), whose header would not be the one its code was written for.
"""
import os
import re
import shlex
import subprocess
import sys
import sysconfig
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from make_sdist import sdist_members, write_sdist  # noqa: E402
from make_wheel import source_date_epoch, write_wheel  # noqa: E402
from version import package_version  # noqa: E402

SOURCES = ["derivation.c", "module.c", "password.c", "statuses.c", "wipe.c"]
PACKAGE_FILES = ["__init__.py", "_vardhash.pyi", "py.typed"]
# The oldest Python whose stable ABI the extension uses (python_api.h).
ABI_TAG = "cp311-abi3"


class BuildError(Exception):
    """A build that cannot go on, with what to do about it."""


def pkg_config(*arguments):
    try:
        result = subprocess.run(["pkg-config", *arguments, "vardhash"], capture_output=True,
                                text=True, check=False)
    except FileNotFoundError:
        raise BuildError("pkg-config is needed to find libvardhash") from None
    if result.returncode != 0:
        raise BuildError("pkg-config finds no libvardhash (vardhash.pc); install the library's "
                         "development files (libvardhash-dev), or name the folder of their "
                         "vardhash.pc in PKG_CONFIG_PATH\n" + result.stderr)
    return result.stdout.strip()


def own_version():
    """The version in PKG-INFO, which a source distribution carries; None in
    the project's tree."""
    info = HERE / "PKG-INFO"
    if not info.exists():
        return None
    match = re.search(r"^Version: (\S+)$", info.read_text(encoding="utf-8"), re.M)
    return match.group(1) if match else None


def library_version():
    version = package_version(pkg_config("--modversion"))
    expected = own_version()
    if expected is not None and version != expected:
        raise BuildError(f"this is vardhash {expected} for Python, and pkg-config finds "
                         f"libvardhash of {version} (as the package's version)")
    return version


def loader_folders():
    """The folders the dynamic loader searches without being told."""
    multiarch = sysconfig.get_config_var("MULTIARCH")
    folders = ["/lib", "/usr/lib", "/lib64", "/usr/lib64"]
    if multiarch:
        folders += [f"/lib/{multiarch}", f"/usr/lib/{multiarch}"]
    return {os.path.realpath(folder) for folder in folders}


def run_path_options(libdir):
    """-Wl,-rpath for a library outside the loader's own folders."""
    folder = os.path.realpath(libdir)
    return [] if folder in loader_folders() else [f"-Wl,-rpath,{folder}"]


def setting(name):
    """A compiler setting: the environment's, or the interpreter's own."""
    return shlex.split(os.environ.get(name) or sysconfig.get_config_var(name) or "")


def run(command):
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise BuildError(f"{shlex.join(command)}\n{result.stdout}{result.stderr}")


def compile_extension(work):
    """Compiles and links _vardhash.abi3.so in work; returns its path."""
    extra_cflags = (shlex.split(os.environ.get("CPPFLAGS", ""))
                    + shlex.split(os.environ.get("CFLAGS", "")))
    compile_flags = (shlex.split(sysconfig.get_config_var("CFLAGS") or "")
                     + shlex.split(sysconfig.get_config_var("CCSHARED") or "") + extra_cflags
                     + ["-fvisibility=hidden", f"-I{sysconfig.get_path('include')}"]
                     + shlex.split(pkg_config("--cflags")))
    objects = []
    for source in SOURCES:
        target = work / source.replace(".c", ".o")
        run(setting("CC") + compile_flags
            + ["-c", str(HERE / "src" / "vardhash" / source), "-o", str(target)])
        objects.append(str(target))
    extension = work / "_vardhash.abi3.so"
    run(setting("LDSHARED") + shlex.split(os.environ.get("LDFLAGS", "")) + objects
        + ["-o", str(extension)] + shlex.split(pkg_config("--libs"))
        + run_path_options(pkg_config("--variable=libdir")))
    return extension


def wheel_tag():
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{ABI_TAG}-{platform}"


def license_file():
    """LICENSE beside this file in a source distribution, the project's
    own in its tree."""
    beside = HERE / "LICENSE"
    return beside if beside.exists() else HERE.parent / "LICENSE"


def build(step):
    """Runs a build step, a BuildError ending the build with its message."""
    try:
        return step()
    except BuildError as error:
        sys.exit(f"vardhash's build: {error}")


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    if sys.version_info < (3, 11):
        sys.exit("vardhash's build: the package needs Python 3.11 or later")

    def step():
        version = library_version()
        name = f"vardhash-{version}-{wheel_tag()}.whl"
        with tempfile.TemporaryDirectory() as work:
            extension = compile_extension(Path(work))
            write_wheel(Path(wheel_directory) / name, version, wheel_tag(), HERE / "README.md",
                        license_file(), extension,
                        [HERE / "src" / "vardhash" / file for file in PACKAGE_FILES],
                        source_date_epoch())
        return name

    return build(step)


def build_sdist(sdist_directory, config_settings=None):
    def step():
        version = own_version() or library_version()
        top = f"vardhash-{version}"
        write_sdist(Path(sdist_directory) / f"{top}.tar.gz", top,
                    sdist_members(version, HERE, license_file()), source_date_epoch())
        return f"{top}.tar.gz"

    return build(step)
