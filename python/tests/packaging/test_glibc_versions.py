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


def extension(tmp_path, name):
    source, libraries = SOURCES[name]
    (tmp_path / f"{name}.c").write_text(source)
    out = tmp_path / f"{name}.so"
    subprocess.run(["gcc", "-shared", "-fPIC", "-O2", "-o", str(out), str(tmp_path / f"{name}.c"),
                    *libraries], check=True, capture_output=True, timeout=60)
    return out


def test_an_extension_of_old_versions_passes(tmp_path):
    result = run_script("check_glibc_versions.py", extension(tmp_path, "old"), "2.35")
    assert result.returncode == 0, result.stderr
    # The newest by number, 2.14, not by text (2.2.5).
    assert "at most GLIBC_2.14" in result.stdout


@pytest.mark.parametrize("tag", ["2.35", "2.9", "1.99"])
def test_a_newer_glibc_than_the_tags_is_refused(tmp_path, tag):
    result = run_script("check_glibc_versions.py", extension(tmp_path, "newer_minor"), tag)
    assert result.returncode != 0
    assert f"needs GLIBC_2.36, newer than the tag's glibc {tag}" in result.stderr


def test_the_tags_own_glibc_passes(tmp_path):
    result = run_script("check_glibc_versions.py", extension(tmp_path, "newer_minor"), "2.36")
    assert result.returncode == 0, result.stderr


def test_the_cxx_runtime_is_refused(tmp_path):
    result = run_script("check_glibc_versions.py", extension(tmp_path, "cxx_runtime"), "2.35")
    assert result.returncode != 0
    assert "needs libstdc++.so.6, which is not part of glibc" in result.stderr
    assert "needs the symbol version GLIBCXX_3.4, which is not glibc's" in result.stderr
