#!/usr/bin/env python3
"""Random argument lists through the built program. Whatever the list, the
program ends with exit code 0 and the report, or with exit code 1 and exactly
one defined message; nothing on standard error, no crash, no hang. Each list
is also checked against what the command line means: the message of the
first token that breaks a rule, or the report with the password, salt and
count given and the key that Python's own scrypt chains from them.

Runs stay short: a list that would derive for a duration or for more than
two iterations has that token replaced by 1i or 2i (or gains a 1i), so most
runs are errors or one-iteration derivations.

    property_test.py [--seed N] [--runs N] [--workers N] -- [emulator ...] vardhash

The seed is printed first; --seed replays a failing series exactly.
"""
import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys

import vardhash_model as model
from run_program import (COUNT_TWICE, PASSWORD_TWICE, SALT_TWICE, TOO_LONG, UNCARRYABLE,
                         name_length)

MESSAGES = (TOO_LONG, SALT_TWICE, COUNT_TWICE, PASSWORD_TWICE, UNCARRYABLE)
MAX_LINE = 300
MAX_RUN_ITERATIONS = 2
HEX = b"0123456789abcdefABCDEF"

# Any report at all, whatever its values: the shape every exit code 0 has.
REPORT_SHAPE = re.compile(
    rb"\r\n  Password: .*?\r\n      Salt: (<null>|[0-9a-f]{64})\r\n"
    rb"(Iterations: [\d,]+\r\n|  Duration: [\d,]+ seconds\r\n)"
    rb"\r\nOutput Key: [0-9a-f]{64}\r\nIterations: [\d,]+\r\n"
    rb"   Elapsed: \d{1,3}(,\d{3})*\.\d{3} seconds\r\n", re.DOTALL)


# ---- random arguments --------------------------------------------------------

def salt_text(rng):
    if rng.random() < 0.2:
        return bytes(rng.choice(b"0123456789") for _ in range(64))  # digits: still a salt
    return bytes(rng.choice(HEX) for _ in range(64))


def near_salt(rng):
    return bytes(rng.choice(HEX) for _ in range(rng.choice((63, 65))))


def count_text(rng):
    return rng.choice([b"1i", b"2I", b"01i", b"1iterations", b"2i", b"4294967297i",
                       b"1000i", b"0i", b"4294967296i", b"00i"])


def duration_text(rng):
    return rng.choice([b"5s", b"1S", b"007s", b"3seconds", b"0s", b"131072s", b"-5s", b"+5s"])


PASSWORD_BYTES = (b"abcxyzABC0123456789 \"' \t-+_.,;:!?*$%&/\\()[]{}<>=~#@^|`"
                  + bytes(range(1, 32)) + bytes(range(0x80, 0x100)))


def password_text(rng):
    roll = rng.random()
    if roll < 0.1:
        return b""
    if roll < 0.2:  # around the line limit
        return bytes(rng.choice(b"pq") for _ in range(rng.randint(260, 320)))
    # A number in quotes or after a space is still a password; a backslash
    # before the closing quote is ordinary.
    if roll < 0.35:
        return rng.choice([b'"5s"', b"'1i'", b" 5s", b"5 s", b"1i ", b"\"" + salt_text(rng),
                           b"back slash\\", b"it's a\\"])
    return bytes(rng.choice(PASSWORD_BYTES) for _ in range(rng.randint(1, 24)))


def argument_list(rng):
    makers = [salt_text, near_salt, count_text, duration_text, password_text]
    weights = [2, 1, 3, 2, 4]
    return [rng.choices(makers, weights)[0](rng) for _ in range(rng.randint(1, 4))]


# ---- what the command line means --------------------------------------------

def command_line_form(argument):
    """The argument as the program writes it into its command line, and
    whether it can be carried: not when it holds a space or begins with a
    quote and holds both quotes (it is then measured in double quotes)."""
    if argument and argument[:1] not in (b'"', b"'") and b" " not in argument:
        return argument, True
    for quote in (b'"', b"'"):
        if quote not in argument:
            return quote + argument + quote, True
    return b'"' + argument + b'"', False


