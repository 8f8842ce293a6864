"""What the packaging scripts' tests share: make_wheel.py, make_sdist.py,
build_backend.py and check_glibc_versions.py of the source tree, run as
the release runs them."""
import subprocess
import sys
from pathlib import Path

PYTHON_FOLDER = Path(__file__).resolve().parents[2]
if str(PYTHON_FOLDER) not in sys.path:
    sys.path.insert(0, str(PYTHON_FOLDER))


def run_script(name, *arguments, env=None):
    """Runs python/NAME with this interpreter; its CompletedProcess."""
    return subprocess.run([sys.executable, str(PYTHON_FOLDER / name), *map(str, arguments)],
                          capture_output=True, text=True, env=env, timeout=60, check=False)
