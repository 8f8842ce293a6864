"""The source distribution as make_sdist.py packs it, and its build
backend's choices that need no library: the README read as UTF-8 whatever
the locale, an unpacked source distribution packed again to the same
bytes, the run path, and the message when no library is found. Its build
against real installations of the library is the stage's
(scripts/stages/65-python.sh)."""
import os
import shutil
import subprocess
import sys
import sysconfig
import tarfile

import pytest

from packaging_scripts import PYTHON_FOLDER

README = "# vardhash\n\nA slow hash \u2014 caf\u00e9, \u00fcber, \u2026\n"
ASCII_LOCALE = {"LC_ALL": "C", "PYTHONUTF8": "0", "PYTHONCOERCECLOCALE": "0"}


def python_tree(root, readme=None):
    """A copy of python/ with the zip writer beside it, as make_sdist.py
    finds them."""
    shutil.copytree(PYTHON_FOLDER, root, ignore=shutil.ignore_patterns(
        "tests", "bench", "__pycache__", "*.cmake", "CMakeLists.txt"))
    shutil.copy(PYTHON_FOLDER.parent / "packaging" / "make_zip.py", root / "make_zip.py")
    if readme is not None:
        (root / "README.md").write_bytes(readme.encode("utf-8"))
    return root


def make_sdist(root, out, env_changes=None):
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    env.update(env_changes or {})
    out.mkdir(exist_ok=True)
    result = subprocess.run([sys.executable, str(root / "make_sdist.py"), str(out), "1.1.0.1",
                             str(PYTHON_FOLDER.parent / "LICENSE")],
                            capture_output=True, text=True, env=env, timeout=60, check=False)
    assert result.returncode == 0, result.stderr
    return out / "vardhash-1.1.1.tar.gz"


def test_the_readme_is_read_as_utf8_whatever_the_locale(tmp_path):
    root = python_tree(tmp_path / "python", README)
    sdist = make_sdist(root, tmp_path / "out", ASCII_LOCALE)
    with tarfile.open(sdist) as archive:
        info = archive.extractfile("vardhash-1.1.1/PKG-INFO").read()
    assert info.endswith(b"\n\n" + README.encode("utf-8"))
    assert sdist.read_bytes() == make_sdist(root, tmp_path / "again", {"LC_ALL": "C.UTF-8"}).read_bytes()


def test_an_unpacked_source_distribution_packs_to_the_same_bytes(tmp_path):
    sdist = make_sdist(python_tree(tmp_path / "python"), tmp_path / "out")
    with tarfile.open(sdist) as archive:
        archive.extractall(tmp_path / "unpacked")
    source = tmp_path / "unpacked" / "vardhash-1.1.1"
    (tmp_path / "again").mkdir()
    result = subprocess.run(
        [sys.executable, "-c", "import sys, build_backend; "
         "print(build_backend.build_sdist(sys.argv[1]))", str(tmp_path / "again")],
        cwd=source, capture_output=True, text=True, timeout=60, check=False,
        env={k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"})
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "vardhash-1.1.1.tar.gz"
    assert (tmp_path / "again" / "vardhash-1.1.1.tar.gz").read_bytes() == sdist.read_bytes()


@pytest.fixture
def backend():
    import build_backend
    return build_backend


def test_a_library_outside_the_loaders_folders_becomes_the_run_path(backend, tmp_path):
    assert backend.run_path_options(str(tmp_path / "lib")) == [f"-Wl,-rpath,{tmp_path / 'lib'}"]
    # pkg-config's libdir of a -dev archive, as its vardhash.pc gives it
    # (from its own folder): the run path is the real folder.
    (tmp_path / "dev" / "lib" / "pkgconfig").mkdir(parents=True)
    libdir = f"{tmp_path}/dev/lib/pkgconfig/../../lib"
    assert backend.run_path_options(libdir) == [f"-Wl,-rpath,{tmp_path / 'dev' / 'lib'}"]


def test_a_library_in_the_loaders_folders_needs_no_run_path(backend):
    multiarch = sysconfig.get_config_var("MULTIARCH") or "x86_64-linux-gnu"
    for folder in ["/usr/lib", f"/usr/lib/{multiarch}", f"/lib/{multiarch}"]:
        assert backend.run_path_options(folder) == [], folder


def test_no_library_found_is_named(tmp_path):
    root = python_tree(tmp_path / "python")
    env = dict(os.environ, PKG_CONFIG_PATH="", PKG_CONFIG_LIBDIR=str(tmp_path / "none"))
    result = subprocess.run(
        [sys.executable, "-c", "import build_backend; build_backend.build_wheel('.')"],
        cwd=root, capture_output=True, text=True, env=env, timeout=60, check=False)
    assert result.returncode != 0
    assert "pkg-config finds no libvardhash" in result.stderr
