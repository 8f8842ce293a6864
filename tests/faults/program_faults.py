#!/usr/bin/env python3
"""Faults around the built program, end to end: memory that runs out, a
standard output that is closed, full or abandoned by its reader, and a
standard input that is closed or not a terminal. None may crash the program,
hang it or change its defined exit code and text.

    program_faults.py [--no-address-limit] -- [emulator ...] vardhash

--no-address-limit skips the out-of-memory cases: sanitizer and emulator
runs reserve address space of their own, so a limit on it means nothing.
"""
import argparse
import os
import resource
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "program"))
import vardhash_model as model  # noqa: E402
from run_program import PASSWORD_TWICE, PROMPT  # noqa: E402

COMMAND = []
USAGE = b""
ADDRESS_LIMIT = True

OUT_OF_MEMORY = b"scrypt: out of memory\n"
MiB = 1 << 20


def run(args, timeout=60, **kwargs):
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    return subprocess.run(COMMAND + args, timeout=timeout, **kwargs)


def run_with_address_limit(args, limit):
    """The run under the limit, or None when the program could not even be
    started within it."""
    def limit_address_space():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    try:
        return run(args, preexec_fn=limit_address_space)
    except OSError:
        return None


def largest_limit():
    _, hard = resource.getrlimit(resource.RLIMIT_AS)
    return 1024 * MiB if hard == resource.RLIM_INFINITY else min(hard, 1024 * MiB)


def smallest_limit(passes, low, high, step=64 * 1024):
    """The smallest address-space limit in [low, high] at which passes(limit)
    holds, to within step bytes; a larger limit never makes a run fail."""
    if not passes(high):
        raise AssertionError(f"fails even with {high // MiB} MiB of address space")
    while high - low > step:
        middle = (low + high) // 2
        if passes(middle):
            high = middle
        else:
            low = middle
    return high


class OutOfMemory(unittest.TestCase):
    """The self-test needs about 1 MiB of table, a derivation 16 MiB: under an
    address-space limit between the two, the derivation's table cannot be had."""

    @classmethod
    def setUpClass(cls):
        if not ADDRESS_LIMIT:
            raise unittest.SkipTest("address space is not the program's own here")

        def self_test_passes(limit):
            # A command-line error comes after the self-test, and only then.
            result = run_with_address_limit(["a", "b"], limit)
            return (result is not None and result.returncode == 1
                    and result.stdout == PASSWORD_TWICE)

        def derivation_passes(limit):
            result = run_with_address_limit(["1i"], limit)
            return result is not None and result.returncode == 0 and result.stderr == b""

        high = largest_limit()
        cls.self_test_limit = smallest_limit(self_test_passes, 0, high)
        cls.derivation_limit = smallest_limit(derivation_passes, cls.self_test_limit, high)
        # Half-way between the two: room to spare on both sides.
        cls.between = (cls.self_test_limit + cls.derivation_limit) // 2
        print(f"address space: self-test from {cls.self_test_limit / MiB:.2f} MiB, "
              f"derivation from {cls.derivation_limit / MiB:.2f} MiB", file=sys.stderr)

    def test_limits_are_the_tables_apart(self):
        # The derivation's table is 16 MiB, the self-test's largest 1 MiB.
        gap = self.derivation_limit - self.self_test_limit
        self.assertGreater(gap, 12 * MiB)
        self.assertLess(gap, 20 * MiB)

    def test_report_stops_after_its_parameter_lines(self):
        salt = "ABCDEF0123456789" * 4
        cases = [
            (["1i"], model.parameter_lines(b"", None, count=1)),
            (["pw", salt, "5s"], model.parameter_lines(b"pw", bytes.fromhex(salt), seconds=5)),
        ]
        for args, parameter_lines in cases:
            with self.subTest(args=args):
                result = run_with_address_limit(args, self.between)
                self.assertIsNotNone(result)
                self.assertEqual(result.stderr, OUT_OF_MEMORY)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, parameter_lines)


class StandardOutputFaults(unittest.TestCase):
    """A failed write is not an error to the program: whatever becomes of its
    output, it runs to its end and exits with its own code."""

    def assert_clean_end(self, result, code=0):
        self.assertEqual(result.returncode, code, "a negative code is a signal")
        self.assertEqual(result.stderr, b"")

    def test_reader_leaves_after_ten_bytes(self):
        process = subprocess.Popen(COMMAND + ["2i"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        with process:
            head = b""
            while len(head) < 10:
                chunk = process.stdout.read1(10 - len(head))
                if not chunk:
                    break
                head += chunk
            process.stdout.close()  # the result lines are written after this
            stderr = process.stderr.read()
            code = process.wait(timeout=60)
        self.assertEqual(head, b"\r\n  Passwo")
        self.assertEqual(code, 0, "a negative code is a signal")
        self.assertEqual(stderr, b"")

    def test_reader_gone_before_the_start(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = run(["1i"], stdout=write_end)
        finally:
            os.close(write_end)
        self.assert_clean_end(result)

    def test_device_full(self):
        with open("/dev/full", "wb") as full:
            result = run(["1i"], stdout=full)
        self.assert_clean_end(result)

    def test_closed(self):
        result = run(["1i"], preexec_fn=lambda: os.close(1))
        self.assert_clean_end(result)

    def test_closed_with_an_error_to_report(self):
        result = run(["a", "b"], preexec_fn=lambda: os.close(1))
        self.assert_clean_end(result, code=1)


class StandardInputNotAConsole(unittest.TestCase):
    """Without parameters the program prompts for ENTER; when standard input
    is not a console it ends at once after the prompt, with exit code 0."""

    def test_closed_null_device_or_silent_pipe(self):
        # A pipe that stays open and silent would block a reader for good;
        # /dev/null would not. Each run derives for 5 seconds: all at once.
        read_end, write_end = os.pipe()
        started = time.monotonic()
        runs = {
            "closed": subprocess.Popen(COMMAND, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       preexec_fn=lambda: os.close(0)),
            "/dev/null": subprocess.Popen(COMMAND, stdin=subprocess.DEVNULL,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE),
            "silent pipe": subprocess.Popen(COMMAND, stdin=read_end,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE),
        }
        os.close(read_end)
        try:
            for name, process in runs.items():
                with self.subTest(stdin=name):
                    stdout, stderr = process.communicate(timeout=60)
                    self.assertEqual(process.returncode, 0)
                    self.assertEqual(stderr, b"")
                    self.assertTrue(stdout.startswith(USAGE))
                    self.assertIn(b"  Duration: 5 seconds\r\n", stdout)
                    self.assertTrue(stdout.endswith(PROMPT), stdout[-120:])
        finally:
            os.close(write_end)
            for process in runs.values():
                process.kill()
                process.wait()
        # Five seconds of derivation and start-up, not a wait for input.
        self.assertLess(time.monotonic() - started, 30)


def main():
    global COMMAND, USAGE, ADDRESS_LIMIT
    parser = argparse.ArgumentParser()
    parser.add_argument("--usage", required=True)
    parser.add_argument("--no-address-limit", action="store_true")
    parser.add_argument("command", nargs="+")
    options, rest = parser.parse_known_args()
    COMMAND = options.command
    ADDRESS_LIMIT = not options.no_address_limit
    with open(options.usage, "rb") as f:
        USAGE = f.read()
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
