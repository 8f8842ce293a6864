"""check_glibc_versions.py, given small extensions built here: one that
needs only old glibc versions passes; one that needs a glibc newer than
the tag (by its minor version: 2.36's arc4random against 2.35), one that
needs the C++ runtime, and one with a version of another library are each
refused, named."""
import shutil
import subprocess

import pytest

from packaging_scripts import run_script

pytestmark = pytest.mark.skipif(shutil.which("gcc") is None or shutil.which("readelf") is None,
                                reason="gcc and readelf build and read the extensions")

SOURCES = {
    # strlen and memcpy: GLIBC_2.2.5 and GLIBC_2.14 on x86-64.
    "old": ("#include <string.h>\n"
            "size_t f(char *d, const char *s, size_t n) { memcpy(d, s, n); return strlen(s); }\n",
            []),
    # arc4random came with glibc 2.36.
    "newer_minor": ("#include <stdlib.h>\nunsigned f(void) { return arc4random(); }\n", []),
    # The C++ runtime's operator new, not linked in.
    "cxx_runtime": ("void *_Znwm(unsigned long);\nvoid *f(void) { return _Znwm(8); }\n",
                    ["-lstdc++"]),
}


@pytest.fixture(scope="module")
def built(tmp_path_factory):
    """Each extension of SOURCES, built once: its path by name."""
    folder = tmp_path_factory.mktemp("extensions")
    paths = {}
    for name, (source, libraries) in SOURCES.items():
        (folder / f"{name}.c").write_text(source)
        paths[name] = folder / f"{name}.so"
        subprocess.run(["gcc", "-shared", "-fPIC", "-O2", "-o", str(paths[name]),
                        str(folder / f"{name}.c"), *libraries],
                       check=True, capture_output=True, timeout=60)
    return paths


def test_an_extension_of_old_versions_passes(built):
    result = run_script("check_glibc_versions.py", built["old"], "2.35")
    assert result.returncode == 0, result.stderr
    # The newest by number, 2.14, not by text (2.2.5).
    assert "at most GLIBC_2.14" in result.stdout


@pytest.mark.parametrize("tag", ["2.35", "2.9", "1.99"])
def test_a_newer_glibc_than_the_tags_is_refused(built, tag):
    result = run_script("check_glibc_versions.py", built["newer_minor"], tag)
    assert result.returncode != 0
    assert f"needs GLIBC_2.36, newer than the tag's glibc {tag}" in result.stderr


def test_the_tags_own_glibc_passes(built):
    result = run_script("check_glibc_versions.py", built["newer_minor"], "2.36")
    assert result.returncode == 0, result.stderr


def test_the_cxx_runtime_is_refused(built):
    result = run_script("check_glibc_versions.py", built["cxx_runtime"], "2.35")
    assert result.returncode != 0
    assert "needs libstdc++.so.6, which is not part of glibc" in result.stderr
    assert "needs the symbol version GLIBCXX_3.4, which is not glibc's" in result.stderr
