#!/usr/bin/env python3
"""The conformance checker judged: it passes a right implementation (the
model program, tests/conformance/model_program.py), and fails each of the
model's mistakes, naming the case that shows it, the first byte that
differs (computed here, apart from the checker) and the likely mistake
where it has one. Its usage errors exit with 2.

    checker_test.py [--jobs N]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CHECKER = os.path.join(ROOT, "conformance", "vardhash-conformance")
MODEL = os.path.join(HERE, "model_program.py")
VECTORS = os.path.join(ROOT, "testdata", "vectors")
with open(os.path.join(VECTORS, "command-line.json"), encoding="utf-8") as f:
    COMMAND_LINE = json.load(f)
with open(os.path.join(VECTORS, "derivation.json"), encoding="utf-8") as f:
    DERIVATION = json.load(f)


def command_line_case(system, comment):
    for group in COMMAND_LINE["testGroups"]:
        if group["system"] == system:
            for test in group["tests"]:
                if test["comment"] == comment:
                    return test
    raise KeyError(f"no {system} case {comment!r}")


def derivation_case(comment):
    return next(t for g in DERIVATION["testGroups"] for t in g["tests"]
                if t["comment"] == comment)


def expected_stdout(test):
    return bytes.fromhex(test.get("stdout") or test["stdoutHead"])


def at(marker, plus=0):
    """The offset of marker in the case's expected output, plus plus."""
    return lambda test: expected_stdout(test).index(marker) + plus


def key_offset(faulty_key):
    """The offset of the first key digit that a mistake changes."""
    def offset(test):
        stdout = expected_stdout(test)
        start = stdout.index(b"Output Key: ") + 12
        right = stdout[start:start + 64]
        wrong = faulty_key().hex().encode()
        return start + next(i for i in range(64) if right[i] != wrong[i])
    return offset


def scrypt(password, salt):
    return hashlib.scrypt(password, salt=salt, n=512, r=256, p=1, dklen=32, maxmem=64 << 20)


def xor(one, two):
    return bytes(a ^ b for a, b in zip(one, two))


D1_HUNTER2 = lambda: scrypt(b"hunter2", b"")  # noqa: E731
D2_HUNTER2 = lambda: scrypt(b"hunter2", D1_HUNTER2())  # noqa: E731

# (mistake, system, case comment, failing part, offset of the first
#  difference or None, a word of the likely mistake or None)
PROGRAM_MISTAKES = [
    ("lf", "posix", "a password and two runs", "stdout", lambda t: 0, "CR LF"),
    ("no-empty-line", "posix", "two passwords", "stdout", lambda t: 0, "empty line"),
    ("zero-salt", "posix", "one run, empty password, no salt", "stdout",
     key_offset(lambda: scrypt(b"", bytes(32))), "32 zero bytes"),
    ("one-run-short", "posix", "a password and two runs", "stdout",
     key_offset(D1_HUNTER2), "n - 1"),
    ("last-run-only", "posix", "a password and two runs", "stdout",
     key_offset(D2_HUNTER2), "last run's output"),
    ("first-salt-every-run", "posix", "a password and two runs", "stdout",
     key_offset(lambda: bytes(32)), "first salt"),
    ("no-grouping", "posix", "the parameter lines of 1000i", "stdout", at(b","), "grouped"),
    ("second", "posix", "a duration of one second", "stdout", at(b"seconds", 6), "'seconds'"),
    ("salt-as-given", "posix", "a salt in upper case is shown in lower case", "stdout",
     at(b"aabb"), "lowercase"),
    ("no-null", "posix", "one run, empty password, no salt", "stdout", at(b"<null>"),
     "<null>"),
    ("labels-left", "posix", "a password and two runs", "stdout", lambda t: 2, "12 characters"),
    ("limit-299", "posix", "exactly 300 bytes, the usual name", "stdout", lambda t: 2,
     "should have been accepted"),
    ("name-not-counted", "posix", "301 bytes, the usual name", "stdout", lambda t: 2,
     "length limit"),
    # Unquoted, the name ends at its space, and what follows is a password.
    ("name-unquoted", "posix", "301 bytes, a name with a space, quoted: 2 bytes more",
     "stdout", at(b"Please"), "in order"),
    ("salt-duplicate-first", "posix", "the first duplicate wins: the password", "stdout",
     at(b"ONE", 4), "in order"),
    ("no-wrap", "posix", "a count that wraps to 0 is a password", "stdout", lambda t: 2,
     "should have been accepted"),
    ("tab-separates", "posix", "a tab does not separate tokens", "stdout", lambda t: 2,
     "should have been accepted"),
    ("quoted-is-password", "posix", "a count in quotes is a count", "stdout", at(b"<null>"),
     None),
    ("letter-ends-token", "posix", "text after the i is ignored", "stdout", at(b"<null>"), None),
    ("no-prompt", "posix", "no parameters: usage text, 5 seconds, the prompt", "stdout", None,
     "ENTER prompt is missing"),
    ("prompt-always", "posix", "one run, empty password, no salt", "stdout",
     lambda t: len(expected_stdout(t)), "only when no parameter"),
    ("elapsed-two-decimals", "posix", "one run, empty password, no salt", "stdout",
     at(b"#.###"), None),
    ("stops-early", "posix", "a duration of one second", "elapsed", None, None),
    ("messages-on-stderr", "posix", "two passwords", "stdout", lambda t: 0, None),
    ("exit-0-on-error", "posix", "two passwords", "exit code", None, "ends with 1"),
    ("carried-before-length",
     "posix", "301 bytes with an argument that cannot be carried: the length first",
     "stdout", at(b"Please"), "in order"),
    ("buffered", "posix", "the parameter lines of 1000i", "stdout", lambda t: 0, "unbuffered"),
    ("usage-lf", "posix", "no parameters: usage text, 5 seconds, the prompt", "stdout",
     lambda t: 0, "CR LF"),
    ("unclosed-quote-ignored", "windows", "an unclosed double quote", "stdout", lambda t: 0,
     "should have been refused"),
]

