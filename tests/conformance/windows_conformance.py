#!/usr/bin/env python3
"""The Windows program judged by vardhash-conformance under wine64: every
Windows case of the command-line vectors, each raw line handed to the
program by the test launcher (tests/windows/launcher.cpp), and the
specification's Windows examples the same way. A case costs mostly the
wait for wine to start its process, so two launchers in two sessions take
half the cases each, at once.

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
SESSIONS = 2


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, required=True, help="the win64 build directory")
    options = parser.parse_args()
    build = options.build.resolve()
    sessions = [wine64_session(build, f"wine-session-conformance-{k}")
                for k in range(1, SESSIONS + 1)]

    def launcher(session):
        return [sys.executable, str(SESSION_TOOL), "line", str(session.folder), "--timeout",
                "300", str(build / "vardhash.exe")]
    try:
        checks = [subprocess.Popen([sys.executable, str(CHECKER), "program", "--windows",
                                    "--share", f"{k}/{SESSIONS}", "--"] + launcher(session))
                  for k, session in enumerate(sessions, 1)]
        examples = subprocess.run([sys.executable, str(ROOT / "tests" / "conformance" /
                                                       "specification_examples.py"),
                                   "--windows-launcher"] + launcher(sessions[0])).returncode
        failed = [check.wait() for check in checks]
    finally:
        for session in sessions[1:]:
            session.stop()
        stop_wine64(sessions[0])
    return 1 if any(failed) or examples else 0


if __name__ == "__main__":
    sys.exit(main())
