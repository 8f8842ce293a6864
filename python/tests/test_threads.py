"""Two threads derive at once, each with its own key; another thread runs
while a run is made, which it can only do while the deriving thread has
let the GIL go."""
import threading

import vardhash

RUNS = 4


def test_two_threads_at_once():
    passwords = [b"thread-one", "thread-two \u00e9"]
    expected = [vardhash.derive(p, iterations=RUNS).key for p in passwords]
    events = []  # (thread, runs), in the order the runs ended
    lock = threading.Lock()
    results = [None, None]
    start = threading.Barrier(2)

    def work(index):
        def progress(runs, ms):
            with lock:
                events.append((index, runs))
        start.wait()
        results[index] = vardhash.derive(passwords[index], iterations=RUNS, progress=progress)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=100)
        assert not thread.is_alive()
    assert [r.key for r in results] == expected
    # The derivations ran side by side: the other thread ended a run
    # before the first thread had ended all of its own.
    order = [index for index, _ in events]
    first_done = max(i for i, (index, runs) in enumerate(events) if runs == RUNS and index == order[0])
    assert any(index != order[0] for index in order[:first_done]), events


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
