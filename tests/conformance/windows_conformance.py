#!/usr/bin/env python3
"""The Windows program judged by vardhash-conformance under wine64: every
Windows case of the command-line vectors, each raw line handed to the
program by the test launcher (tests/windows/launcher.cpp) in one wine
session, and the specification's Windows examples the same way.

    windows_conformance.py --build build/win64
"""
import argparse
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "windows"))
from wine_cases import stop_wine64, wine64_session  # noqa: E402

CHECKER = ROOT / "conformance" / "vardhash-conformance"
SESSION_TOOL = ROOT / "tests" / "windows" / "wine_session.py"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, required=True, help="the win64 build directory")
    options = parser.parse_args()
    build = options.build.resolve()
    session = wine64_session(build)
    launcher = [sys.executable, str(SESSION_TOOL), "line", str(session.folder),
                "--timeout", "300", str(build / "vardhash.exe")]
    try:
        checked = subprocess.run([sys.executable, str(CHECKER), "program", "--windows", "--"]
                                 + launcher).returncode
        examples = subprocess.run([sys.executable, str(ROOT / "tests" / "conformance" /
                                                       "specification_examples.py"),
                                   "--windows-launcher"] + launcher).returncode
    finally:
        stop_wine64(session)
    return 1 if checked or examples else 0


if __name__ == "__main__":
    sys.exit(main())
