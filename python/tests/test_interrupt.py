"""Ctrl-C: SIGINT sent to a Python process in the middle of a long
derivation raises KeyboardInterrupt there, within one run."""
import signal
import subprocess
import sys

import pytest

CHILD = r"""
import sys, vardhash
runs_made = []
def progress(runs, ms):
    runs_made.append(runs)
    if runs == 1:
        print("running", flush=True)
vardhash.self_test()
try:
    print("ready", flush=True)
    vardhash.derive(b"interrupted", iterations=100000, progress=progress if sys.argv[1] == "progress" else None)
except KeyboardInterrupt:
    print("interrupted after", len(runs_made), flush=True)
    sys.exit(0)
print("finished", flush=True)
sys.exit(1)
"""


@pytest.mark.parametrize("mode", ["progress", "none"])
def test_sigint_stops_a_derivation(mode):
    child = subprocess.Popen([sys.executable, "-c", CHILD, mode], stdout=subprocess.PIPE,
                             text=True)
    try:
        # The child has started, imported the package and passed its
        # self-test: its Ctrl-C handler is Python's from here on.
        assert child.stdout.readline() == "ready\n"
        if mode == "progress":
            assert child.stdout.readline() == "running\n"
        else:
            # Without progress there is no sign of the first run: a short
            # wait puts the signal in the middle of the runs.
            subprocess.run(["sleep", "0.5"], check=True)
        child.send_signal(signal.SIGINT)
        output, _ = child.communicate(timeout=60)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, output
    if mode == "progress":
        # Sent after the first run: the run under way then is the last made.
        words = output.split()
        assert words[:2] == ["interrupted", "after"] and 1 <= int(words[2]) <= 3, output
    else:
        assert output.startswith("interrupted after"), output
