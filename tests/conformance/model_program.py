#!/usr/bin/python3
"""A small Vardhash program in Python, built from the tests' models, that
can be told to make one mistake: the candidate the conformance checker is
tested with. Right, it must pass every case; with a mistake, fail the
case that shows it.

    model_program.py [ARGUMENTS...]          a POSIX program (argv[0] is its name)
    model_program.py --line HEX              the raw Windows line HEX: the checker's
                                             launcher for --windows
    model_program.py --adapter               the function adapter

VARDHASH_MODEL_MISTAKE names the mistake (see MISTAKES); unset, none.
"""
import json
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.realpath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "program"))
import command_line_model as cli  # noqa: E402
import vardhash_model as model  # noqa: E402

USAGE = open(os.path.join(ROOT, "resources", "usage.txt"), "rb").read()

# Each mistake, and what it does.
MISTAKES = {
    "lf": "lines end in LF alone",
    "no-empty-line": "no empty line before a message",
    "zero-salt": "32 zero bytes taken for no salt",
    "one-run-short": "one run too few when more than one is asked for",
    "last-run-only": "the key is the last run's output alone",
    "first-salt-every-run": "every run salted with the first salt",
    "no-grouping": "numbers without commas",
    "second": "'second' for a duration of 1",
    "salt-as-given": "the salt shown as it was given, not in lowercase",
    "no-null": "an empty password shown as nothing rather than <null>",
    "labels-left": "labels aligned to the left",
    "limit-299": "a line of 300 bytes refused",
    "name-not-counted": "the program name not counted in the length",
    "name-unquoted": "a program name with a space not quoted when the line is joined",
    "salt-duplicate-first": "a second salt reported before an earlier second password",
    "no-wrap": "counts not wrapped modulo 2^32",
    "tab-separates": "a tab separates tokens",
    "quoted-is-password": "a quoted token always a password",
    "letter-ends-token": "a count only when the letter ends the token",
    "no-prompt": "no ENTER prompt without parameters",
    "prompt-always": "the ENTER prompt after every report",
    "elapsed-two-decimals": "the elapsed time with two decimals",
    "stops-early": "duration mode stops after one run, before the duration has passed",
    "messages-on-stderr": "the command line's messages on standard error",
    "exit-0-on-error": "exit code 0 for a refused command line",
    "carried-before-length": "an argument that cannot be carried refused before the length",
    "buffered": "the parameter lines held back until the end",
    "unclosed-quote-ignored": "an unclosed quote taken as closed at the end of the line",
    "usage-lf": "the usage text with LF line ends",
    "zero-key": "the function adapter answers 32 zero bytes, deriving nothing",
}
MISTAKE = os.environ.get("VARDHASH_MODEL_MISTAKE", "")
if MISTAKE and MISTAKE not in MISTAKES:
    raise SystemExit(f"no mistake {MISTAKE!r}")

held_back = []


def write(data, stream=None):
    if MISTAKE == "lf":
        data = data.replace(b"\r\n", b"\n")
    if MISTAKE == "buffered" and stream is None:
        held_back.append(data)
        return
    out = stream or sys.stdout.buffer
    out.write(data)
    out.flush()


def finish(code):
    if held_back:
        sys.stdout.buffer.write(b"".join(held_back))
        sys.stdout.buffer.flush()
    sys.exit(code)


# ---- The derivation ---------------------------------------------------------------------

def run_outputs(password, salt, n):
    if MISTAKE == "zero-salt" and salt is None:
        salt = bytes(32)
    if MISTAKE == "first-salt-every-run" and n > 1:
        first = model.run_outputs(password, salt, 1)[0]
        return [first] * n
    return model.run_outputs(password, salt, n)


def key_of(password, salt, n):
    if MISTAKE == "one-run-short" and n > 1:
        n -= 1
    outputs = run_outputs(password, salt, n)
    if MISTAKE == "last-run-only":
        return outputs[-1]
    key = bytes(32)
    for output in outputs:
        key = bytes(a ^ b for a, b in zip(key, output))
    return key


# The model behaves as a slow machine in duration mode: a pause after each
# run keeps the runs few, and so the keys the checker computes again.
PAUSE_AFTER_RUN = 0.4


def derive_for(password, salt, seconds):
    """Runs until the duration has passed (at least one); their count."""
    deadline = time.monotonic() + seconds
    runs = 0
    while True:
        run_outputs(password, salt, runs + 1)
        runs += 1
        if MISTAKE == "stops-early":
            return runs  # after one run, long before the duration has passed
        time.sleep(PAUSE_AFTER_RUN)
        if time.monotonic() > deadline:
            return runs


# ---- The report ----------------------------------------------------------------------------

def grouped(value):
    return str(value).encode() if MISTAKE == "no-grouping" else f"{value:,}".encode()


def label(text):
    return (text.strip() + b" ").ljust(12) if MISTAKE == "labels-left" else text


def report_lines(settings, salt_text):
    password = settings.password or (b"" if MISTAKE == "no-null" else b"<null>")
    salt = b"<null>" if settings.salt is None else salt_text
    if settings.count is not None:
        timing = label(b"Iterations: ") + grouped(settings.count)
    else:
        word = b" second" if MISTAKE == "second" and settings.duration == 1 else b" seconds"
        timing = label(b"  Duration: ") + grouped(settings.duration) + word
    return (b"\r\n" + label(b"  Password: ") + password + b"\r\n" + label(b"      Salt: ")
            + salt + b"\r\n" + timing + b"\r\n")


