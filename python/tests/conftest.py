"""The package's tests, run against the vardhash package installed from its
wheel (never the source tree: the stage runs pytest from another folder).

Every test has a time limit: a test still running after TEST_TIMEOUT
seconds dumps every thread's stack and ends the run, failing it, so a hang
fails in minutes.
"""
import faulthandler
import importlib
import os
import sys
from pathlib import Path

import pytest

TEST_TIMEOUT = 120
SOURCE_TREE = Path(__file__).resolve().parents[2]


@pytest.fixture(autouse=True)
def time_limit():
    # Under qemu-user the watchdog's timed lock never wakes, so an emulated
    # run turns it off (VARDHASH_TEST_WATCHDOG=off) and runs under a
    # `timeout` of its own instead.
    if os.environ.get("VARDHASH_TEST_WATCHDOG") == "off":
        yield
        return
    # pytest captures the standard error of a test, and an exit by the
    # watchdog would lose it: the stacks go to VARDHASH_TEST_HANG_LOG, which
    # the stage shows when the run fails.
    hang_log = os.environ.get("VARDHASH_TEST_HANG_LOG")
    log = open(hang_log, "a") if hang_log else sys.__stderr__
    faulthandler.dump_traceback_later(TEST_TIMEOUT, exit=True, file=log)
    yield
    faulthandler.cancel_dump_traceback_later()
    if hang_log:
        log.close()


def known_answers_path():
    return Path(os.environ.get("VARDHASH_KNOWN_ANSWERS",
                               SOURCE_TREE / "testdata" / "known-answers.txt"))


def known_answers():
    """The cases of known-answers.txt: (runs, password, salt or None, key);
    under emulation only those of up to VARDHASH_TEST_MAX_RUNS runs."""
    max_runs = int(os.environ.get("VARDHASH_TEST_MAX_RUNS", "0")) or None
    cases = []
    for line in known_answers_path().read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        runs, password, salt, key = line.split()
        if max_runs is not None and int(runs) > max_runs:
            continue
        cases.append((int(runs), b"" if password == "-" else bytes.fromhex(password),
                      None if salt == "-" else bytes.fromhex(salt), bytes.fromhex(key)))
    return cases


def model():
    """The project's model of the derivation over hashlib's scrypt (an
    implementation nobody here wrote): iterated_key, run_outputs."""
    folder = str(SOURCE_TREE / "tests" / "program")
    if folder not in sys.path:
        sys.path.insert(0, folder)
    return importlib.import_module("vardhash_model")
