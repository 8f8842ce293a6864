#!/usr/bin/env python3
"""The Python package's cost against the library's, and its throughput on
two threads.

    bench_python.py LIBVARDHASH_SO [RUNS] [ROUNDS]

Run with the Python of a venv that has the wheel installed; LIBVARDHASH_SO
is the shared library of the same build (build/release/lib/libvardhash.so).

  - per iteration: the least processor time of RUNS runs through vardhash.derive and
    through the library's own vardhash_derive (called through ctypes: one
    call for all the runs, so the call's own cost is spread as the
    package's is), over ROUNDS alternating rounds; the ratio is the
    package's over the library's;
  - two threads: the runs a second (on the clock) of two threads deriving
    at once, over one thread's; on 2 idle cores the ratio is near 2, on a
    loaded machine it shows only what the machine has to spare.

The processor is printed first: figures compare only within one run.
"""
import ctypes
import sys
import threading
import time

import vardhash

PASSWORD = b"benchmark password"


def processor():
    fields = {}
    with open("/proc/cpuinfo") as info:
        for line in info:
            name, _, value = line.partition(":")
            fields.setdefault(name.strip(), value.strip())
    return f"{fields.get('model name')} (family {fields.get('cpu family')}, model {fields.get('model')})"


def library_derive(path):
    library = ctypes.CDLL(path)
    library.vardhash_derive.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                        ctypes.c_uint32, ctypes.c_char_p]
    key = ctypes.create_string_buffer(32)

    def derive(runs):
        status = library.vardhash_derive(PASSWORD, len(PASSWORD), None, runs, key)
        assert status == 0
        return key.raw
    return derive


def seconds(call):
    """The processor time of the call (this process's, every thread): on a
    machine shared with other work, less disturbed than the time on the
    clock."""
    start = time.process_time()
    call()
    return time.process_time() - start


def per_iteration(library, runs, rounds):
    assert library(1) == vardhash.derive(PASSWORD, iterations=1).key
    package_best = library_best = float("inf")
    for _ in range(rounds):
        package_best = min(package_best, seconds(lambda: vardhash.derive(PASSWORD, iterations=runs)))
        library_best = min(library_best, seconds(lambda: library(runs)))
    return package_best / runs, library_best / runs


def throughput(threads, duration):
    counts = [0] * threads

    def work(index):
        counts[index] = vardhash.derive(PASSWORD, seconds=duration).iterations

    workers = [threading.Thread(target=work, args=(i,)) for i in range(threads)]
    start = time.perf_counter()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return sum(counts) / (time.perf_counter() - start)


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    runs = int(argv[2]) if len(argv) > 2 else 20
    rounds = int(argv[3]) if len(argv) > 3 else 5
    print(f"processor: {processor()}")
    package, library = per_iteration(library_derive(argv[1]), runs, rounds)
    print(f"per iteration, least of {rounds} rounds of {runs} runs: package {package * 1000:.2f} ms, "
          f"library {library * 1000:.2f} ms, ratio {package / library:.4f}")
    one = throughput(1, 3)
    two = throughput(2, 3)
    print(f"runs a second: one thread {one:.2f}, two threads {two:.2f}, ratio {two / one:.2f}")


if __name__ == "__main__":
    main(sys.argv)
