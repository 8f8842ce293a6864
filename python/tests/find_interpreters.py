#!/usr/bin/env python3
"""Prints one CPython of each version 3.11 or later that this machine
has, one real executable a line, the versions of the interpreters given as
arguments left out (they are tested already): from the python3 and
python3.N on the PATH and in the usual folders of other installations
(/usr/local, /opt, pyenv's versions). Each one found is asked what it is;
a shim or link counts by the executable it runs. One build of a version
stands for the others: the wheel's stable ABI and the package's code
differ by version, not by build.

    find_interpreters.py [TESTED_INTERPRETER...]
"""
import glob
import os
import subprocess
import sys

NAMES = ["python3"] + [f"python3.{minor}" for minor in range(11, 30)]
ASK = ("import os, sys; print(sys.implementation.name, *sys.version_info[:2], "
       "os.path.realpath(sys.executable))")


def candidates():
    folders = os.environ.get("PATH", "").split(os.pathsep)
    folders += ["/usr/bin", "/usr/local/bin"] + sorted(glob.glob("/opt/python*/bin"))
    pyenv = os.environ.get("PYENV_ROOT") or os.path.expanduser("~/.pyenv")
    folders += sorted(glob.glob(os.path.join(pyenv, "versions", "*", "bin")))
    for folder in folders:
        for name in NAMES:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and os.access(path, os.X_OK):
                yield path


def identity(path):
    """(implementation, major, minor, real executable), or None."""
    try:
        result = subprocess.run([path, "-c", ASK], capture_output=True, text=True, timeout=30,
                                check=False, stdin=subprocess.DEVNULL)
    except OSError:
        return None
    words = result.stdout.split()
    if result.returncode != 0 or len(words) != 4:
        return None
    return words[0], int(words[1]), int(words[2]), words[3]


def main(tested):
    seen = {found[1:3] for found in map(identity, tested) if found is not None}
    for path in candidates():
        found = identity(path)
        if found is None:
            continue
        implementation, major, minor, executable = found
        if implementation != "cpython" or (major, minor) < (3, 11) or (major, minor) in seen:
            continue
        seen.add((major, minor))
        print(executable)


if __name__ == "__main__":
    main(sys.argv[1:])
