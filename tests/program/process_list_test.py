#!/usr/bin/env python3
"""The password in the process list: while the program derives, any user can
read its command line in /proc/<pid>/cmdline (and through it in ps). Once the
program has read its arguments, that shows the program name and nothing
else; the report still shows the password as it was typed.

    process_list_test.py vardhash
"""
import subprocess
import sys

from checks import check, report

PASSWORD = b"recognisable-Pa55word-3a7f"
# The last parameter line: it is written after the command line was read and
# before the 3-second run, while the process is certainly alive.
PARAMETERS_END = b"  Duration: 3 seconds\r\n"


def main():
    program = sys.argv[1]
    process = subprocess.Popen([program, PASSWORD.decode(), "3s"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    with process:
        head = b""
        while not head.endswith(PARAMETERS_END):
            chunk = process.stdout.read1(4096)
            if not chunk:
                break
            head += chunk
        with open(f"/proc/{process.pid}/cmdline", "rb") as f:
            cmdline = f.read()
        rest = process.stdout.read()
        stderr = process.stderr.read()
        code = process.wait(timeout=60)

    name, _, arguments = cmdline.partition(b"\0")
    check("read while running", head.endswith(PARAMETERS_END) and cmdline != b"", head)
    check("the password is not in the process list", PASSWORD not in cmdline, cmdline)
    check("the arguments are wiped", arguments.strip(b"\0") == b"", cmdline)
    check("the program name stays", name == program.encode(), cmdline)
    check("the report shows the password", head.startswith(b"\r\n  Password: " + PASSWORD + b"\r\n"),
          head)
    check("the run completes", b"\r\nOutput Key: " in rest and code == 0, (code, rest))
    check("standard error", stderr == b"", stderr)
    return report()


if __name__ == "__main__":
    sys.exit(main())