def classify(token):
    if len(token) == 64 and all(c in HEX for c in token):
        return "salt", bytes.fromhex(token.decode())
    digits = re.match(rb"\d*", token).group()
    value = int(digits or b"0") % (1 << 32)
    letter = token[len(digits):len(digits) + 1].lower()
    if value != 0 and letter == b"i":
        return "count", value
    if value != 0 and letter == b"s":
        return "duration", value
    return "password", token


class Outcome:
    def __init__(self, message=None, password=b"", salt=None, count=None, duration=None,
                 count_at=None):
        self.message = message
        self.password, self.salt = password, salt
        self.count, self.duration, self.count_at = count, duration, count_at


def expected_outcome(name_len, arguments):
    forms = [command_line_form(a) for a in arguments]
    if name_len + sum(1 + len(form) for form, _ in forms) > MAX_LINE:
        return Outcome(TOO_LONG)
    if not all(carried for _, carried in forms):
        return Outcome(UNCARRYABLE)
    outcome = Outcome()
    seen = set()
    for place, token in enumerate(arguments):
        kind, value = classify(token)
        if kind in ("count", "duration"):
            if "timing" in seen:
                return Outcome(COUNT_TWICE)
            seen.add("timing")
            outcome.count_at = place
            if kind == "count":
                outcome.count = value
            else:
                outcome.duration = value
        elif kind in seen:
            return Outcome(SALT_TWICE if kind == "salt" else PASSWORD_TWICE)
        else:
            seen.add(kind)
            setattr(outcome, kind, value)
    return outcome


def short_run(name_len, arguments, rng):
    """The list, with a duration or a long count replaced so that the run, if
    there is one, lasts at most two iterations."""
    for _ in range(4):
        outcome = expected_outcome(name_len, arguments)
        if outcome.message is not None or (outcome.count or 0) in range(1, MAX_RUN_ITERATIONS + 1):
            return arguments, outcome
        short = rng.choice([b"1i", b"1i", b"2i"])
        arguments = list(arguments)
        if outcome.count_at is None:
            arguments.insert(rng.randint(0, len(arguments)), short)
        else:
            arguments[outcome.count_at] = short
    return None


# ---- running and checking ---------------------------------------------------

def check_run(command, arguments, outcome):
    """The faults of one run, as text; empty when it behaved."""
    try:
        result = subprocess.run(command + arguments, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return ["no end within 120 seconds"]
    out, faults = result.stdout, []
    if result.stderr:
        faults.append(f"standard error {result.stderr!r}")
    # Whatever the list: one defined message and 1, or a report and 0.
    if result.returncode == 1:
        if out not in MESSAGES:
            faults.append(f"exit code 1 without exactly one defined message: {out!r}")
    elif result.returncode == 0:
        if REPORT_SHAPE.fullmatch(out) is None:
            faults.append(f"exit code 0 without a report: {out!r}")
    else:
        faults.append(f"exit code {result.returncode} (a negative one is a signal)")
    # And what this list means.
    if outcome.message is not None:
        if (result.returncode, out) != (1, outcome.message):
            faults.append(f"wanted exit code 1 and {outcome.message!r}")
    else:
        expected = model.report(outcome.password, outcome.salt, count=outcome.count)
        if result.returncode != 0 or model.mask_elapsed(out) != expected:
            faults.append(f"wanted exit code 0 and the report {expected!r}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else int.from_bytes(os.urandom(4), "big")
    print(f"seed {seed} (replay with --seed {seed})", flush=True)
    rng = random.Random(seed)
    command = options.command
    name_len = name_length(command[-1])

    lists = []
    while len(lists) < options.runs:
        tamed = short_run(name_len, argument_list(rng), rng)
        if tamed:
            lists.append(tamed)

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(options.workers) as pool:
        checks = pool.map(lambda case: check_run(command, *case), lists)
        for (arguments, _), faults in zip(lists, checks):
            if faults:
                failures += 1
                print(f"FAIL {arguments!r}")
                for fault in faults:
                    print(f"    {fault}")
    reports = sum(1 for _, outcome in lists if outcome.message is None)
    print(f"{len(lists)} lists ({reports} reports, {len(lists) - reports} errors), "
          f"{failures} failure(s); seed {seed}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
