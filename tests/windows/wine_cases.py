#!/usr/bin/env python3
"""End-to-end tests of the Windows program under wine.

The 64-bit program runs under wine64 on this machine's processor; the 32-bit
one (--bits 32) under the 32-bit wine on an emulated processor, in a
session that scripts/wine32-env.sh starts on one processor model, with a
small table of cases since every case is an emulated process start. Wine
starts once: the test launcher (launcher.cpp, driven by wine_session.py)
starts vardhash.exe for every case on its exact raw command line (so quotes
and spaces reach GetCommandLineA untouched). Each case's whole standard
output and exit code are compared with what is expected, and its standard
error must be empty. Output keys are computed independently with OpenSSL's
scrypt (hashlib), and the elapsed-time value, the one line that differs from
run to run, is masked. A probe program checks the engine's fatal path
(standard error and exit code through the C runtime). With --native, a few
command lines are also run on the native Linux program and its output is
compared byte for byte with the Windows one.

    wine_cases.py --build build/win64 [--native build/release/vardhash]
    wine_cases.py --bits 32 --build build/win32 --session FOLDER
                  [--native build/release/vardhash] [--share K/N]
"""

import argparse
import dataclasses
import os
import subprocess
import sys
from pathlib import Path
from typing import Callable, Optional

ROOT = Path(__file__).resolve().parents[2]
USAGE = (ROOT / "resources" / "usage.txt").read_bytes()
PROMPT = b"\r\n ... press ENTER to exit.\r\n"
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"
CASE_TIMEOUT = 120
# An emulated run: mostly the process's start, minutes on a busy machine;
# the run without parameters takes its 5 s and the self-test on the
# emulated processor on top.
CASE_TIMEOUT_32 = 600

SALT_UPPER = b"00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff"

# --- The derivation and the report: the tests' one model ------------------

sys.path.insert(0, str(ROOT / "tests" / "program"))
from command_line_model import (COUNT_TWICE as ERROR_COUNT,  # noqa: E402
                                PASSWORD_TWICE as ERROR_PASSWORD, SALT_TWICE as ERROR_SALT,
                                TOO_LONG as ERROR_LENGTH, UNCLOSED_DOUBLE as ERROR_DOUBLE_QUOTE,
                                UNCLOSED_SINGLE as ERROR_SINGLE_QUOTE)
from vardhash_model import elapsed_ms, mask_elapsed, report, reported_runs  # noqa: E402
from wine_session import (Outcome, Run, Session, WrongProcessor,  # noqa: E402
                          command_line, start as start_session)


# --- The cases ---------------------------------------------------------------

@dataclasses.dataclass
class Case:
    name: str
    line: bytes                            # the raw command line
    expected: Callable[[bytes], bytes]     # actual output -> expected output
    code: int
    min_elapsed_ms: int = 0
    # The same command as the native program's arguments: with --native, its
    # output must equal the Windows program's byte for byte.
    native_args: Optional[list] = None
    # Whether the outcome depends on the processor (which ROMix runs): only
    # such cases run on every emulated processor; the others are shared out
    # among them (--share).
    on_every_processor: bool = False


def fixed(text: bytes) -> Callable[[bytes], bytes]:
    return lambda _output: text


def iterations(count: int, password: bytes = b"",
               salt_hex: Optional[bytes] = None) -> Callable[[bytes], bytes]:
    salt = bytes.fromhex(salt_hex.decode()) if salt_hex else None
    return lambda _output: report(password, salt, count=count)


def without_parameters() -> Callable[[bytes], bytes]:
    """Usage text, a 5-second run of however many runs it made, the prompt."""
    return lambda output: (USAGE + report(b"", None, seconds=5, runs=reported_runs(output))
                           + PROMPT)


LONG_LINE_HEAD = b"vardhash.exe 1i "


def padded_line(total: int) -> bytes:
    """A valid line of total bytes: one iteration and a long password."""
    return LONG_LINE_HEAD + b"p" * (total - len(LONG_LINE_HEAD))


