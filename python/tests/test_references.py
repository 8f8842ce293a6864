"""A derivation keeps no reference to what it made or was given: the key's
bytes object is the caller's alone, and a loop of derivations leaves no
memory behind."""
import gc
import sys
import tracemalloc
from pathlib import Path

import vardhash

PASSWORD = b"reference-password"
LOOPS = 30


def test_the_key_is_held_by_its_result_alone():
    result = vardhash.derive(PASSWORD, iterations=1)
    key = result.key
    del result
    # One reference is `key`, one is getrefcount's argument: any other is
    # one the extension never gave back.
    assert sys.getrefcount(key) == 2


def test_a_loop_of_derivations_leaves_no_memory_behind():
    def derive_once():
        progress_calls = []
        vardhash.derive(bytearray(PASSWORD), bytes(32), iterations=1,
                        progress=lambda runs, ms: progress_calls.append(runs))

    derive_once()  # the first call's one-time work (the self-test) is done
    package = str(Path(vardhash.__file__).resolve().parent)
    gc.collect()
    tracemalloc.start()
    try:
        before = tracemalloc.take_snapshot()
        for _ in range(LOOPS):
            derive_once()
        gc.collect()
        after = tracemalloc.take_snapshot()
    finally:
        tracemalloc.stop()
    # What is still allocated from the package's lines (the extension's
    # allocations are counted at the Python line that called it).
    grown = [stat for stat in after.compare_to(before, "lineno")
             if stat.traceback[0].filename.startswith(package) and stat.size_diff > 0]
    # A leaked 32-byte key alone is 65 bytes a derivation.
    assert sum(stat.size_diff for stat in grown) < LOOPS * 32, grown
