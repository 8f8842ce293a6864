#!/usr/bin/env python3
"""Nothing secret is left in the program's memory when it ends.

The program runs under gdb, which stops it at its exit_group system call,
the last thing a process does, and writes a core of it there (gcore). The
memory the core holds (its PT_LOAD segments; the notes are gdb's own record
of the command line, not the process's memory) must hold no copy of the
password, of any run's output, of the first block that PBKDF2 spreads each
run's password and salt over (the table's first block, a cheap test of a
guess), or of the key, as bytes or as the hexadecimal the report shows.
Each is computed here with Python's hashlib, never the program's engine.

    memory_at_exit_test.py PROGRAM

A short password and one longer than a SHA-256 block (which HMAC hashes
into its key) are tried, with a salt and two runs each.
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from checks import check, report  # noqa: E402
from vardhash_model import KEY_LEN, MAXMEM, N, R, iterated_key, run_outputs  # noqa: E402

SALT = bytes.fromhex("8c3e4a01f2d9b7665a0e9c1d2b3f4a5968778695a4b3c2d1e0f1a2b3c4d5e6f7")
RUNS = 2
PASSWORDS = [
    b"core-scan-hunter2",
    b"core-scan-" + bytes(range(0x41, 0x41 + 26)) * 3 + b"-longer-than-one-block",
]
# An environment variable the program is started with: its value lies in
# the process's own stack, so finding it proves that the scan sees the
# memory at all.
MARKER_NAME = "VARDHASH_MEMORY_SCAN_MARKER"
MARKER = b"memory-scan-marker-5f1c0e"

PT_LOAD = 1


def memory_segments(core):
    """The file contents of the core's PT_LOAD segments (ELF64, little
    endian, as on the machines this test runs on)."""
    if core[:4] != b"\x7fELF" or core[4] != 2 or core[5] != 1:
        raise ValueError("not a 64-bit little-endian ELF core")
    phoff, = struct.unpack_from("<Q", core, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", core, 0x36)
    for i in range(phnum):
        p_type, _flags, p_offset, p_vaddr, _paddr, p_filesz = struct.unpack_from(
            "<IIQQQQ", core, phoff + i * phentsize)
        if p_type == PT_LOAD and p_filesz:
            yield p_vaddr, core[p_offset:p_offset + p_filesz]


def core_at_exit(program, arguments, folder):
    """The core of the program, taken as it makes its exit_group call."""
    core = Path(folder) / "vardhash.core"
    command = ["gdb", "-batch", "-nx",
               "-ex", "set pagination off",
               "-ex", "catch syscall exit_group",
               "-ex", "run",
               "-ex", f"gcore {core}",
               "-ex", "kill",
               "--args", program, *arguments]
    environment = dict(os.environ, **{MARKER_NAME: MARKER.decode()})
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                            env=environment, timeout=300, check=False)
    if not core.exists():
        raise RuntimeError("gdb wrote no core:\n" + result.stdout.decode(errors="replace")
                           + result.stderr.decode(errors="replace"))
    return result.stdout, core.read_bytes()


def secrets_of(password, salt, runs):
    """Every value of the derivation that must not outlive it, by name."""
    outputs = run_outputs(password, salt, runs)
    key = iterated_key(password, salt, runs)
    secrets = {"the password": password, "the key": key,
               "the key's hexadecimal": key.hex().encode()}
    run_salts = [salt] + outputs[:-1]
    for k, (output, run_salt) in enumerate(zip(outputs, run_salts), start=1):
        secrets[f"run {k}'s output"] = output
        first_block = hashlib.pbkdf2_hmac("sha256", password, run_salt, 1, 128 * R)[:64]
        secrets[f"run {k}'s first table block"] = first_block
    return secrets


def main():
    program = sys.argv[1]
    # The model's parameters are the program's.
    assert (N, R, KEY_LEN) == (512, 256, 32) and MAXMEM >= 128 * R * N
    for password in PASSWORDS:
        name = f"{len(password)}-byte password"
        with tempfile.TemporaryDirectory() as folder:
            output, core = core_at_exit(program, [password, SALT.hex(), f"{RUNS}i"], folder)
        expected_key = iterated_key(password, SALT, RUNS).hex().encode()
        check(f"{name}: the run", b"Output Key: " + expected_key in output,
              "the report under gdb does not show the expected key")
        segments = list(memory_segments(core))
        check(f"{name}: the scan", any(MARKER in data for _, data in segments),
              "the core's memory does not even hold the process's environment")
        for what, secret in secrets_of(password, SALT, RUNS).items():
            places = [hex(start + data.find(secret)) for start, data in segments
                      if secret in data]
            check(f"{name}: {what}", not places, "found at " + ", ".join(places))
        print(f"{name}: scanned {sum(len(d) for _, d in segments):,} bytes of memory")
    return report()


if __name__ == "__main__":
    sys.exit(main())