CASES = [
    # Start without parameters: the usage text comes from the resource, the
    # console read fails on a redirected standard input, exit code 0.
    Case("no parameters", b"vardhash.exe", without_parameters(), 0, 5000),
    Case("program name with an unclosed quote takes the whole line",
         b'"C:\\Program Files\\vardhash.exe 1i', without_parameters(), 0, 5000),

    # The program name as Windows shells write it.
    Case("quoted program name holding a space",
         b'"C:\\Program Files\\vardhash.exe" 1i', iterations(1), 0),
    Case("text after the name's closing quote belongs to the name",
         b'"vardhash.exe"-x 2i', iterations(2), 0),
    Case("a line beginning with a space has an empty program name",
         b" vardhash.exe 1i", iterations(1, b"vardhash.exe"), 0),
    Case("spaces after the name only", b"vardhash.exe    1i  ", iterations(1), 0),

    # Quoted and unquoted tokens.
    Case("double-quoted password holding a space and a single quote",
         b"vardhash.exe \"it's a pass\" 1i", iterations(1, b"it's a pass"), 0),
    Case("single-quoted password holding double quotes",
         b"vardhash.exe 'say \"hi\"' 1i", iterations(1, b'say "hi"'), 0),
    Case("double quote inside an unquoted token is ordinary",
         b'vardhash.exe ab"c 1i', iterations(1, b'ab"c'), 0),
    Case("quotes decide where a token ends, not its kind; empty password",
         b"vardhash.exe '2i' \"\"", iterations(2), 0),
    Case("a tab does not separate tokens", b"vardhash.exe 1i\t5s", iterations(1), 0),
    Case("salt in upper case is shown in lower case",
         b"vardhash.exe " + SALT_UPPER + b" pw 1i",
         iterations(1, b"pw", SALT_UPPER), 0),
    Case("a closing quote followed by text starts the next token",
         b'vardhash.exe "abc"def', fixed(ERROR_PASSWORD), 1),
    Case("unclosed double quote", b'vardhash.exe 1i "abc', fixed(ERROR_DOUBLE_QUOTE), 1),
    Case("unclosed double quote as the last character",
         b'vardhash.exe "', fixed(ERROR_DOUBLE_QUOTE), 1),
    Case("unclosed single quote", b"vardhash.exe 'abc", fixed(ERROR_SINGLE_QUOTE), 1),

    # The 300-byte limit counts the whole raw line, program name included.
    Case("line of exactly 300 bytes", padded_line(300),
         iterations(1, padded_line(300)[len(LONG_LINE_HEAD):]), 0),
    Case("line of 301 bytes", padded_line(301), fixed(ERROR_LENGTH), 1),

    # One of each kind.
    Case("two salts", b"vardhash.exe " + SALT_UPPER + b" " + SALT_UPPER.lower(),
         fixed(ERROR_SALT), 1),
    Case("iteration count after a duration", b"vardhash.exe 5s 10i", fixed(ERROR_COUNT), 1),
    Case("two passwords", b"vardhash.exe one two", fixed(ERROR_PASSWORD), 1),
]

# The 32-bit program on an emulated processor: a derivation with every kind
# of parameter, and the engine's fatal path. Only the derivation depends on the processor; the rest is the same
# code on any. Every message, the length limit and the run without
# parameters (usage text from the resource, the 5-second run, the prompt,
# and exit 0 as standard input is no console) are the conformance
# checker's quick cases, which the wine32 stage runs in the same sessions.
CASES_32 = [
    Case("password, salt and count; the key equals the native program's",
         b"vardhash.exe horse " + SALT_UPPER + b" 2i",
         iterations(2, b"horse", SALT_UPPER), 0,
         native_args=["horse", SALT_UPPER.decode(), "2i"], on_every_processor=True),
]

# Argument vectors run on both the native and the Windows program.
NATIVE_COMPARISONS = [
    ["1i"],
    ["pass word", "2i", SALT_UPPER.decode()],
    ["5s", "10i"],
]


# --- Running under wine ------------------------------------------------------

