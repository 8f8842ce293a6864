#!/usr/bin/env python3
"""End-to-end tests of the Windows program under wine.

The 64-bit program runs under wine64 on this machine's processor; the 32-bit
one (--bits 32) under the 32-bit wine on an emulated processor, in the
environment that scripts/wine32-env.sh sets up (QEMU_CPU picks the model),
with a small table of cases since every case costs about two minutes.
Every case starts vardhash.exe through the test launcher on an exact raw
command line (so quotes and spaces reach GetCommandLineA untouched) and
compares the whole standard output and the exit code with what is expected.
Output keys are computed independently with OpenSSL's scrypt (hashlib), and
the elapsed-time value, the one line that differs from run to run, is
masked. A probe program checks the engine's fatal path (standard error and
exit code through the C runtime). With --native, a few command lines are also run on the native Linux
program and its output is compared byte for byte with the Windows one.

    wine_cases.py --build build/win64 [--native build/release/vardhash]
    wine_cases.py --bits 32 --build build/win32 [--native build/release/vardhash]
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
WINE32 = "/usr/lib/wine/wine"
CASE_TIMEOUT = 120
# An emulated run: about 45 s, mostly wine starting, but three minutes and
# more on a busy machine; the run without parameters takes its 5 s and the
# self-test on the emulated processor on top.
CASE_TIMEOUT_32 = 600

SALT_UPPER = b"00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff"

ERROR_LENGTH = (b"\r\nVardhash Error: Please shorten the length of the "
                b"function's parameters.\r\n")
ERROR_DOUBLE_QUOTE = b"Vardhash Error: No matching closing double-quote\r\n"
ERROR_SINGLE_QUOTE = b"Vardhash Error: No matching closing single-quote\r\n"
ERROR_SALT = b"\r\nVardhash Error: Only ONE salt string is permitted.\r\n"
ERROR_COUNT = (b"\r\nVardhash Error: Only ONE Iteration *or* Duration may be "
               b"specified.\r\n")
ERROR_PASSWORD = (b"\r\nVardhash Error: Only ONE password string may be "
                  b"provided.\r\n")

# --- The derivation and the report: the tests' one model ------------------

sys.path.insert(0, str(ROOT / "tests" / "program"))
from vardhash_model import elapsed_ms, mask_elapsed, report, reported_runs  # noqa: E402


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
    # such cases are repeated on a second emulated processor.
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
# of parameter, a quoted password holding a space, a command-line error, and
# the run without parameters (usage text from the resource, the 5-second
# run, the prompt, and exit 0 as standard input is no console). Only the
# derivation depends on the processor; the rest is the same code on any.
CASES_32 = [
    Case("password, salt and count; the key equals the native program's",
         b"vardhash.exe horse " + SALT_UPPER + b" 2i",
         iterations(2, b"horse", SALT_UPPER), 0,
         native_args=["horse", SALT_UPPER.decode(), "2i"], on_every_processor=True),
    Case("double-quoted password holding a space",
         b'vardhash.exe "pass word" 1i', iterations(1, b"pass word"), 0,
         native_args=["pass word", "1i"]),
    Case("unclosed double quote", b'vardhash.exe 1i "abc', fixed(ERROR_DOUBLE_QUOTE), 1),
    Case("no parameters", b"vardhash.exe", without_parameters(), 0, 5000),
]

# Argument vectors run on both the native and the Windows program.
NATIVE_COMPARISONS = [
    ["1i"],
    ["pass word", "2i", SALT_UPPER.decode()],
    ["5s", "10i"],
]


# --- Running under wine ------------------------------------------------------

def windows_path(path: Path) -> str:
    return "Z:" + str(path.resolve()).replace("/", "\\")


class Wine:
    """A wine prefix of the tests' own under the build directory, with a
    persistent wineserver that stops when the tests are done."""

    def __init__(self, build: Path, loader: str = WINE, server: str = WINESERVER,
                 timeout: int = CASE_TIMEOUT, prepare: bool = True):
        """prepare: start the server and set up the prefix here. The 32-bit
        wine's stage has done both (scripts/wine32-env.sh), and a persistent
        server hung runs under emulation."""
        self.loader, self.server, self.timeout = loader, server, timeout
        prefix = build / "wineprefix"
        prefix.mkdir(exist_ok=True)
        self.env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.setdefault("HOME", str(build))
        self.env.pop("DISPLAY", None)
        if not prepare:
            return
        # Persistent, so each case does not pay for a server start; should
        # the tests die before stop(), it leaves a minute after the last run.
        # A server left running for this prefix is simply used.
        subprocess.run([server, "-p60"], env=self.env, stdin=subprocess.DEVNULL,
                       timeout=60)
        # The first program run in a new prefix sets it up; do that once here.
        subprocess.run([loader, "wineboot.exe", "--init"], env=self.env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)

    def run(self, argv: list) -> subprocess.CompletedProcess:
        return subprocess.run([self.loader] + argv, env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=self.timeout)

    def stop(self) -> None:
        subprocess.run([self.server, "-k"], env=self.env, stdin=subprocess.DEVNULL,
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


def run_native(native: Path, args: list) -> subprocess.CompletedProcess:
    return subprocess.run([str(native)] + args, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=CASE_TIMEOUT)


def run_case(wine: Wine, launcher: Path, program: Path, case: Case,
             native: Optional[Path] = None) -> bool:
    result = wine.run([str(launcher), windows_path(program), case.line.hex()])
    actual = result.stdout
    expected = mask_elapsed(case.expected(actual))
    failures = []
    if mask_elapsed(actual) != expected:
        failures.append("standard output differs")
    linux = b""
    if native and case.native_args is not None:
        linux = mask_elapsed(run_native(native, case.native_args).stdout)
        if linux != mask_elapsed(actual):
            failures.append(f"the native program's output of {case.native_args} differs")
    if result.returncode != case.code:
        failures.append(f"exit code {result.returncode}, expected {case.code}")
    if case.min_elapsed_ms and elapsed_ms(actual) < case.min_elapsed_ms:
        failures.append(f"elapsed {elapsed_ms(actual)} ms, expected at least "
                        f"{case.min_elapsed_ms}")
    if not failures:
        print(f"ok    {case.name}")
        return True
    print(f"FAIL  {case.name}: {'; '.join(failures)}")
    show("line", case.line)
    show_difference(expected, mask_elapsed(actual))
    if linux and linux != mask_elapsed(actual):
        print("    against the native program:")
        show_difference(linux, mask_elapsed(actual))
    if result.stderr:
        show("stderr", result.stderr)
    return False


def check_engine_fatal_path(wine: Wine, probe: Path) -> bool:
    """The engine's fatal errors go through the C runtime: its message on
    standard error, where the runtime's text mode ends the line in CR LF,
    and exit code 1."""
    result = wine.run([str(probe)])
    expected = (b"scrypt: not enough address space on this CPU to allocate "
                b"required memory\r\n")
    good = (result.stderr == expected and result.stdout == b""
            and result.returncode == 1)
    print(f"{'ok   ' if good else 'FAIL '} engine fatal error on standard error")
    if not good:
        print(f"    exit code {result.returncode}")
        show("stdout", result.stdout)
        show("stderr", result.stderr)
    return good


def compare_with_native(wine: Wine, program: Path, native: Path, args: list) -> bool:
    windows = wine.run([str(program)] + args)
    linux = run_native(native, args)
    same = (mask_elapsed(windows.stdout) == mask_elapsed(linux.stdout)
            and windows.returncode == linux.returncode)
    print(f"{'ok   ' if same else 'FAIL '} native and Windows agree on {args}")
    if not same:
        print(f"    exit codes: native {linux.returncode}, Windows {windows.returncode}")
        show_difference(mask_elapsed(linux.stdout), mask_elapsed(windows.stdout))
    return same


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bits", type=int, choices=(32, 64), default=64,
                        help="the program's kind: 64 under wine64, 32 under the "
                             "emulated 32-bit wine")
    parser.add_argument("--build", type=Path, required=True,
                        help="the win64 or win32 build directory")
    parser.add_argument("--native", type=Path,
                        help="the native program, to compare outputs with")
    parser.add_argument("--processor-cases-only", action="store_true",
                        help="with --bits 32: only the cases whose outcome depends on "
                             "the processor, for a second emulated one")
    options = parser.parse_args()
    build = options.build.resolve()
    program = build / "vardhash.exe"
    launcher = build / "tests" / "windows" / "launcher.exe"

    if options.bits == 32:
        if "QEMU_RESERVED_VA" not in os.environ:
            parser.error("--bits 32 runs in the environment of scripts/wine32-env.sh")
        wine = Wine(build, WINE32, os.environ["WINESERVER"], CASE_TIMEOUT_32,
                    prepare=False)
    else:
        wine = Wine(build)
    try:
        if options.bits == 32:
            cases = [case for case in CASES_32
                     if case.on_every_processor or not options.processor_cases_only]
            passed = [run_case(wine, launcher, program, case, options.native)
                      for case in cases]
        else:
            passed = [run_case(wine, launcher, program, case, options.native)
                      for case in CASES]
            passed.append(check_engine_fatal_path(
                wine, build / "tests" / "windows" / "engine_fatal.exe"))
            if options.native:
                passed += [compare_with_native(wine, program, options.native, args)
                           for args in NATIVE_COMPARISONS]
    finally:
        wine.stop()
    print(f"{passed.count(True)} of {len(passed)} Windows cases passed")
    return 0 if all(passed) else 1


if __name__ == "__main__":
    sys.exit(main())
