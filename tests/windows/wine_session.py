#!/usr/bin/env python3
"""Windows programs run in one wine session: the driver's side of the test
launcher (launcher.cpp).

Wine is started once, on the launcher, which then runs every program it is
handed, one after another, on an exact raw command line, and hands back its
standard output, standard error, exit code and time. Under the emulated
32-bit wine every process start is costly and a wine start costlier still;
here each program costs only its own start.

The launcher reads numbered requests from a folder (see launcher.cpp), so
any number of drivers can hand it programs while it runs: this module for
Python, and the `run` command below for scripts, which also serves as a wine
loader (`LOADER PROGRAM [ARGUMENTS...]`) through the small script that
scripts/wine32-env.sh writes into the session's folder.

A program's Windows environment is the launcher's with the run's variables
set; its Linux environment, which qemu reads, is the launcher's alone (wine
passes on only the Windows one). So the emulated processor (QEMU_CPU) is a
session's, chosen when its launcher starts: scripts/wine32-env.sh notes it in
the folder, and a driver that asks for another one is refused.

    wine_session.py run FOLDER [--timeout SECONDS] PROGRAM [ARGUMENTS...]
    wine_session.py line FOLDER [--timeout SECONDS] PROGRAM HEXLINE
    wine_session.py stop FOLDER

`run` runs the program in the session whose folder is given, in the
caller's working directory, relays its standard output and error, and exits
with its exit code (125 when it did not end by itself). `line` does the
same with the raw command line given in hexadecimal: the launcher that
vardhash-conformance's --windows takes. The VARDHASH_
variables of the caller's environment are set in the program's.
"""

import argparse
import dataclasses
import os
import re
import subprocess
import sys
import time
from pathlib import Path
from typing import Optional

POLL_SECONDS = 0.05
# How long a program may take to be started once the launcher has taken its
# request, beyond its own timeout: the launcher itself ends a program that
# overruns, so this only catches a launcher that hangs.
START_GRACE_SECONDS = 300
LAUNCHER_FAILURE = 125
# The caller's variables that are also the program's: the program's and the
# tests' own settings.
PASSED_VARIABLES = re.compile(r"VARDHASH_\w+")


def passed_environment() -> dict:
    """The caller's variables that the program must see too."""
    return {name: value for name, value in os.environ.items()
            if PASSED_VARIABLES.fullmatch(name)}