def wine64_session(build: Path, folder: str = "wine-session") -> Session:
    """A launcher of the tests' own under wine64, in a prefix under the
    build directory, set up first when it is new; its requests go through
    build/folder."""
    prefix = build / "wineprefix"
    prefix.mkdir(exist_ok=True)
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.setdefault("HOME", str(build))
    env.pop("DISPLAY", None)
    # The first program run in a new prefix sets it up; do that once here,
    # with a limit of its own.
    subprocess.run([WINE, "wineboot.exe", "--init"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    return start_session(build / folder, [WINE], build / "tests" / "windows" /
                         "launcher.exe", env)


def stop_wine64(session: Session) -> None:
    """Ends the launcher, then every wine process of the prefix."""
    session.stop()
    subprocess.run([WINESERVER, "-k"], env=dict(os.environ, WINEPREFIX=str(
        session.folder.parent / "wineprefix")), stdin=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, timeout=60)


def show(label: str, data: bytes) -> None:
    print(f"    {label}: {data!r}")


def show_difference(expected: bytes, actual: bytes) -> None:
    """Where two outputs part, with some context; long outputs (the usage
    text) are unreadable whole."""
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
              min(len(expected), len(actual)))
    start = max(0, at - 40)
    print(f"    {len(expected)} bytes expected, {len(actual)} written; "
          f"first difference at byte {at}")
    show("expected", expected[start:at + 80])
    show("actual  ", actual[start:at + 80])


def report_check(name: str, outcome: Outcome, failures: list) -> bool:
    """Prints the check's verdict, with the run's time; True when it passed."""
    if not failures:
        print(f"ok    {name} ({outcome.seconds:.1f} s)")
        return True
    print(f"FAIL  {name}: {'; '.join(failures)}")
    return False


def run_native(native: Path, args: list) -> subprocess.CompletedProcess:
    return subprocess.run([str(native)] + args, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=CASE_TIMEOUT)


def check_case(case: Case, outcome: Outcome, native: Optional[Path] = None) -> bool:
    """The whole standard output, the exit code, an empty standard error,
    and with native, the native program's output for the same command."""
    actual = outcome.stdout
    expected = mask_elapsed(case.expected(actual))
    failures = []
    if mask_elapsed(actual) != expected:
        failures.append("standard output differs")
    linux = b""
    if native and case.native_args is not None:
        linux = mask_elapsed(run_native(native, case.native_args).stdout)
        if linux != mask_elapsed(actual):
            failures.append(f"the native program's output of {case.native_args} differs")
    if outcome.code != case.code:
        failures.append(f"{outcome.describe()}, expected exit code {case.code}")
    if outcome.stderr:
        failures.append("standard error is not empty")
    if case.min_elapsed_ms and elapsed_ms(actual) < case.min_elapsed_ms:
        failures.append(f"elapsed {elapsed_ms(actual)} ms, expected at least "
                        f"{case.min_elapsed_ms}")
    if report_check(case.name, outcome, failures):
        return True
    show("line", case.line)
    show_difference(expected, mask_elapsed(actual))
    if linux and linux != mask_elapsed(actual):
        print("    against the native program:")
        show_difference(linux, mask_elapsed(actual))
    if outcome.stderr:
        show("stderr", outcome.stderr)
    return False


ENGINE_FATAL = (b"scrypt: not enough address space on this CPU to allocate "
                b"required memory\r\n")


def check_engine_fatal_path(outcome: Outcome) -> bool:
    """The engine's fatal errors go through the C runtime: its message on
    standard error, where the runtime's text mode ends the line in CR LF,
    and exit code 1."""
    failures = []
    if outcome.stderr != ENGINE_FATAL:
        failures.append("standard error differs")
    if outcome.stdout:
        failures.append("standard output is not empty")
    if outcome.code != 1:
        failures.append(f"{outcome.describe()}, expected exit code 1")
    if report_check("engine fatal error on standard error", outcome, failures):
        return True
    show("stdout", outcome.stdout)
    show("stderr", outcome.stderr)
    return False


def check_native_agreement(args: list, outcome: Outcome, native: Path) -> bool:
    linux = run_native(native, args)
    same = (mask_elapsed(outcome.stdout) == mask_elapsed(linux.stdout)
            and outcome.code == linux.returncode)
    if report_check(f"native and Windows agree on {args}", outcome,
                    [] if same else ["outputs or exit codes differ"]):
        return True
    print(f"    exit codes: native {linux.returncode}, Windows {outcome.describe()}")
    show_difference(mask_elapsed(linux.stdout), mask_elapsed(outcome.stdout))
    return False


def checks(options, build: Path, environment: dict, timeout: int) -> list:
    """(run, check) of every run the options ask for: the check takes the
    run's outcome and says whether it passed."""
    program = build / "vardhash.exe"
    probe = build / "tests" / "windows" / "engine_fatal.exe"
    native = options.native

    def run(executable: Path, line: bytes) -> Run:
        return Run(executable, line, environment, timeout=timeout)

    def case_check(case):
        return run(program, case.line), lambda outcome: check_case(case, outcome, native)

    if options.bits == 32:
        everywhere = [case_check(case) for case in CASES_32 if case.on_every_processor]
        once = [case_check(case) for case in CASES_32 if not case.on_every_processor]
        once.append((run(probe, b"engine_fatal.exe"), check_engine_fatal_path))
        chosen, shares = options.share
        return everywhere + [check for k, check in enumerate(once) if k % shares + 1 in chosen]
    found = [case_check(case) for case in CASES]
    found.append((run(probe, b"engine_fatal.exe"), check_engine_fatal_path))
    if native:
        found += [(run(program, command_line(["vardhash.exe"] + args)),
                   lambda outcome, args=args: check_native_agreement(args, outcome, native))
                  for args in NATIVE_COMPARISONS]
    return found


def share_of_cases(text: str) -> tuple:
    """K/N or K,L,.../N, each K with 1 <= K <= N: the set of K, and N."""
    chosen, _, shares = text.partition("/")
    ks = chosen.split(",")
    if not (shares.isdigit() and all(k.isdigit() and 1 <= int(k) <= int(shares) for k in ks)):
        raise argparse.ArgumentTypeError(f"{text!r} is not K/N or K,L,.../N with 1 <= K <= N")
    return {int(k) for k in ks}, int(shares)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bits", type=int, choices=(32, 64), default=64,
                        help="the program's kind: 64 under wine64, 32 under the "
                             "emulated 32-bit wine")
    parser.add_argument("--build", type=Path, required=True,
                        help="the win64 or win32 build directory")
    parser.add_argument("--native", type=Path,
                        help="the native program, to compare outputs with")
    parser.add_argument("--session", type=Path,
                        help="with --bits 32: the folder of the stage's running launcher "
                             "(scripts/wine32-env.sh, wine32_session_start)")
    parser.add_argument("--share", type=share_of_cases, default=({1}, 1), metavar="K/N",
                        help="with --bits 32: of the cases that do not depend on the "
                             "processor, run the K-th of every N (K,L,.../N: the K-th, "
                             "the L-th, ...), so that N shares spread them over the "
                             "emulated processors; those that do depend on it always run")
    options = parser.parse_args()
    build = options.build.resolve()

    if options.bits == 32:
        if options.session is None:
            parser.error("--bits 32 runs in the session of scripts/wine32-env.sh: --session")
        try:
            session = Session(options.session)
        except WrongProcessor as error:
            parser.error(str(error))
        found = checks(options, build, {}, CASE_TIMEOUT_32)
    else:
        session = wine64_session(build)
        found = checks(options, build, {}, CASE_TIMEOUT)
    try:
        # Every run is handed to the launcher at once; each is checked as
        # its outcome comes.
        numbers = [session.submit(run) for run, _ in found]
        passed = [check(session.result(number, run.timeout))
                  for number, (run, check) in zip(numbers, found)]
    finally:
        if options.bits == 64:
            stop_wine64(session)
    print(f"{passed.count(True)} of {len(passed)} Windows cases passed")
    return 0 if all(passed) else 1


if __name__ == "__main__":
    sys.exit(main())
