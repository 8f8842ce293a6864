#!/usr/bin/env python3
"""The report of the built program, end to end: a one-iteration run whose key
is checked against Python's own scrypt, and a run without parameters (usage,
the 5-second report, the prompt, exit code 0 with standard input not a
terminal)."""
import subprocess
import sys

import vardhash_model as model
from checks import check, report

PROMPT = b"\r\n ... press ENTER to exit.\r\n"


def run(command, args):
    return subprocess.run(command + args, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=600)


def test_one_iteration(command):
    salt = "00112233445566778899AABBCCDDEEFF0F1E2D3C4B5A69788796A5B4C3D2E1F0"
    result = run(command, ["hunter2", salt, "1i"])
    expected = model.report(b"hunter2", bytes.fromhex(salt), count=1)
    check("1i exit code", result.returncode == 0, result.returncode)
    check("1i report", model.mask_elapsed(result.stdout) == expected, result.stdout)
    check("1i stderr", result.stderr == b"", result.stderr)


def test_without_parameters(command, usage):
    result = run(command, [])
    out = result.stdout
    check("no parameters: exit code", result.returncode == 0, result.returncode)
    check("no parameters: usage first", out.startswith(usage), out[:200])
    runs = model.reported_runs(out)
    check("no parameters: at least one run", runs >= 1, runs)
    expected = usage + model.report(b"", None, seconds=5, runs=runs) + PROMPT
    check("no parameters: report and prompt", model.mask_elapsed(out) == expected,
          out[len(usage):])
    check("no parameters: ran past the deadline", model.elapsed_ms(out) >= 5000, out[-120:])
    check("no parameters: stderr", result.stderr == b"", result.stderr)


def main():
    usage_path, command = sys.argv[1], sys.argv[2:]
    with open(usage_path, "rb") as f:
        usage = f.read()
    test_one_iteration(command)
    test_without_parameters(command, usage)
    return report()


if __name__ == "__main__":
    sys.exit(main())