# (mistake, derivation case comment, failing part, a word of the likely
#  mistake, whether the adapter lists every run)
FUNCTION_MISTAKES = [
    ("zero-salt", "1 runs of 'chain', no salt", "key", "32 zero bytes", False),
    ("one-run-short", "2 runs of 'chain', no salt", "key", "n - 1", False),
    ("last-run-only", "3 runs of 'chain', salt A", "key", "last run's output", False),
    ("first-salt-every-run", "3 runs of 'chain', salt A", "runs", "run 2 is the first wrong",
     True),
    ("zero-salt", "1 runs of 'chain', no salt", "runs",
     "run 1 is the first wrong one: 32 zero bytes", True),
]


def checker(arguments, mistake=None, runs=False, stdin=None):
    env = dict(os.environ)
    env.pop("VARDHASH_MODEL_MISTAKE", None)
    if mistake:
        env["VARDHASH_MODEL_MISTAKE"] = mistake
    if runs:
        env["VARDHASH_MODEL_RUNS"] = "1"
    return subprocess.run([sys.executable, CHECKER, "--vectors", VECTORS] + arguments,
                          env=env, input=stdin, capture_output=True, timeout=600)


def verdict(result):
    try:
        return json.loads(result.stdout)
    except ValueError:
        return {"failures": [], "raw": result.stdout.decode(errors="replace")
                + result.stderr.decode(errors="replace")}


def judge(name, result, where, part, offset, likely):
    """The problems with how the checker judged a mistake; empty when it
    named the case, the byte and the likely mistake."""
    found = verdict(result)
    problems = []
    if result.returncode != 1:
        problems.append(f"exit code {result.returncode}, 1 expected")
    failures = found["failures"]
    if not failures:
        return problems + [f"no failure reported: {found.get('raw', '')[:300]}"]
    first = next((f for f in failures if f["what"] == part), None)
    if first is None or first["case"] != where:
        problems.append(f"the failures {[(f['case'], f['what']) for f in failures]} do not "
                        f"name {where} ({part})")
        return problems
    if offset is not None and first.get("offset") != offset:
        problems.append(f"offset {first.get('offset')}, {offset} expected")
    if likely and likely not in (first.get("likely") or ""):
        problems.append(f"likely {first.get('likely')!r}, which does not say {likely!r}")
    return problems


def program_mistake(row):
    mistake, system, comment, part, offset_of, likely = row
    test = command_line_case(system, comment)
    command = [MODEL] if system == "posix" else [MODEL, "--line"]
    arguments = ["--json", "program", "--case", str(test["tcId"]), "--head-timeout", "5"]
    arguments += ["--windows"] if system == "windows" else []
    result = checker(arguments + ["--"] + command, mistake)
    where = f"command-line.json tcId {test['tcId']} ({system})"
    return mistake, judge(mistake, result, where, part,
                          offset_of(test) if offset_of else None, likely)