def windows_path(path: Path) -> str:
    """The path on wine's Z: drive, which is the Linux root."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def command_line(arguments: list) -> bytes:
    """Arguments joined as Windows' C runtime splits them again (the wine
    loader's own quoting): an argument with a space, a tab or a double quote,
    or an empty one, is quoted, its quotes and the backslashes before them
    escaped."""
    parts = []
    for argument in arguments:
        if argument and not re.search(r'[ \t"]', argument):
            parts.append(argument)
            continue
        quoted = re.sub(r'(\\*)"', r'\1\1\\"', argument)
        quoted = re.sub(r"(\\+)$", r"\1\1", quoted)
        parts.append(f'"{quoted}"')
    return " ".join(parts).encode()


@dataclasses.dataclass
class Run:
    program: Path                  # the executable, a Linux path
    line: bytes                    # its raw command line, program name included
    environment: dict = dataclasses.field(default_factory=dict)
    directory: Optional[Path] = None
    timeout: int = 600             # seconds


@dataclasses.dataclass
class Outcome:
    code: Optional[int]            # None when the program did not end by itself
    stdout: bytes
    stderr: bytes
    seconds: float
    failure: str = ""              # why there is no exit code

    def describe(self) -> str:
        return self.failure or f"exit code {self.code}"


class WrongProcessor(Exception):
    pass


class Session:
    """The folder of a running launcher: requests in, results out."""

    def __init__(self, folder: Path, process: Optional[subprocess.Popen] = None):
        """process: the launcher's wine, when this process started it.
        Raises WrongProcessor when the caller's QEMU_CPU, if set, is not the
        processor model the session's programs run on."""
        self.folder = Path(folder)
        self.process = process
        noted = self.folder / "processor"
        processor = noted.read_text().strip() if noted.exists() else None
        wanted = os.environ.get("QEMU_CPU")
        if wanted is not None and wanted != processor:
            raise WrongProcessor(f"the session in {folder} runs its programs on the processor "
                                 f"model {processor or 'of qemu by default'}, not {wanted}")

    def launcher_alive(self) -> bool:
        if self.process is not None:
            return self.process.poll() is None
        try:
            os.kill(int((self.folder / "launcher.pid").read_text()), 0)
            return True
        except (OSError, ValueError):
            return False

    def submit(self, run: Run) -> int:
        """Queues a run; its number, for result()."""
        entries = [f"program {windows_path(run.program)}", f"line {run.line.hex()}",
                   f"timeout {run.timeout}"]
        if run.directory is not None:
            entries.append(f"directory {windows_path(run.directory)}")
        entries += [f"environment {name}={value}" for name, value in run.environment.items()]
        number = self._claim()
        self._write(number, "\n".join(entries) + "\n")
        return number

    def result(self, number: int, timeout: int) -> Outcome:
        """The outcome of a queued run. The wait lasts as long as the
        launcher works through the runs before it, then the run's timeout."""
        base = self.folder / str(number)
        deadline = None
        while True:
            if base.with_suffix(".result").exists():
                return self._outcome(base)
            if deadline is None and base.with_suffix(".running").exists():
                deadline = time.monotonic() + timeout + START_GRACE_SECONDS
            if not self.launcher_alive():
                if base.with_suffix(".result").exists():
                    return self._outcome(base)
                return Outcome(None, b"", b"", 0, "the launcher has ended")
            if deadline is not None and time.monotonic() > deadline:
                return Outcome(None, b"", b"", 0, "the launcher did not end the run")
            time.sleep(POLL_SECONDS)

    def run(self, run: Run) -> Outcome:
        return self.result(self.submit(run), run.timeout)

    def run_all(self, runs: list) -> list:
        """Every run queued at once, so the launcher goes from one to the
        next without waiting; their outcomes in order."""
        numbers = [self.submit(run) for run in runs]
        return [self.result(number, run.timeout) for number, run in zip(numbers, runs)]

    def stop(self, timeout: int = 60) -> None:
        """Asks the launcher to end, and waits until it has."""
        self._write(self._claim(), "stop\n")
        deadline = time.monotonic() + timeout
        while self.launcher_alive() and time.monotonic() < deadline:
            time.sleep(POLL_SECONDS)

    def _claim(self) -> int:
        """The next free request number, taken for good: drivers in
        several processes may hand in runs at once."""
        number = len(list(self.folder.glob("*.claim")))
        while True:
            try:
                os.close(os.open(self.folder / f"{number}.claim",
                                 os.O_CREAT | os.O_EXCL | os.O_WRONLY))
                return number
            except FileExistsError:
                number += 1

    def _write(self, number: int, text: str) -> None:
        part = self.folder / f"{number}.request.part"
        part.write_text(text)
        part.rename(self.folder / f"{number}.request")

    def _outcome(self, base: Path) -> Outcome:
        words = base.with_suffix(".result").read_text().split()

        def read(suffix: str) -> bytes:
            path = base.with_suffix(suffix)
            return path.read_bytes() if path.exists() else b""

        stdout, stderr = read(".out"), read(".err")
        if words[:1] == ["exit"]:
            return Outcome(int(words[1]), stdout, stderr, int(words[2]) / 1000)
        if words[:1] == ["timeout"]:
            return Outcome(None, stdout, stderr, int(words[1]) / 1000,
                           f"timed out after {int(words[1]) / 1000:.0f} s")
        return Outcome(None, stdout, stderr, 0, "launcher: " + " ".join(words))


def start(folder: Path, loader: list, launcher: Path, env: dict) -> Session:
    """Starts a launcher under the given wine loader command, in an empty
    folder of its own, and leaves it running (Session.stop ends it)."""
    folder.mkdir(parents=True, exist_ok=True)
    for stale in folder.iterdir():
        stale.unlink()
    with open(folder / "launcher.log", "wb") as log:
        process = subprocess.Popen(loader + [str(launcher), windows_path(folder)], env=env,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    (folder / "launcher.pid").write_text(f"{process.pid}\n")
    return Session(folder, process)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser("run", help="run a program in the session")
    run.add_argument("folder", type=Path)
    run.add_argument("--timeout", type=int, default=900)
    run.add_argument("program")
    run.add_argument("arguments", nargs=argparse.REMAINDER)
    line = commands.add_parser("line", help="run a program on a raw command line, given "
                                             "in hexadecimal")
    line.add_argument("folder", type=Path)
    line.add_argument("--timeout", type=int, default=900)
    line.add_argument("program")
    line.add_argument("line", type=bytes.fromhex)
    stop = commands.add_parser("stop", help="end the session's launcher")
    stop.add_argument("folder", type=Path)
    options = parser.parse_args()

    try:
        session = Session(options.folder)
    except WrongProcessor as error:
        print(f"wine_session: {error}", file=sys.stderr)
        return LAUNCHER_FAILURE
    if options.command == "stop":
        session.stop()
        return 0
    raw = (options.line if options.command == "line"
           else command_line([options.program] + options.arguments))
    outcome = session.run(Run(Path(options.program), raw, passed_environment(), Path.cwd(),
                              options.timeout))
    sys.stdout.buffer.write(outcome.stdout)
    sys.stdout.flush()
    sys.stderr.buffer.write(outcome.stderr)
    if outcome.code is None:
        print(f"wine_session: {options.program}: {outcome.failure}", file=sys.stderr)
        return LAUNCHER_FAILURE
    return outcome.code


if __name__ == "__main__":
    sys.exit(main())
