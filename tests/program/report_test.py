#!/usr/bin/env python3
"""The report of the built program, end to end: a one-iteration run whose key
is checked against Python's own scrypt, and a run without parameters (usage,
the 5-second report, the prompt, exit code 0 with standard input not a
terminal)."""
import hashlib
import re
import subprocess
import sys

from checks import check, report


def chained_key(password, salt, iterations):
    key = bytes(32)
    for _ in range(iterations):
        salt = hashlib.scrypt(password, salt=salt, n=512, r=256, p=1, dklen=32,
                              maxmem=64 << 20)
        key = bytes(a ^ b for a, b in zip(key, salt))
    return key.hex()


def run(command, args):
    return subprocess.run(command + args, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=600)


ELAPSED = rb"   Elapsed: (\d{1,3}(,\d{3})*)\.\d{3} seconds\r\n"


def test_one_iteration(command):
    salt = "00112233445566778899AABBCCDDEEFF0F1E2D3C4B5A69788796A5B4C3D2E1F0"
    result = run(command, ["hunter2", salt, "1i"])
    expected = (b"\r\n  Password: hunter2\r\n      Salt: " + salt.lower().encode()
                + b"\r\nIterations: 1\r\n\r\nOutput Key: "
                + chained_key(b"hunter2", bytes.fromhex(salt), 1).encode()
                + b"\r\nIterations: 1\r\n")
    out = result.stdout
    check("1i exit code", result.returncode == 0, result.returncode)
    check("1i report", out.startswith(expected), out)
    check("1i elapsed line", re.fullmatch(ELAPSED, out[len(expected):]) is not None, out)
    check("1i stderr", result.stderr == b"", result.stderr)


def test_without_parameters(command, usage):
    result = run(command, [])
    out = result.stdout
    check("no parameters: exit code", result.returncode == 0, result.returncode)
    check("no parameters: usage first", out.startswith(usage), out[:200])
    report = out[len(usage):]
    head = (b"\r\n  Password: <null>\r\n      Salt: <null>\r\n  Duration: 5 seconds\r\n"
            b"\r\nOutput Key: ")
    check("no parameters: report head", report.startswith(head), report)
    prompt = b"\r\n ... press ENTER to exit.\r\n"
    check("no parameters: prompt last", report.endswith(prompt), report[-80:])
    match = re.search(rb"Iterations: (\d{1,3}(?:,\d{3})*)\r\n   Elapsed: ([\d,]+)\.(\d{3}) "
                      rb"seconds\r\n", report)
    check("no parameters: result lines", match is not None, report)
    if match:
        runs = int(match.group(1).replace(b",", b""))
        seconds = int(match.group(2).replace(b",", b""))
        check("no parameters: at least one run", runs >= 1, runs)
        check("no parameters: ran past the deadline", seconds >= 5, seconds)
        key = report[len(head):len(head) + 64].decode()
        check("no parameters: key", key == chained_key(b"", b"", runs), key)


def main():
    usage_path, command = sys.argv[1], sys.argv[2:]
    with open(usage_path, "rb") as f:
        usage = f.read()
    test_one_iteration(command)
    test_without_parameters(command, usage)
    return report()


if __name__ == "__main__":
    sys.exit(main())
