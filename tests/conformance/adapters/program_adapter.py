#!/usr/bin/env python3
"""The program as vardhash-conformance's function adapter: each request as
a command line, "PASSWORD SALT Ni" (the password left out when empty, the
salt when there is none), and the key read from the report's Output Key.
The program is started by the name `vardhash`, as from the PATH, which
leaves it the room of the line the vectors reckon with. Only requests a
command line can carry may be sent: the derivation vectors' LibraryOnly
and ReadAs... cases are left out by the caller.

    program_adapter.py PROGRAM
"""
import re
import subprocess
import sys

from protocol import serve

OUTPUT_KEY = re.compile(rb"\r\nOutput Key: ([0-9a-f]{64})\r\n")


def main():
    program = sys.argv[1]

    def derive(password, salt, n):
        arguments = ([password] if password else []) + \
            ([salt.hex().encode()] if salt is not None else []) + [b"%di" % n]
        result = subprocess.run([b"vardhash"] + arguments, executable=program,
                                stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=600, check=False)
        found = OUTPUT_KEY.search(result.stdout)
        if result.returncode != 0 or not found:
            raise RuntimeError(f"the program refused {arguments!r}: {result.stdout!r}")
        return bytes.fromhex(found.group(1).decode())
    serve(derive)


if __name__ == "__main__":
    main()
