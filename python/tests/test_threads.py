"""Two threads derive at once: each gets its own key, and their runs
overlap, which they can only do while neither holds the GIL."""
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
    # Had a thread held the GIL through its runs, the other could not have
    # ended a run before the first had ended all of its own.
    order = [index for index, _ in events]
    first_done = max(i for i, (index, runs) in enumerate(events) if runs == RUNS and index == order[0])
    assert any(index != order[0] for index in order[:first_done]), events


def test_another_thread_runs_during_a_run():
    ticks = []
    stop = threading.Event()

    def ticker():
        while not stop.is_set():
            ticks.append(1)
            stop.wait(0.001)

    runs_ticks = []
    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        vardhash.derive(b"ticks", iterations=3,
                        progress=lambda runs, ms: runs_ticks.append(len(ticks)))
    finally:
        stop.set()
        thread.join(timeout=10)
    # Between two progress calls lies one run alone, made without the GIL.
    assert runs_ticks[2] > runs_ticks[1] > runs_ticks[0]
