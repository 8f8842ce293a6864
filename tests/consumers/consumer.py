#!/usr/bin/env python3
"""Vardhash's shared library from Python, through ctypes alone, as a user
of the library in any language with a foreign-function interface would
call it: no header, only the functions' signatures as vardhash.h gives
them.

    consumer.py LIBRARY KNOWN_ANSWERS

Checks the keys of the known-answer file's cases of up to two runs through
vardhash_derive, and the first case of two runs through a duration
derivation stopped by its callback and through the steps; exits 0 when
every key is as known.
"""
import ctypes
import sys

KEY_BYTES = 32
PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint64)


def load(path):
    lib = ctypes.CDLL(path)
    lib.vardhash_version.restype = ctypes.c_char_p
    lib.vardhash_strerror.restype = ctypes.c_char_p
    lib.vardhash_strerror.argtypes = [ctypes.c_int]
    lib.vardhash_derive.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                    ctypes.c_uint32, ctypes.c_char_p]
    lib.vardhash_derive_timed.argtypes = [
        ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_uint64, PROGRESS,
        ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_uint32),
        ctypes.POINTER(ctypes.c_uint64)]
    lib.vardhash_begin.argtypes = [ctypes.POINTER(ctypes.c_void_p), ctypes.c_char_p,
                                   ctypes.c_size_t, ctypes.c_char_p, ctypes.c_uint32]
    lib.vardhash_next_run.argtypes = [ctypes.c_void_p]
    lib.vardhash_runs.argtypes = [ctypes.c_void_p]
    lib.vardhash_runs.restype = ctypes.c_uint32
    lib.vardhash_end.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                 ctypes.POINTER(ctypes.c_uint32), ctypes.POINTER(ctypes.c_uint64)]
    return lib


def cases(path):
    with open(path) as file:
        for line in file:
            if line.startswith("#") or not line.strip():
                continue
            runs, password, salt, key = line.split()
            yield (int(runs), b"" if password == "-" else bytes.fromhex(password),
                   None if salt == "-" else bytes.fromhex(salt), bytes.fromhex(key))


def derive(lib, password, salt, runs):
    key = ctypes.create_string_buffer(KEY_BYTES)
    status = lib.vardhash_derive(password, len(password), salt, runs, key)
    return status, key.raw


def derive_stopped(lib, password, salt, runs):
    """A duration derivation of 30 seconds, stopped by its callback first."""
    key = ctypes.create_string_buffer(KEY_BYTES)
    made = ctypes.c_uint32()
    stop = PROGRESS(lambda _context, done, _elapsed_ms: int(done >= runs))
    status = lib.vardhash_derive_timed(password, len(password), salt, 30_000, stop, None,
                                       key, ctypes.byref(made), None)
    return status, key.raw, made.value


def derive_in_steps(lib, password, salt, runs):
    """Steps of a derivation of ten runs, ended after runs of them."""
    derivation = ctypes.c_void_p()
    status = lib.vardhash_begin(ctypes.byref(derivation), password, len(password), salt, 10)
    while status >= 0 and lib.vardhash_runs(derivation) < runs:
        status = lib.vardhash_next_run(derivation)
    key = ctypes.create_string_buffer(KEY_BYTES)
    made = ctypes.c_uint32()
    if derivation:
        lib.vardhash_end(derivation, key, ctypes.byref(made), None)
    return (status if status < 0 else 0), key.raw, made.value


def main():
    lib = load(sys.argv[1])
    failures, checked, other_forms = [], 0, 0
    for runs, password, salt, expected in cases(sys.argv[2]):
        if runs > 2:
            continue
        status, key = derive(lib, password, salt, runs)
        if status != 0 or key != expected:
            failures.append(f"vardhash_derive: {lib.vardhash_strerror(status).decode()}, "
                            f"{key.hex()} for {expected.hex()}")
        checked += 1
        if runs == 2 and other_forms == 0:
            other_forms += 1
            for form, (status, key, made) in (
                    ("a duration run stopped by its callback",
                     derive_stopped(lib, password, salt, runs)),
                    ("steps ended between runs", derive_in_steps(lib, password, salt, runs))):
                if status != 0 or key != expected or made != runs:
                    failures.append(f"{form}: status {status}, {made} runs, {key.hex()}")
    for failure in failures:
        print("FAIL", failure)
    print(f"library {lib.vardhash_version().decode()} from Python: {checked} known keys "
          f"through vardhash_derive, {other_forms} case through the duration form and the "
          f"steps; {len(failures)} failure(s)")
    return 0 if not failures and checked and other_forms == 1 else 1


if __name__ == "__main__":
    sys.exit(main())
