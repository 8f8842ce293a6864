"""The binding leaves no copy of a secret behind: a core of a Python
process taken right after its derivations holds neither the password's
bytes (the binding's UTF-8 of a str included) nor any run's output nor the
key.

Each secret is looked for in 16-byte pieces. The process, under gdb, derives with a bytearray password and with a str
one (its characters Latin-1 ones, so Python keeps them one byte each and
their UTF-8 exists only where the binding encoded it), then wipes what is
its own to wipe (the bytearray, the key it was handed) and stops itself
with SIGUSR1, where gdb takes the core. The secrets are computed here with
hashlib's scrypt, never the package's.
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

from conftest import model

iterated_key, run_outputs = model().iterated_key, model().run_outputs
from memory_at_exit_test import MARKER, MARKER_NAME, memory_segments  # noqa: E402

SALT = bytes.fromhex("5d0c93a1e2f4b6078899aabbccddeeff00112233445566778899aabbccddeeff")
RUNS = 2
LENGTH = 40
PIECE = 16

# The child makes its passwords byte by byte (small ints and one-character
# strings are Python's own shared objects), so that no other copy of them
# ever exists in its memory.
CHILD = r"""
import ctypes, os, signal, sys
import vardhash

SALT = bytes.fromhex(sys.argv[1])

def wipe_bytes(data):
    # The caller's own copy of the key: Python cannot wipe a bytes object,
    # so the test reaches into it.
    ctypes.memset(id(data) + sys.getsizeof(b"") - 1, 0, len(data))

password = bytearray({length})
for i in range({length}):
    password[i] = 0x61 + (i * 7) % 26
result = vardhash.derive(password, SALT, iterations={runs})
wipe_bytes(result.key)
for i in range({length}):
    password[i] = 0
text = "".join(chr(0xC0 + (i * 5) % 60) for i in range({length}))
result = vardhash.derive(text, SALT, iterations={runs})
wipe_bytes(result.key)
del result
os.kill(os.getpid(), signal.SIGUSR1)
""".format(length=LENGTH, runs=RUNS)


def passwords():
    raw = bytes(0x61 + (i * 7) % 26 for i in range(LENGTH))
    text = "".join(chr(0xC0 + (i * 5) % 60) for i in range(LENGTH))
    return {"the bytearray password": raw, "the str password's UTF-8": text.encode("utf-8")}


def secrets():
    found = {}
    for name, password in passwords().items():
        found[name] = password
        found[f"{name}: the key"] = iterated_key(password, SALT, RUNS)
        for k, output in enumerate(run_outputs(password, SALT, RUNS), start=1):
            found[f"{name}: run {k}'s output"] = output
    return found


def pieces(secret):
    """The secret's 16-byte pieces, one after another, the last one ending
    with it: a freed block keeps most of what it held, though the allocator
    writes its own pointers over its first bytes."""
    starts = list(range(0, len(secret) - PIECE + 1, PIECE))
    if starts[-1] != len(secret) - PIECE:
        starts.append(len(secret) - PIECE)
    return [(start, secret[start:start + PIECE]) for start in starts]


def core_after_derive(folder):
    core = Path(folder) / "python.core"
    script = Path(folder) / "child.py"
    script.write_text(CHILD)
    command = ["gdb", "-batch", "-nx", "-ex", "set pagination off", "-ex", "run",
               "-ex", f"gcore {core}", "-ex", "kill",
               "--args", sys.executable, str(script), SALT.hex()]
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=100,
                            env=dict(os.environ, **{MARKER_NAME: MARKER.decode()}), check=False)
    if not core.exists():
        pytest.fail("gdb wrote no core:\n" + result.stdout.decode(errors="replace")
                    + result.stderr.decode(errors="replace"))
    assert b"SIGUSR1" in result.stdout, result.stdout.decode(errors="replace")
    return core.read_bytes()


def test_no_secret_in_the_core():
    with tempfile.TemporaryDirectory() as folder:
        segments = list(memory_segments(core_after_derive(folder)))
    assert any(MARKER in data for _, data in segments), "the scan does not see the memory"
    found = {}
    for what, secret in secrets().items():
        for offset, piece in pieces(secret):
            places = [hex(start + data.find(piece)) for start, data in segments if piece in data]
            if places:
                found[f"{what}, bytes {offset} to {offset + len(piece)}"] = places
    assert not found
