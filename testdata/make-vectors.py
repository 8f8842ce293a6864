#!/usr/bin/python3
"""Writes the test vectors of the Vardhash hash and its program:

    testdata/known-answers.txt            inputs and keys, one a line
    testdata/vectors/derivation.json      keys with every run's output
    testdata/vectors/scrypt-internals.json  one scrypt at N = 512, r = 256,
                                          layer by layer
    testdata/vectors/command-line.json    command lines with the program's
                                          exact output and exit code
    testdata/vectors/accumulated.json     the digest of a stream of inputs

Every key comes from Python's own hashlib.scrypt (OpenSSL underneath),
never from the project's engine, so the files are a reference made apart
from the code they check; what the program writes around a key comes from
the tests' model of the command line (tests/program/command_line_model.py).

    /usr/bin/python3 testdata/make-vectors.py            rewrite every file
    /usr/bin/python3 testdata/make-vectors.py --out DIR  write them under DIR
                                                         (DIR/known-answers.txt,
                                                         DIR/vectors/...)
    ... --only NAME [--only NAME]                        only those files

The files depend on nothing but this script and its models: running it
again gives the same bytes. The files are made side by side, one process a
file, on every processor there is.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "program"))
import command_line_model as cli  # noqa: E402
import scrypt_layers  # noqa: E402
from vardhash_model import KEY_LEN, N, P, R, run_outputs  # noqa: E402

USAGE = open(os.path.join(ROOT, "resources", "usage.txt"), "rb").read()
SCHEMA_ID = "https://vardhash.example/vectors/schema/{}_schema.json"


def key_of(outputs):
    key = bytes(KEY_LEN)
    for output in outputs:
        key = bytes(a ^ b for a, b in zip(key, output))
    return key


def chain_key(password, salt, n):
    return key_of(run_outputs(password, salt, n))


def sha256(text):
    return hashlib.sha256(text.encode()).digest()


def dump(document):
    return (json.dumps(document, indent=2, ensure_ascii=True) + "\n").encode()


def numbered(groups):
    """Gives every test of every group its tcId, 1 up, in order."""
    tc_id = 0
    for group in groups:
        for test in group["tests"]:
            tc_id += 1
            test["tcId"] = tc_id
            # tcId first, as Wycheproof's files list it.
            test_items = list(test.items())
            test.clear()
            test.update([("tcId", tc_id)] + [(k, v) for k, v in test_items if k != "tcId"])
    return tc_id


def document(name, notes, header, groups):
    count = numbered(groups)
    return {
        "algorithm": "VARDHASH",
        "schema": f"{name}_schema.json",
        "generatorVersion": "1",
        "numberOfTests": count,
        "header": header,
        "notes": notes,
        "testGroups": groups,
    }


# ---- Shared inputs ---------------------------------------------------------------

ZERO_SALT = bytes(32)
FF_SALT = b"\xff" * 32
SALT_A = sha256("vardhash known answers: salt A")
SALT_B = sha256("vardhash known answers: salt B")
SALT_C = sha256("vardhash known answers: salt C")
SALT_D = bytes(range(0xE0, 0x100))  # all digits a-f in the high nibble

UTF8_TEXT = "Grüße, 日本, пароль €".encode("utf-8")
PASSWORD_63 = (UTF8_TEXT + b"\x80\xff\xfe" + b"x" * 64)[:63]
PASSWORD_64 = (b"\xff" + UTF8_TEXT + b" 0123456789" * 6)[:64]
PASSWORD_65 = (b"spaces and\ttab " + bytes(range(0x80, 0x100)))[:65]
PASSWORD_200 = (b"A long passphrase, well past one hash block: "
                + bytes(range(0xa0, 0x100)) + "Ünïcödé ".encode("utf-8") * 20)[:200]


def patterned(length):
    """length bytes of a pattern with every byte value but a few."""
    return bytes((7 * i + 3) % 251 for i in range(length))


# ---- known-answers.txt -------------------------------------------------------------

# The command line holds at most 300 bytes, program name included. Every case
# leaves room for a program path of up to 63 bytes before its arguments.
PROGRAM_PATH_ROOM = 63

KNOWN_ANSWERS_HEADER = """\
# Vardhash known answers.
#
# The Vardhash key of password P (bytes), optional salt S and run count n:
#   D1     = scrypt(P, S,  N=512, r=256, p=1, dkLen=32)
#   D(k+1) = scrypt(P, Dk, N=512, r=256, p=1, dkLen=32)   for k = 1 .. n-1
#   key    = D1 xor D2 xor ... xor Dn                       (byte by byte)
# scrypt is RFC 7914. S is the 32 salt bytes when a salt is given and the
# EMPTY string (length 0) when none is: a salt of 32 zero bytes is not the
# same as no salt. Every later run is salted with the previous run's 32-byte
# output. With n = 1 the key is D1.
#
# One case a line, four fields separated by one space:
#   1. n, the run count, in decimal (at least 1)
#   2. P as hexadecimal, two digits a byte, or "-" for the empty password
#   3. S as 64 hexadecimal digits (32 bytes), or "-" for no salt
#   4. the expected key as 64 lowercase hexadecimal digits
# All hexadecimal in this file is lowercase; the salt may be given to the
# program in either case. Lines starting with "#" are comments (the one
# before a case says what it exercises); empty lines are ignored.
#
# Every password here is one the command line can carry as a password: it
# does not look like a salt, a run count or a duration, and the arguments
# "<password> <salt> <n>i" fit the 300-byte command line behind a program
# path of up to 63 bytes.
#
# Generated by testdata/make-vectors.py with Python's hashlib.scrypt.
"""

# (run count, password, salt or None, what the case exercises)
KNOWN_ANSWERS = [
    (1, b"", None, "empty password, no salt: the first salt is the empty string"),
    (1, b"", ZERO_SALT, "empty password, 32 zero salt bytes: differs from no salt"),
    (2, b"", None, "empty password, no salt, two runs: D1 xor D2"),
    (1, b"password", None, "ASCII password, no salt"),
    (1, b"password", ZERO_SALT, "ASCII password, 32 zero salt bytes"),
    (1, b"password", SALT_A, "one run: the key is scrypt itself"),
    (2, b"password", SALT_A, "two runs: D2 is salted with D1"),
    (3, b"password", SALT_A, "three runs"),
    (10, b"password", SALT_B, "ten runs"),
    (100, b"pleaseletmein", SALT_D, "a hundred runs"),
    (1, b"a", SALT_B, "1-byte password"),
    (2, b"\xe9", None, "1-byte password, a byte >= 0x80 (not UTF-8)"),
    (1, PASSWORD_63, SALT_C, "63-byte password, UTF-8 and bytes >= 0x80"),
    (1, PASSWORD_64, SALT_C, "64-byte password: exactly one HMAC block"),
    (1, PASSWORD_65, SALT_C, "65-byte password: hashed down by HMAC"),
    (2, PASSWORD_65, None, "65-byte password, no salt, two runs"),
    (3, PASSWORD_200, None, "200-byte password, no salt"),
    (1, "Grüße aus Köln".encode("utf-8"), SALT_D, "UTF-8 password with a space"),
    (1, "Grüße aus Köln".encode("latin-1"), SALT_D, "the same text in Latin-1: other bytes, other key"),
    (1, b"correct horse battery staple", SALT_A, "password with spaces"),
    (1, b"don't-say-\"no\"", None, "both quote kinds inside an unquoted password"),
    (1, b"say \"cheese\"", None, "a password with a space and double quotes"),
    (1, b"0i", None, "looks like a run count but its value is 0: a password"),
    (1, b"4294967296i", None, "a count that wraps to 0 in 32 bits: a password"),
    (1, b"5x", SALT_B, "digits not followed by i or s: a password"),
    (1, SALT_A.hex()[:63].encode(), None, "63 hexadecimal digits: a password, not a salt"),
]


def check_known_answer(runs, password, salt, note):
    problems = []
    if password and cli.classify(password)[0] != "password":
        problems.append("the password would be read as a salt, count or duration")
    arguments = [password] if password else []
    arguments += [salt.hex().encode()] if salt is not None else []
    line, carried = cli.join_arguments([b"x" * PROGRAM_PATH_ROOM] + arguments + [b"%di" % runs])
    if not carried:
        problems.append("the command line cannot carry the password")
    elif len(line) > cli.MAX_LINE:
        problems.append(f"the command line would take {len(line)} bytes")
    if problems:
        raise SystemExit(f"bad case ({note}): " + "; ".join(problems))


def known_answers():
    parts = [KNOWN_ANSWERS_HEADER]
    for runs, password, salt, note in KNOWN_ANSWERS:
        check_known_answer(runs, password, salt, note)
        password_field = password.hex() if password else "-"
        salt_field = salt.hex() if salt is not None else "-"
        key = chain_key(password, salt, runs)
        parts.append(f"\n# {note}\n{runs} {password_field} {salt_field} {key.hex()}\n")
    return "".join(parts).encode("ascii")


# ---- derivation.json ---------------------------------------------------------------

DERIVATION_NOTES = {
    "KnownAnswer": "Also a line of known-answers.txt.",
    "EmptyPassword": "The password is the empty string.",
    "NoSalt": "No salt: the first run's salt is the empty string (length 0), not 32 zero bytes.",
    "ZeroSalt": "A salt of 32 zero bytes, which gives another key than no salt.",
    "HighBytes": "The password holds bytes 0x80 to 0xFF, which are neither ASCII nor always UTF-8.",
    "NulByte": "The password holds a zero byte: a length, not a terminator, ends it.",
    "HmacBlock": "A password of 63, 64 or 65 bytes: HMAC-SHA256 takes a key of up to 64 bytes "
                 "as it is and hashes a longer one.",
    "Length": "A password of a chosen length, 1 to 300 bytes.",
    "LibraryOnly": "The command line 'vardhash PASSWORD [SALT] Ni' cannot carry this password "
                   "(it holds a zero byte; or a space or a leading quote, and both kinds of "
                   "quote; or the line would pass 300 bytes): only the library and the "
                   "packages take it.",
    "ReadAsSalt": "The command line reads this password as a salt (64 hexadecimal digits); only "
                  "the library and the packages take it as a password.",
    "ReadAsCount": "The command line reads this password as an iteration count (digits of a "
                   "value other than 0, then i or I); only the library and the packages take it.",
    "ReadAsDuration": "The command line reads this password as a duration (digits of a value "
                      "other than 0, then s or S); only the library and the packages take it.",
    "LookAlike": "Looks like a salt, a count or a duration, but the command line reads it as "
                 "a password.",
    "Chain": "Several runs, each salted with the run before's output; every run's output is given.",
    "LongChain": "A long chain: only the first, some middle and the last runs' outputs are given.",
}

DERIVATION_HEADER = [
    "The Vardhash key of a password, an optional salt and a run count n, with the outputs of "
    "its runs: D1 = scrypt(P, S, N = 512, r = 256, p = 1, dkLen = 32), D(k+1) = scrypt(P, Dk, "
    "512, 256, 1, 32), key = D1 xor D2 xor ... xor Dn.",
    "password and the outputs are hexadecimal; salt is 64 hexadecimal digits, or null for no "
    "salt, whose first run is salted with the empty string.",
    "runs lists {run, output} for every run of a chain of up to 10 runs, and for a longer one "
    "the first two, some in the middle and the last two.",
    "Made by testdata/make-vectors.py with Python's hashlib.scrypt.",
]


def selected_runs(n):
    """The runs whose outputs a case lists."""
    if n <= 10:
        return list(range(1, n + 1))
    return sorted({1, 2, n // 4, n // 2, n // 2 + 1, 3 * n // 4, n - 1, n})


def carried_by_a_line(password, salt, n):
    """Whether the command line `vardhash PASSWORD [SALT] Ni` carries the
    password: no zero byte, quotes it can be written in, 300 bytes at most.
    (Whether it reads as a password is the ReadAs... flags' business.)"""
    if b"\0" in password:
        return False
    arguments = ([password] if password else []) + ([salt.hex().encode()] if salt else [])
    line, carried = cli.join_arguments([b"vardhash"] + arguments + [b"%di" % n])
    return carried and len(line) <= cli.MAX_LINE


def derivation_flags(password, salt, n):
    flags = []
    if not password:
        flags.append("EmptyPassword")
    flags.append("NoSalt" if salt is None else "ZeroSalt" if salt == ZERO_SALT else None)
    if b"\0" in password:
        flags.append("NulByte")
    if any(c >= 0x80 for c in password):
        flags.append("HighBytes")
    if len(password) in (63, 64, 65):
        flags.append("HmacBlock")
    kind = cli.classify(password)[0] if password else "password"
    flags.append({"salt": "ReadAsSalt", "count": "ReadAsCount",
                  "duration": "ReadAsDuration"}.get(kind))
    if not carried_by_a_line(password, salt, n):
        flags.append("LibraryOnly")
    if n > 10:
        flags.append("LongChain")
    elif n > 1:
        flags.append("Chain")
    return [flag for flag in flags if flag]


def derivation_case(case_spec):
    comment, password, salt, n, extra_flags = case_spec
    outputs = run_outputs(password, salt, n)
    return {
        "comment": comment,
        "flags": sorted(set(derivation_flags(password, salt, n)) | set(extra_flags)),
        "password": password.hex(),
        "salt": salt.hex() if salt is not None else None,
        "n": n,
        "runs": [{"run": k, "output": outputs[k - 1].hex()} for k in selected_runs(n)],
        "key": key_of(outputs).hex(),
        "result": "valid",
    }


def derivation_specs():
    """(comment, password, salt, n, extra flags) of every case, in order."""
    cases = [(note, password, salt, runs, ["KnownAnswer"])
             for runs, password, salt, note in KNOWN_ANSWERS]
    # Chains of 1 to 10 runs, every run given: without a salt, with one.
    for n in range(1, 11):
        cases.append(spec(f"{n} runs of 'chain', no salt", b"chain", None, n))
    for n in range(1, 11):
        cases.append(spec(f"{n} runs of 'chain', salt A", b"chain", SALT_A, n))
    for n in (4, 7, 10):
        cases.append(spec(f"{n} runs, empty password, no salt", b"", None, n))
        cases.append(spec(f"{n} runs, empty password, zero salt", b"", ZERO_SALT, n))
    # Longer chains, up to a thousand runs.
    for n, password, salt in ((11, b"eleven", None), (16, b"sixteen", SALT_B),
                              (64, b"\x00\xff", FF_SALT),
                              (1000, b"a thousand runs", SALT_C)):
        cases.append(spec(f"a chain of {n:,} runs", password, salt, n))
    # No salt, the zero salt and the 0xFF salt side by side.
    for password in (b"", b"salted", b"\x00"):
        for salt, what in ((None, "no salt"), (ZERO_SALT, "32 zero bytes"),
                           (FF_SALT, "32 bytes 0xFF"), (SALT_D, "bytes e0 to ff")):
            cases.append(spec(f"password {password.hex() or 'empty'}, {what}",
                                         password, salt, 1))
    # Bytes: a zero byte alone, inside, at either end; 0xFF; every byte value.
    for password, what in ((b"\x00", "a single zero byte"), (b"a\x00b", "a zero byte inside"),
                           (b"\x00abc", "a leading zero byte"), (b"abc\x00", "a trailing zero byte"),
                           (b"\x00" * 32, "32 zero bytes"), (b"\xff", "a single 0xFF"),
                           (b"\xff" * 64, "64 bytes 0xFF"), (bytes(range(1, 256)), "bytes 1 to 255"),
                           (bytes(range(256)), "every byte value"), (b"\t\r\n\x1b", "control bytes"),
                           ("pâté €".encode("utf-8"), "UTF-8 text"),
                           ("pâté".encode("latin-1"), "the same text in Latin-1")):
        cases.append(spec(what, password, None, 1))
        cases.append(spec(what + ", salt B, two runs", password, SALT_B, 2))
    # Lengths from 1 to 300 bytes, around every block edge.
    for length in (1, 2, 3, 4, 7, 8, 15, 16, 31, 32, 33, 47, 48, 55, 56, 57, 63, 64, 65,
                   100, 119, 120, 127, 128, 129, 191, 192, 255, 256, 257, 288, 299, 300):
        password = bytes(0x61 + (i % 26) for i in range(length))
        cases.append(spec(f"a password of {length} bytes", password,
                                     SALT_A if length % 2 else None, 1, ["Length"]))
    # Sizes only the library and the packages take.
    for length, what in ((301, "301 bytes"), (1024, "1 KiB"), (65536, "64 KiB")):
        cases.append(spec(f"a password of {what}", patterned(length), None, 1))
        cases.append(spec(f"a password of {what}, salt A, two runs",
                          patterned(length), SALT_A, 2))
    # One megabyte, once: the file carries it as 2 MB of hexadecimal.
    cases.append(spec("a password of 1 MiB, salt A, two runs", patterned(1 << 20), SALT_A, 2))
    # What the command line would read as another kind, and look-alikes it
    # reads as passwords.
    for password in (b"5s", b"1S", b"100i", b"7I", b"1iterations", b"30seconds",
                     b"4294967297i", SALT_A.hex().encode(), SALT_A.hex().upper().encode(),
                     b"0" * 64):
        cases.append(spec(f"'{password.decode()}' as a password", password, None, 1))
    for password in (b"0i", b"0s", b"000s", b"4294967296i", b"5x", b"123", b"-5s", b"+5s",
                     b" 5s", b"5 s", b"i5", SALT_A.hex()[:63].encode(),
                     SALT_A.hex().encode() + b"0", SALT_A.hex()[:63].encode() + b"g"):
        cases.append(spec(f"'{password.decode()}' as a password", password, SALT_B,
                                     1, ["LookAlike"]))
    return cases


def spec(comment, password, salt, n, extra_flags=()):
    return comment, password, salt, n, list(extra_flags)


def derivation_part(specs):
    return [derivation_case(one) for one in specs]


def derivation(tests):
    group = {"type": "VardhashDerivation", "N": N, "r": R, "p": P, "dkLen": KEY_LEN,
             "tests": tests}
    return dump(document("derivation", DERIVATION_NOTES, DERIVATION_HEADER, [group]))


# ---- scrypt-internals.json ----------------------------------------------------------

INTERNALS_NOTES = {
    "NoSalt": "The empty salt, as the first run of a chain without a salt has it.",
    "ChainSalt": "A 32-byte salt, as every later run of a chain has it.",
    "Rfc7914": "RFC 7914's password and salt of its test vector 3, at this cost.",
}

INTERNALS_HEADER = [
    "One scrypt (RFC 7914) at N = 512, r = 256, p = 1, dkLen = 32, the cost of every Vardhash "
    "run, layer by layer.",
    "b is PBKDF2-HMAC-SHA256(password, salt, 1, 128 r) = 32,768 bytes (hexadecimal), bSha256 "
    "its SHA-256.",
    "firstBlockMix is the first 64 bytes of BlockMix(B), the table V's second entry; "
    "vSha256 is the SHA-256 of V after ROMix's first loop (V[0] .. V[N-1], each 128 r bytes, "
    "in order: 16 MiB); xAfterFirstLoopSha256 that of X when the first loop ends.",
    "firstIndices are the first j = Integerify(X) mod N of the second loop; "
    "xAfterSecondLoopSha256 is the SHA-256 of X when the second loop ends, the block PBKDF2 "
    "condenses into output.",
    "Made by testdata/make-vectors.py: PBKDF2 and SHA-256 from Python's hashlib, ROMix "
    "written out in Python (testdata/scrypt_layers.py) and checked against hashlib.scrypt.",
]

INTERNALS_INPUTS = [
    ("the first run of a chain without a salt: empty password, empty salt", b"", b"", ["NoSalt"]),
    ("RFC 7914's test vector 3 inputs", b"pleaseletmein", b"SodiumChloride", ["Rfc7914"]),
    ("a later run of a chain: the salt is the run before's output",
     b"password", SALT_A, ["ChainSalt"]),
]


def internals_case(args):
    comment, password, salt, flags = args
    layers = scrypt_layers.layers(password, salt, N, R, KEY_LEN)
    return {
        "comment": comment,
        "flags": flags,
        "password": password.hex(),
        "salt": salt.hex(),
        "b": layers["b"].hex(),
        "bSha256": hashlib.sha256(layers["b"]).hexdigest(),
        "firstBlockMix": layers["first_block_mix"][:64].hex(),
        "vSha256": layers["v_sha256"],
        "xAfterFirstLoopSha256": layers["x_after_first_loop_sha256"],
        "firstIndices": layers["first_indices"],
        "xAfterSecondLoopSha256": layers["x_after_second_loop_sha256"],
        "output": layers["output"].hex(),
        "result": "valid",
    }


def internals(tests):
    group = {"type": "ScryptInternals", "N": N, "r": R, "p": P, "dkLen": KEY_LEN,
             "tests": tests}
    return dump(document("scrypt-internals", INTERNALS_NOTES, INTERNALS_HEADER, [group]))


# ---- accumulated.json ---------------------------------------------------------------

ACCUMULATED_SEED = "vardhash accumulated"
ACCUMULATED_COUNT = 1000
ACCUMULATED_CHECKPOINT = 100
# 64 characters without a quote, and without i, I, s and S: no password of
# them is read as a count or a duration, and every one is carried by a
# command line (a space only puts it in double quotes).
ACCUMULATED_ALPHABET = ("ABCDEFGHJKLMNOPQRTUVWXYZabcdefghjklmnopqrtuvwxyz0123456789 -._+@")
assert len(ACCUMULATED_ALPHABET) == 64 and len(set(ACCUMULATED_ALPHABET)) == 64

ACCUMULATED_NOTES = {
    "Stream": "Inputs made by the generator the specification describes, from seed and count.",
}

ACCUMULATED_HEADER = [
    "A stream of inputs no one chose by hand, and one digest of all their keys. For input i "
    "(0 to count - 1), b = SHA-256(seed ' ' i ' 0') || SHA-256(seed ' ' i ' 1') || "
    "SHA-256(seed ' ' i ' 2') || SHA-256(seed ' ' i ' 3'), i in decimal, as ASCII text: 128 "
    "bytes.",
    "The salt is b[1..32] when b[0] is odd, else there is none; n is 2 when b[0] >= 224, else "
    "1; the password is b[33] mod 64 characters, the j-th alphabet[b[34 + j] mod 64].",
    "digest is the SHA-256 of key_0 || key_1 || ... || key_(count-1), each key 32 bytes; "
    "checkpoints give the same digest over the first inputs, to find a wrong one.",
    "Made by testdata/make-vectors.py with Python's hashlib.scrypt and hashlib.sha256.",
]


def accumulated_input(index):
    """(password, salt or None, n) of the stream's input index."""
    stream = b"".join(hashlib.sha256(f"{ACCUMULATED_SEED} {index} {k}".encode()).digest()
                      for k in range(4))
    salt = stream[1:33] if stream[0] & 1 else None
    n = 2 if stream[0] >= 224 else 1
    length = stream[33] % 64
    password = bytes(ord(ACCUMULATED_ALPHABET[stream[34 + j] % 64]) for j in range(length))
    return password, salt, n


def accumulated_keys(indices):
    keys = []
    for index in range(*indices):
        password, salt, n = accumulated_input(index)
        keys.append(chain_key(password, salt, n))
    return keys


def accumulated(keys):
    digest = hashlib.sha256()
    checkpoints = []
    for index, key in enumerate(keys, 1):
        digest.update(key)
        if index % ACCUMULATED_CHECKPOINT == 0:
            checkpoints.append({"inputs": index, "digest": digest.hexdigest()})
    first = []
    for index in range(4):
        password, salt, n = accumulated_input(index)
        first.append({"index": index, "password": password.hex(),
                      "salt": salt.hex() if salt is not None else None, "n": n,
                      "key": keys[index].hex()})
    test = {
        "comment": f"{ACCUMULATED_COUNT:,} inputs from the seed '{ACCUMULATED_SEED}'",
        "flags": ["Stream"],
        "seed": ACCUMULATED_SEED,
        "count": ACCUMULATED_COUNT,
        "alphabet": ACCUMULATED_ALPHABET,
        "firstInputs": first,
        "checkpoints": checkpoints,
        "digest": digest.hexdigest(),
        "result": "valid",
    }
    group = {"type": "VardhashAccumulated", "N": N, "r": R, "p": P, "dkLen": KEY_LEN,
             "tests": [test]}
    return dump(document("accumulated", ACCUMULATED_NOTES, ACCUMULATED_HEADER, [group]))


# ---- command-line.json --------------------------------------------------------------

import command_line_cases  # noqa: E402  (after the models it builds on)


def command_line():
    return dump(command_line_cases.document(document, chain_key, USAGE))


# ---- Writing -------------------------------------------------------------------------

FILES = ["known-answers.txt", "vectors/derivation.json", "vectors/scrypt-internals.json",
         "vectors/command-line.json", "vectors/accumulated.json"]
PARTS = 4  # the accumulated stream and the derivation cases are made in parts


def balanced(specs, parts):
    """specs dealt into parts of about equal work, each spec with its index.
    The cases of one chain (password and salt) go together, so that its
    runs are made once: a chain's work is its longest case's runs."""
    chains = {}
    for index, one in enumerate(specs):
        chains.setdefault((one[1], one[2]), []).append((index, one))
    bins = [[] for _ in range(parts)]
    load = [0] * parts
    for chain in sorted(chains.values(), key=lambda c: (-max(o[3] for _, o in c), c[0][0])):
        lightest = load.index(min(load))
        bins[lightest] += chain
        load[lightest] += max(one[3] for _, one in chain)
    return [sorted(part, key=lambda item: item[0]) for part in bins]


def indexed_derivation_part(part):
    return [(index, derivation_case(one)) for index, one in part]


def make(names, workers):
    """The bytes of each named file, its parts made on workers processes."""
    made = {}
    with concurrent.futures.ProcessPoolExecutor(workers) as pool:
        jobs = {}
        if "vectors/scrypt-internals.json" in names:
            jobs["internals"] = [pool.submit(internals_case, one) for one in INTERNALS_INPUTS]
        if "vectors/derivation.json" in names:
            jobs["derivation"] = [pool.submit(indexed_derivation_part, part)
                                  for part in balanced(derivation_specs(), PARTS)]
        if "vectors/accumulated.json" in names:
            step = -(-ACCUMULATED_COUNT // PARTS)
            jobs["accumulated"] = [
                pool.submit(accumulated_keys, (start, min(start + step, ACCUMULATED_COUNT)))
                for start in range(0, ACCUMULATED_COUNT, step)]
        if "vectors/command-line.json" in names:
            jobs["command-line"] = [pool.submit(command_line)]
        if "known-answers.txt" in names:
            jobs["known-answers"] = [pool.submit(known_answers)]
        done = {kind: [job.result() for job in list_] for kind, list_ in jobs.items()}
    if "internals" in done:
        made["vectors/scrypt-internals.json"] = internals(done["internals"])
    if "derivation" in done:
        tests = sorted(case for part in done["derivation"] for case in part)
        made["vectors/derivation.json"] = derivation([case for _, case in tests])
    if "accumulated" in done:
        made["vectors/accumulated.json"] = accumulated(
            [key for part in done["accumulated"] for key in part])
    if "command-line" in done:
        made["vectors/command-line.json"] = done["command-line"][0]
    if "known-answers" in done:
        made["known-answers.txt"] = done["known-answers"][0]
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=HERE, help="the folder to write into (testdata/)")
    parser.add_argument("--only", action="append", choices=FILES,
                        help="write only this file (repeatable)")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 2,
                        help="processes to make the files with (every processor)")
    options = parser.parse_args()
    names = options.only or FILES
    made = make(names, options.workers)
    for name in names:
        path = os.path.join(options.out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(made[name])


if __name__ == "__main__":
    main()