def elapsed_text(ms):
    if MISTAKE == "elapsed-two-decimals":
        return grouped(ms // 1000) + b".%02d" % (ms % 1000 // 10)
    return grouped(ms // 1000) + b".%03d" % (ms % 1000)


# ---- The command line ------------------------------------------------------------------------

def read(line, carried, name_length):
    """The model's reading of the line, bent by the mistake."""
    limit = 299 if MISTAKE == "limit-299" else cli.MAX_LINE
    length = len(line) - (name_length if MISTAKE == "name-not-counted" else 0)
    if MISTAKE == "carried-before-length" and not carried:
        return cli.NOT_CARRIED
    if length > limit:
        return cli.TOO_LONG
    if MISTAKE == "tab-separates":
        line = line.replace(b"\t", b" ")
    if MISTAKE == "unclosed-quote-ignored":
        for quote in b"\"'":
            if line[cli.skip_program_name(line):].count(bytes([quote])) % 2:
                line += bytes([quote])
    if MISTAKE == "salt-duplicate-first":
        found = cli.read_tokens(line, carried)
        if found == cli.PASSWORD_TWICE:
            kinds = [cli.classify(token)[0] for what, token in cli.tokens(line)
                     if what == "token"]
            if kinds.count("salt") > 1:
                return cli.SALT_TWICE
        return found
    if MISTAKE in ("quoted-is-password", "letter-ends-token", "no-wrap"):
        return bent_read(line, carried)
    return cli.read_tokens(line, carried)


def bent_read(line, carried):
    """read_line with the classification the mistake gives."""
    original = cli.classify
    quoted = set()
    place = cli.skip_program_name(line)
    for what, token in cli.tokens(line):
        if what == "token":
            start = line.find(token, place)
            if start > 0 and line[start - 1:start] in (b'"', b"'"):
                quoted.add(token)
            place = start + len(token)

    def classify(token):
        if MISTAKE == "quoted-is-password" and token in quoted:
            return "password", token
        if MISTAKE == "letter-ends-token":
            kind, value = original(token)
            if kind in ("count", "duration") and not re.fullmatch(rb"[0-9]+[iIsS]", token):
                return "password", token
            return kind, value
        if MISTAKE == "no-wrap":
            digits = re.match(rb"[0-9]*", token).group()
            letter = token[len(digits):len(digits) + 1]
            if digits and int(digits) != 0 and letter in (b"i", b"I", b"s", b"S"):
                return ("count" if letter in b"iI" else "duration"), int(digits)
        return original(token)
    cli.classify = classify
    try:
        return cli.read_tokens(line, carried)
    finally:
        cli.classify = original


def salt_as_given(line):
    for what, token in cli.tokens(line):
        if what == "token" and cli.classify(token)[0] == "salt":
            return token
    return b""


def program(line, carried, name_length):
    parsed = read(line, carried, name_length)
    if isinstance(parsed, bytes):
        message = parsed
        if MISTAKE == "no-empty-line" and message.startswith(b"\r\n"):
            message = message[2:]
        write(message, sys.stderr.buffer if MISTAKE == "messages-on-stderr" else None)
        finish(0 if MISTAKE == "exit-0-on-error" else 1)
    settings = parsed
    if not settings.parameters:
        write(USAGE.replace(b"\r\n", b"\n") if MISTAKE == "usage-lf" else USAGE)
    salt_text = (salt_as_given(line) if MISTAKE == "salt-as-given"
                 else settings.salt.hex().encode() if settings.salt is not None else b"")
    write(report_lines(settings, salt_text))
    start = time.monotonic()
    if settings.count is not None:
        runs = settings.count
        key = key_of(settings.password, settings.salt, runs)
    else:
        runs = derive_for(settings.password, settings.salt, settings.duration)
        key = key_of(settings.password, settings.salt, runs)
    ms = int((time.monotonic() - start) * 1000)
    write(b"\r\nOutput Key: " + key.hex().encode() + b"\r\n" + label(b"Iterations: ")
          + grouped(runs) + b"\r\n" + label(b"   Elapsed: ") + elapsed_text(ms)
          + b" seconds\r\n")
    if (not settings.parameters and MISTAKE != "no-prompt") or MISTAKE == "prompt-always":
        write(cli.PROMPT)
    finish(0)


def posix():
    argv = [os.fsencode(argument) for argument in sys.argv]
    name = argv[0]
    if MISTAKE == "name-unquoted":
        line = b" ".join([name] + [cli.argument_form(a)[0] for a in argv[1:]])
        carried = all(cli.argument_form(a)[1] for a in argv[1:])
    else:
        line, carried = cli.join_arguments(argv)
    program(line, carried, len(cli.program_name_form(name)))


def adapter():
    """The function adapter: each request's key, bent by the mistake."""
    for text in sys.stdin:
        request = json.loads(text)
        salt = bytes.fromhex(request["salt"]) if request["salt"] is not None else None
        password = bytes.fromhex(request["password"])
        key = bytes(32) if MISTAKE == "zero-key" else key_of(password, salt, request["n"])
        answer = {"key": key.hex()}
        if os.environ.get("VARDHASH_MODEL_RUNS"):
            answer["runs"] = [o.hex() for o in run_outputs(password, salt, request["n"])]
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()


def main():
    if sys.argv[1:2] == ["--line"]:
        line = bytes.fromhex(sys.argv[2])
        program(line, True, cli.skip_program_name(line))
    elif sys.argv[1:] == ["--adapter"]:
        adapter()
    else:
        posix()


if __name__ == "__main__":
    main()
