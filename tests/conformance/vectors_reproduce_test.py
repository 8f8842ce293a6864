#!/usr/bin/python3
"""The vector files and known-answers.txt are what their generator makes:
testdata/make-vectors.py, run again into a scratch folder, writes every
file byte for byte as it is in testdata/."""
import os
import subprocess
import sys
import tempfile

TESTDATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testdata")
FILES = ("known-answers.txt", "vectors/derivation.json", "vectors/scrypt-internals.json",
         "vectors/command-line.json", "vectors/accumulated.json")


def main():
    with tempfile.TemporaryDirectory(prefix="vardhash-vectors-") as out:
        subprocess.run([sys.executable, os.path.join(TESTDATA, "make-vectors.py"), "--out", out],
                       check=True, timeout=1200)
        failures = 0
        for name in FILES:
            with open(os.path.join(TESTDATA, name), "rb") as f:
                kept = f.read()
            with open(os.path.join(out, name), "rb") as f:
                made = f.read()
            if kept != made:
                failures += 1
                at = next((i for i, (a, b) in enumerate(zip(kept, made)) if a != b),
                          min(len(kept), len(made)))
                print(f"FAIL {name}: the generator writes other bytes from byte {at} "
                      f"({len(made)} bytes made, {len(kept)} kept)")
            else:
                print(f"{name}: as generated ({len(kept):,} bytes)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
