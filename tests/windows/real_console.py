#!/usr/bin/env python3
"""The 64-bit Windows program in a real console.

Started without parameters under wine64 inside a terminal (a tmux session of
the test's own), the program must show its usage text, the 5-second report
and the prompt, then wait until ENTER is typed, and then exit 0. Its console
title, which wine's console passes on to the terminal as a title sequence,
must become the pane's title. The screen is read with capture-pane, keys
are typed with send-keys.

    real_console.py --build build/win64
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from wine_cases import (WINE, WINESERVER, mask_elapsed, reported_runs,
                        without_parameters)

TITLE = '"Vardhash" - Brisel\'s password based key derivation function.'
WIDTH, HEIGHT = 120, 60      # the whole output fits on one screen
START_TIMEOUT = 120          # wine's start and the 5-second run
EXIT_TIMEOUT = 30
WAITING = 2                  # how long the prompt must stay before ENTER


class Terminal:
    """A tmux server of its own, whose one pane runs a command and stays
    when the command ends, so its exit status can be read."""

    def __init__(self, command: list, env: dict):
        self.socket = f"vardhash-console-{os.getpid()}"
        self.env = env
        self.config = tempfile.NamedTemporaryFile("w", suffix=".conf")
        self.config.write("set -g remain-on-exit on\nset -g history-limit 1000\n")
        self.config.flush()
        self.tmux("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT),
                  " ".join(f"'{word}'" for word in command))

    def tmux(self, *args: str) -> str:
        return subprocess.run(["tmux", "-L", self.socket, "-f", self.config.name, *args],
                              env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, check=True, timeout=30).stdout

    def show(self, variable: str) -> str:
        return self.tmux("display-message", "-p", "#{" + variable + "}").strip()

    def screen(self) -> list:
        """The screen's lines, trailing spaces dropped, trailing blank lines
        dropped."""
        lines = [line.rstrip() for line in self.tmux("capture-pane", "-p", "-J").split("\n")]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def wait_for(self, what: str, ready, timeout: float) -> bool:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if ready():
                return True
            time.sleep(0.5)
        print(f"FAIL  timed out after {timeout} s waiting for {what}")
        return False

    def close(self) -> None:
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.config.close()


def as_output(lines: list) -> bytes:
    """Screen lines as the program's output would hold them: CR LF after
    every line, the elapsed value masked."""
    return mask_elapsed("".join(line + "\r\n" for line in lines).encode())


def expected_screen(screen: list) -> bytes:
    """Usage text, report and prompt as the terminal shows them: trailing
    spaces and trailing blank lines dropped."""
    expected = without_parameters()(as_output(screen)).decode()
    lines = [line.rstrip() for line in expected.split("\r\n")]
    while lines and not lines[-1]:
        lines.pop()
    return as_output(lines)


def check(name: str, good: bool, detail: str = "") -> bool:
    print(f"{'ok   ' if good else 'FAIL '} {name}{'' if good else ': ' + detail}")
    return good


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, required=True, help="the win64 build directory")
    build = parser.parse_args().build.resolve()
    prefix = build / "wineprefix"
    prefix.mkdir(exist_ok=True)
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", TERM="xterm-256color")
    env.setdefault("HOME", str(build))
    env.pop("DISPLAY", None)
    env.pop("TMUX", None)

    terminal = Terminal([WINE, str(build / "vardhash.exe")], env)
    try:
        prompt_shown = terminal.wait_for(
            "the prompt", lambda: "press ENTER to exit." in "\n".join(terminal.screen()),
            START_TIMEOUT)
        time.sleep(WAITING)
        screen = terminal.screen()
        results = [
            prompt_shown,
            check("usage text, report and prompt on the screen",
                  as_output(screen) == expected_screen(screen),
                  "screen:\n" + "\n".join(screen)),
            check("the run without parameters made at least one run",
                  reported_runs(as_output(screen)) >= 1),
            check("waits for ENTER", terminal.show("pane_dead") == "0",
                  f"exited with {terminal.show('pane_dead_status')} before ENTER"),
            check("console title as the pane's title", terminal.show("pane_title") == TITLE,
                  f"pane title {terminal.show('pane_title')!r}"),
        ]
        terminal.tmux("send-keys", "Enter")
        exited = terminal.wait_for("the exit after ENTER",
                                   lambda: terminal.show("pane_dead") == "1", EXIT_TIMEOUT)
        results.append(exited and check("exit code 0 after ENTER",
                                        terminal.show("pane_dead_status") == "0",
                                        f"exit code {terminal.show('pane_dead_status')}"))
    finally:
        terminal.close()
        subprocess.run([WINESERVER, "-k"], env=env, stdin=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
    print(f"{results.count(True)} of {len(results)} console checks passed")
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
