"""The package's annotations, as mypy --strict (Debian's) reads them from
the installed package: a user's code passes, and each wrong use is refused
on its own line."""
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent / "typing"


def mypy(path):
    executable = shutil.which("mypy")
    if executable is None:
        pytest.fail("mypy is not installed (Debian's mypy)")
    return subprocess.run(
        [executable, "--strict", "--no-incremental", "--python-executable", sys.executable,
         "--cache-dir", "/dev/null", str(path)],
        capture_output=True, text=True, timeout=100, cwd=HERE, check=False)


def test_a_users_code_passes():
    result = mypy(HERE / "consumer_ok.py")
    assert result.returncode == 0, result.stdout + result.stderr


def test_each_wrong_use_is_refused():
    path = HERE / "consumer_bad.py"
    marked = {number for number, line in enumerate(path.read_text().splitlines(), start=1)
              if "# refused" in line}
    result = mypy(path)
    refused = {int(n) for n in re.findall(r"^consumer_bad\.py:(\d+): error", result.stdout, re.M)}
    assert result.returncode == 1
    assert refused == marked, result.stdout
