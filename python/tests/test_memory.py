"""The binding leaves no copy of a secret behind: a core of a Python
process taken right after its derivations holds neither the password's
bytes (the binding's UTF-8 of a str included) nor any run's output nor the
key; and the stack holds none of them, neither right where a derivation
has returned (test_no_secret_on_the_stack) nor later, when the dynamic
linker has saved every vector register there.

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


# The stack, read by gdb twice: right after the extension's derive has
# returned (what lies below the stack pointer is what its frames and the
# library's left), and at the end, once the interpreter has called
# functions of its own for the first time, which the dynamic linker binds
# by saving every vector register on the stack. The child finds the C
# function behind _vardhash.derive (its PyMethodDef's ml_meth) and writes
# its address for gdb before it derives; gdb stops at its entry, runs it to
# its return and reads the 64 KiB below.
STACK_CHILD = r"""
import ctypes, os, signal, sys
import vardhash
from vardhash import _vardhash

SALT = bytes.fromhex(sys.argv[1])
method_def = ctypes.c_void_p.from_address(id(_vardhash.derive) + 2 * ctypes.sizeof(ctypes.c_void_p)).value
function = ctypes.c_void_p.from_address(method_def + ctypes.sizeof(ctypes.c_void_p)).value
with open(sys.argv[2], "w") as file:
    file.write(hex(function))
os.kill(os.getpid(), signal.SIGUSR1)
password = bytearray({length})
for i in range({length}):
    password[i] = 0x61 + (i * 7) % 26
result = vardhash.derive(password, SALT, iterations={runs})
os.kill(os.getpid(), signal.SIGUSR2)
""".format(length=LENGTH, runs=RUNS)

STACK_SCRIPT = r"""
import gdb
folder = FOLDER
gdb.execute("set pagination off")
gdb.execute("handle SIGUSR1 stop nopass")
gdb.execute("handle SIGUSR2 stop nopass")
gdb.execute("run", to_string=True)
address = int(open(folder + "/address").read(), 16)
gdb.execute("break *%#x" % address, to_string=True)
gdb.execute("continue", to_string=True)
gdb.execute("delete", to_string=True)
gdb.execute("finish", to_string=True)
inferior = gdb.selected_inferior()
sp = int(gdb.parse_and_eval("$sp"))
open(folder + "/returned", "wb").write(bytes(inferior.read_memory(sp - 65536, 65536)))
gdb.execute("continue", to_string=True)
for line in open("/proc/%d/maps" % inferior.pid):
    if line.rstrip().endswith("[stack]"):
        start, end = (int(x, 16) for x in line.split()[0].split("-"))
        open(folder + "/stack", "wb").write(bytes(inferior.read_memory(start, end - start)))
gdb.execute("kill")
"""


def stack_after_derive(folder):
    """(the 64 KiB below the stack pointer as derive returned, the whole
    stack at the end)."""
    script = Path(folder) / "stack.py"
    script.write_text(STACK_SCRIPT.replace("FOLDER", repr(str(folder))))
    child = Path(folder) / "child.py"
    child.write_text(STACK_CHILD)
    command = ["gdb", "-batch", "-nx", "-x", str(script),
               "--args", sys.executable, str(child), SALT.hex(), str(Path(folder) / "address")]
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=100,
                            env=dict(os.environ, **{MARKER_NAME: MARKER.decode()}), check=False)
    returned, stack = Path(folder) / "returned", Path(folder) / "stack"
    if not (returned.exists() and stack.exists()):
        pytest.fail("gdb read no stack:\n" + result.stdout.decode(errors="replace")
                    + result.stderr.decode(errors="replace"))
    return returned.read_bytes(), stack.read_bytes()


def test_no_secret_on_the_stack():
    with tempfile.TemporaryDirectory() as folder:
        returned, stack = stack_after_derive(folder)
    assert MARKER in stack, "the scan does not see the stack"
    password = passwords()["the bytearray password"]
    secrets = {"the password": password, "the key": iterated_key(password, SALT, RUNS)}
    for k, output in enumerate(run_outputs(password, SALT, RUNS), start=1):
        secrets[f"run {k}'s output"] = output
    found = [f"{what}, bytes {offset} to {offset + len(piece)}, {where}"
             for what, secret in secrets.items() for offset, piece in pieces(secret)
             for where, data in [("below derive's return", returned), ("at the end", stack)]
             if piece in data]
    assert not found
