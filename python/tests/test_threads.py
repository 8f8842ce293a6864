"""Two threads derive at once, each with its own key; another thread runs
while a run is made, which it can only do while the deriving thread has
let the GIL go."""
import threading

import vardhash

RUNS = 4


def test_two_threads_at_once():
    passwords = [b"thread-one", "thread-two \u00e9"]
    expected = [vardhash.derive(p, iterations=RUNS).key for p in passwords]
    # Each thread, after its first run, waits for the other's first run:
    # both derivations are under way at once. Were derivations made one
    # after another (a lock held through a whole derivation), the first
    # would wait here for a run that cannot come, and the barrier's time
    # limit would break it, failing that derivation.
    both_under_way = threading.Barrier(2, timeout=60)
    results = [None, None]
    errors = []

    def work(index):
        def progress(runs, ms):
            if runs == 1:
                both_under_way.wait()
        try:
            results[index] = vardhash.derive(passwords[index], iterations=RUNS,
                                             progress=progress)
        except threading.BrokenBarrierError as error:
            errors.append(error)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=100)
        assert not thread.is_alive()
    assert not errors, "the two derivations were not under way at once"
    assert [r.key for r in results] == expected
    assert [r.iterations for r in results] == [RUNS, RUNS]


def test_another_thread_runs_during_a_run():
    # A ticker that needs the GIL for every tick, and waits a millisecond
    # between ticks. Were the GIL held through a run, it could tick only
    # while progress runs, once or so a run; free, it ticks many times
    # during every run (some tens of milliseconds).
    ticks = []
    stop = threading.Event()

    def ticker():
        while not stop.is_set():
            ticks.append(1)
            stop.wait(0.001)

    ticks_at_progress = []
    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        vardhash.derive(b"ticks", iterations=4,
                        progress=lambda runs, ms: ticks_at_progress.append(len(ticks)))
    finally:
        stop.set()
        thread.join(timeout=10)
    ticks_during_runs = [b - a for a, b in zip(ticks_at_progress, ticks_at_progress[1:])]
    assert max(ticks_during_runs) >= 4, ticks_during_runs