def function_mistake(row):
    mistake, comment, part, likely, runs = row
    test = derivation_case(comment)
    result = checker(["--json", "function", "--only", "derivation", "--case", str(test["tcId"]),
                      "--", sys.executable, MODEL, "--adapter"], mistake, runs)
    return f"function: {mistake}", judge(mistake, result, f"derivation.json tcId {test['tcId']}",
                                         part, None, likely)


def accumulated_mistake(_):
    """A mistake in the stream: the checker names the first wrong input.
    The adapter answers without deriving, so the stream costs little."""
    result = checker(["--json", "function", "--only", "accumulated", "--", sys.executable,
                      MODEL, "--adapter"], "zero-key")
    found = verdict(result)["failures"]
    problems = [] if result.returncode == 1 else [f"exit code {result.returncode}"]
    if not found or "input 0 " not in found[0]["detail"]:
        problems.append(f"the first wrong input is not named as input 0: {found[:1]}")
    return "function: accumulated, zero-key", problems


def report_mistake(row):
    """A report the model wrote with a mistake, given to the report command."""
    mistake, arguments, password, likely = row
    env = dict(os.environ, VARDHASH_MODEL_MISTAKE=mistake)
    written = subprocess.run([MODEL] + arguments, env=env, capture_output=True, timeout=120)
    result = checker(["--json", "report", "--password", password, "-"], stdin=written.stdout)
    found = verdict(result)["failures"]
    problems = [] if result.returncode == 1 else [f"exit code {result.returncode}"]
    if not found or (likely and likely not in (found[0].get("likely") or "")):
        problems.append(f"the likely mistake is not {likely!r}: {found[:1]}")
    return f"report: {mistake}", problems


REPORT_MISTAKES = [
    ("lf", ["hunter2", "2i"], "hunter2", "CR LF"),
    ("second", ["pw", "1s"], "pw", "'seconds'"),
    ("one-run-short", ["pw", "3i"], "pw", "n - 1"),
    ("labels-left", ["pw", "1i"], "pw", "12 characters"),
    ("stops-early", ["pw", "1s"], "pw", None),
]


def right_model():
    """The model without a mistake passes the quick cases of both systems,
    and its report passes."""
    problems = []
    for arguments in (["program", "--flag", "Quick", "--", MODEL],
                      ["program", "--windows", "--flag", "Quick", "--", MODEL, "--line"]):
        result = checker(["--json"] + arguments)
        if result.returncode != 0:
            problems.append(f"{arguments[:2]}: {verdict(result)['failures'][:2]}")
    written = subprocess.run([MODEL, "pw", "2i"], capture_output=True, timeout=120)
    result = checker(["report", "--password", "pw", "-"], stdin=written.stdout)
    if result.returncode != 0:
        problems.append(f"report: {result.stdout.decode()}")
    return "the model without a mistake", problems


def usage_errors():
    """Usage errors exit with 2."""
    problems = []
    for arguments in (["program"], ["program", "--", "/nonexistent/candidate"],
                      ["function", "--only", "neither"], ["report", "--salt", "00"],
                      ["no-such-command"]):
        result = checker(arguments)
        if result.returncode != 2:
            problems.append(f"{arguments}: exit code {result.returncode}, 2 expected")
    return "usage errors", problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=2)
    options = parser.parse_args()
    work = ([(program_mistake, row) for row in PROGRAM_MISTAKES]
            + [(function_mistake, row) for row in FUNCTION_MISTAKES]
            + [(report_mistake, row) for row in REPORT_MISTAKES]
            + [(accumulated_mistake, None), (lambda _: right_model(), None),
               (lambda _: usage_errors(), None)])
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        for name, problems in pool.map(lambda item: item[0](item[1]), work):
            if problems:
                failed += 1
                print(f"FAIL {name}: " + "; ".join(problems))
            else:
                print(f"ok   {name}")
    mistakes = len(PROGRAM_MISTAKES) + len(FUNCTION_MISTAKES) + len(REPORT_MISTAKES) + 1
    print(f"{mistakes} mistakes; {failed} check(s) failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
