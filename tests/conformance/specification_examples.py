#!/usr/bin/env python3
"""Runs every example of docs/specification.md against the program and
compares its output with the document's.

The examples are the transcripts in its fenced blocks: a line that begins
with "$ " is a shell command, one that begins with "C:\\> " a raw Windows
command line; the lines up to the next command or the block's end are
what it writes (standard output and standard error together, as a
terminal shows them). The shell commands run under bash, in an empty
folder, with the program first on the PATH as `vardhash`; the Windows
lines run through a launcher (given the line in hexadecimal, as
vardhash-conformance's --windows gives it), only when one is named. A CR
LF of the program shows as a line end; the elapsed value is not compared.

    specification_examples.py --program build/release/vardhash
    specification_examples.py --windows-launcher CMD...
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOCUMENT = os.path.join(ROOT, "docs", "specification.md")
ELAPSED = re.compile(rb"Elapsed: [0-9,]+\.[0-9]{3} seconds")
PROMPTS = {"$ ": "shell", "C:\\> ": "windows"}


def examples(text):
    """(kind, command, expected output) of every transcript, in order."""
    found, in_block, current = [], False, None
    for line in text.split("\n"):
        if line.startswith("```"):
            in_block = not in_block
            current = None
            continue
        if not in_block:
            continue
        prompt = next((p for p in PROMPTS if line.startswith(p)), None)
        if prompt:
            current = [PROMPTS[prompt], line[len(prompt):], []]
            found.append(current)
        elif current is not None:
            current[2].append(line)
    return [(kind, command, "".join(l + "\n" for l in output).encode())
            for kind, command, output in found]


def comparable(output):
    return ELAPSED.sub(b"Elapsed: #.### seconds", output.replace(b"\r\n", b"\n"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", help="the POSIX program")
    parser.add_argument("--windows-launcher", nargs=argparse.REMAINDER,
                        help="a launcher of the Windows program, given each line in hex")
    options = parser.parse_args()
    with open(DOCUMENT, encoding="utf-8") as f:
        found = examples(f.read())
    folder = tempfile.mkdtemp(prefix="vardhash-specification-")
    failures = ran = 0
    try:
        bin_folder = os.path.join(folder, "bin")
        work = os.path.join(folder, "work")
        os.makedirs(work)
        env = dict(os.environ, LC_ALL="C")
        if options.program:
            os.makedirs(bin_folder)
            os.symlink(os.path.abspath(options.program), os.path.join(bin_folder, "vardhash"))
            env["PATH"] = bin_folder + os.pathsep + "/usr/bin:/bin"
        for kind, command, expected in found:
            if kind == "shell" and options.program:
                result = subprocess.run(["bash", "-c", command], cwd=work, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, timeout=120)
            elif kind == "windows" and options.windows_launcher:
                result = subprocess.run(options.windows_launcher + [command.encode().hex()],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, timeout=300)
            else:
                continue
            ran += 1
            if comparable(result.stdout) != comparable(expected):
                failures += 1
                print(f"FAIL {PROMPTS_SHOWN[kind]}{command}")
                print(f"  expected: {comparable(expected)!r}")
                print(f"  actual:   {comparable(result.stdout)!r}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if ran == 0:
        print("no example ran: name the program or a Windows launcher")
        return 1
    print(f"{ran - failures} of {ran} examples of docs/specification.md as documented")
    return 1 if failures else 0


PROMPTS_SHOWN = {kind: prompt for prompt, kind in PROMPTS.items()}

if __name__ == "__main__":
    sys.exit(main())
