#!/usr/bin/env python3
"""What the shared library exports: its interface and nothing else.

    check_exports.py LIBRARY HEADER DEF_FILE

The defined dynamic symbols of LIBRARY (nm -D) must be exactly the functions
HEADER declares, all named vardhash_..., each with the symbol version
VARDHASH_1; DEF_FILE, which lists what the
Windows DLL exports, must name the same; and the library's SONAME must be
libvardhash.so.1.
"""
import re
import subprocess
import sys


def exported(library):
    """The defined dynamic symbols, without the symbol version's own node
    (an absolute symbol), each as NAME@@VERSION."""
    listing = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                             capture_output=True, text=True).stdout
    return {line.split()[-1] for line in listing.splitlines()
            if line.strip() and line.split()[-2] != "A"}


def declared(header):
    text = open(header).read()
    return set(re.findall(r"VARDHASH_CALL\s+(vardhash_\w+)\s*\(", text))


def listed(def_file):
    names, exports = set(), False
    for line in open(def_file):
        line = line.split(";")[0].strip()
        if line == "EXPORTS":
            exports = True
        elif exports and line:
            names.add(line.split()[0])
    return names


def soname(library):
    dynamic = subprocess.run(["readelf", "-d", library], check=True, capture_output=True,
                             text=True).stdout
    match = re.search(r"\(SONAME\)\s+Library soname: \[(.*)\]", dynamic)
    return match.group(1) if match else None


def main():
    library, header, def_file = sys.argv[1:4]
    failures = []
    versioned, functions, windows = exported(library), declared(header), listed(def_file)
    unversioned = sorted(s for s in versioned if not s.endswith("@@VARDHASH_1"))
    if unversioned:
        failures.append("exports without the symbol version VARDHASH_1: " + ", ".join(unversioned))
    symbols = {s.split("@")[0] for s in versioned}
    foreign = sorted(s for s in symbols if not s.startswith("vardhash_"))
    if foreign:
        failures.append("exports symbols that are not the library's own: " + ", ".join(foreign))
    if symbols != functions:
        failures.append(f"exports {sorted(symbols - functions)} beyond the header's functions "
                        f"and lacks {sorted(functions - symbols)}")
    if windows != functions:
        failures.append(f"the .def file lists {sorted(windows - functions)} beyond the header's "
                        f"functions and lacks {sorted(functions - windows)}")
    if soname(library) != "libvardhash.so.1":
        failures.append(f"SONAME {soname(library)}, not libvardhash.so.1")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(symbols)} symbols exported: {', '.join(sorted(symbols))}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
