"""What the program must give, computed from the definition alone: the
iterated key with Python's hashlib.scrypt (OpenSSL underneath, never the
program's own engine) and the report the program writes around it. The one
model behind the program tests, the Windows cases and the known answers.

    key    = D1 xor ... xor Dn
    D1     = scrypt(P, S,  N = 512, r = 256, p = 1, dkLen = 32)
    D(k+1) = scrypt(P, Dk, N = 512, r = 256, p = 1, dkLen = 32)

S is the 32-byte salt when one is given and the empty string when none is
(salt None here).
"""
import hashlib
import re
import threading

N, R, P, KEY_LEN = 512, 256, 1, 32
# scrypt needs 128 * r * N = 16 MiB at this cost; hashlib's default cap is
# lower, so it is raised.
MAXMEM = 64 << 20

# The runs of every chain computed so far, by password and first salt: a
# longer chain reuses the runs of a shorter one. Tests check their runs from
# several threads, so a chain is extended under the lock: two threads that
# both found it empty would otherwise both append D1, and a chain [D1, D1]
# gives the key of two runs as zero.
_chains = {}
_chains_lock = threading.Lock()


def run_outputs(password, salt, runs):
    """D1 .. Dn of the chain."""
    first_salt = salt if salt is not None else b""
    with _chains_lock:
        chain = _chains.setdefault((password, first_salt), [])
        while len(chain) < runs:
            chain.append(hashlib.scrypt(password, salt=chain[-1] if chain else first_salt,
                                        n=N, r=R, p=P, dklen=KEY_LEN, maxmem=MAXMEM))
        return chain[:runs]


def iterated_key(password, salt, runs):
    """The 32-byte key of runs chained runs."""
    key = bytes(KEY_LEN)
    for output in run_outputs(password, salt, runs):
        key = bytes(a ^ b for a, b in zip(key, output))
    return key


# ---- the report ---------------------------------------------------------------

# The one value that differs from run to run, and what stands for it.
ELAPSED = re.compile(rb"   Elapsed: ([0-9]{1,3}(?:,[0-9]{3})*)\.([0-9]{3}) seconds\r\n")
MASKED_ELAPSED = b"   Elapsed: #.### seconds\r\n"
RUN_COUNT = re.compile(rb"\r\nIterations: ([0-9]{1,3}(?:,[0-9]{3})*)\r\n   Elapsed: ")


def grouped(value):
    return f"{value:,}".encode()


def lines(*texts):
    return b"".join(text + b"\r\n" for text in texts)


def parameter_lines(password, salt, count=None, seconds=None):
    """Lines 1 to 4, written before the first run: a count, or else a
    duration in seconds."""
    timing = (b"Iterations: " + grouped(count) if count is not None
              else b"  Duration: " + grouped(seconds) + b" seconds")
    return lines(b"",
                 b"  Password: " + (password or b"<null>"),
                 b"      Salt: " + (salt.hex().encode() if salt is not None else b"<null>"),
                 timing)


def report(password, salt, count=None, seconds=None, runs=None):
    """The whole report, its elapsed time masked (see mask_elapsed). runs is
    the number of runs made: the count unless given."""
    runs = count if runs is None else runs
    return (parameter_lines(password, salt, count, seconds)
            + lines(b"",
                    b"Output Key: " + iterated_key(password, salt, runs).hex().encode(),
                    b"Iterations: " + grouped(runs))
            + MASKED_ELAPSED)


def mask_elapsed(output):
    """The output with a well-formed elapsed line masked as in report()."""
    return ELAPSED.sub(MASKED_ELAPSED, output)


def elapsed_ms(output):
    """The elapsed time an output reports, in milliseconds; -1 without one."""
    found = ELAPSED.search(output)
    return int(found.group(1).replace(b",", b"")) * 1000 + int(found.group(2)) if found else -1


def reported_runs(output):
    """The run count of an output's result lines; 0 without them."""
    found = RUN_COUNT.search(output)
    return int(found.group(1).replace(b",", b"")) if found else 0
