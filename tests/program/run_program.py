#!/usr/bin/env python3
"""Runs the built program and checks its exit codes and exact output on the
command-line paths: usage, every command-line error, the length limit, and
a reader that goes away.

    run_program.py --usage resources/usage.txt -- [emulator ...] vardhash
"""
import argparse
import os
import subprocess
import sys

from checks import check, report
from command_line_model import (COUNT_TWICE, NOT_CARRIED as UNCARRYABLE,  # noqa: F401
                                PASSWORD_TWICE, PROMPT, SALT_TWICE, TOO_LONG)
SALT = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff"


def run(command, args, stdout=subprocess.PIPE):
    return subprocess.run(command + args, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=120)


def name_length(program):
    """Length of the program name as the rebuilt command line writes it."""
    quoted = " " in program or '"' in program
    return len(program.replace('"', "")) + (2 if quoted else 0)


def expect_exact(command, name, args, code, stdout):
    result = run(command, args)
    check(name, result.returncode == code, f"exit code {result.returncode}, wanted {code}")
    check(name, result.stdout == stdout, f"stdout {result.stdout!r}, wanted {stdout!r}")
    check(name, result.stderr == b"", f"stderr {result.stderr!r}")


def test_errors(command):
    cases = [
        ("two passwords", ["a", "b"], PASSWORD_TWICE),
        ("two empty passwords", ["", ""], PASSWORD_TWICE),
        ("digits, then a letter apart", ["5", "s"], PASSWORD_TWICE),
        ("two salts", [SALT, SALT.lower()], SALT_TWICE),
        ("duration then count", ["5s", "10i"], COUNT_TWICE),
        ("count then duration", ["10i", "5s"], COUNT_TWICE),
        ("two durations", ["5s", "6S"], COUNT_TWICE),
        ("both quote kinds", ["a \"b' c"], UNCARRYABLE),
        ("both quote kinds after an error-free token", ["1i", "'\""], UNCARRYABLE),
    ]
    for name, args, message in cases:
        expect_exact(command, name, args, 1, message)


def test_length_limit(command):
    room = 300 - name_length(command[-1])
    # " 1i " and a password fill the line to exactly 300 bytes.
    at_limit = ["1i", "p" * (room - 4)]
    result = run(command, at_limit)
    check("300 bytes", result.returncode == 0, f"exit code {result.returncode}")
    check("300 bytes", b"Vardhash Error" not in result.stdout, repr(result.stdout[:200]))
    # One byte more: rejected, although every token is valid.
    expect_exact(command, "301 bytes", ["1i", "p" * (room - 3)], 1, TOO_LONG)
    # The length test comes before the tokens are looked at.
    expect_exact(command, "301 bytes, two passwords", ["a", "p" * (room - 2)], 1, TOO_LONG)
    expect_exact(command, "far beyond the limit", ["p" * 100000], 1, TOO_LONG)
    # Also before an argument that cannot be carried, counted in quotes.
    expect_exact(command, "301 bytes with both quote kinds", ["a \"b' c", "p" * (room - 10)],
                 1, TOO_LONG)
    expect_exact(command, "300 bytes with both quote kinds", ["a \"b' c", "p" * (room - 11)],
                 1, UNCARRYABLE)
    expect_exact(command, "far beyond, both quote kinds last", ["x" * 300, "a \"b' c"],
                 1, TOO_LONG)


def test_usage(command, usage):
    result = run(command, [])
    out = result.stdout
    check("usage", result.returncode == 0, f"exit code {result.returncode}")
    check("usage", out.startswith(usage), repr(out[:120]))
    check("usage", out.endswith(PROMPT), repr(out[-120:]))
    check("usage", result.stderr == b"", repr(result.stderr))


def test_parameters_mean_no_prompt(command):
    for args in (["3i"], ["", "1i"]):
        result = run(command, args)
        name = f"parameters {args!r}"
        check(name, result.returncode == 0, f"exit code {result.returncode}")
        check(name, b"press ENTER" not in result.stdout, repr(result.stdout))
        check(name, b"Usage:" not in result.stdout, repr(result.stdout))


def test_reader_gone(command):
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        result = run(command, ["a", "b"], stdout=write_end)
    finally:
        os.close(write_end)
    check("reader gone", result.returncode == 1,
          f"exit code {result.returncode} (a signal is negative)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--usage", required=True)
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    with open(options.usage, "rb") as f:
        usage = f.read()
    command = options.command
    test_errors(command)
    test_length_limit(command)
    test_usage(command, usage)
    test_parameters_mean_no_prompt(command)
    test_reader_gone(command)
    return report()


if __name__ == "__main__":
    sys.exit(main())
