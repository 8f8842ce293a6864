#!/usr/bin/env python3
"""Holds the extension to its wheel's manylinux tag: it may need only the
libraries every glibc system has, and of them no symbol version newer than
the glibc the tag names.

    check_glibc_versions.py EXTENSION GLIBC_VERSION

Reads the extension's dynamic section and version needs with readelf (which
reads any architecture's ELF), and fails, naming each, on a library outside
glibc's (libstdc++ or libgcc_s would mean the C++ runtime was not linked
in), a version of another library than glibc's (GLIBCXX_, CXXABI_, GCC_),
or a GLIBC_ version above GLIBC_VERSION.
"""
import re
import subprocess
import sys

# The libraries of glibc itself, which the manylinux rules let a wheel need.
GLIBC_LIBRARIES = {
    "libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "librt.so.1",
    "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1",
}


def readelf(*arguments):
    return subprocess.run(["readelf", "--wide", *arguments], check=True,
                          capture_output=True, text=True).stdout


def needed_libraries(extension):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("--dynamic", extension))


def needed_versions(extension):
    """The version names of the extension's version needs (GLIBC_2.14, ...)."""
    text = readelf("--version-info", extension)
    needs = text.split("Version needs section", 1)
    return sorted(set(re.findall(r"Name: (\S+)\s+Flags:", needs[1]))) if len(needs) == 2 else []


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def problems(libraries, versions, glibc):
    found = [f"needs {name}, which is not part of glibc" for name in libraries
             if name not in GLIBC_LIBRARIES]
    for name in versions:
        match = re.fullmatch(r"GLIBC_([0-9]+(?:\.[0-9]+)+)", name)
        if match is None:
            if name != "GLIBC_PRIVATE":
                found.append(f"needs the symbol version {name}, which is not glibc's")
            else:
                found.append("needs GLIBC_PRIVATE, which no other glibc promises")
        elif version_tuple(match.group(1)) > version_tuple(glibc):
            found.append(f"needs {name}, newer than the tag's glibc {glibc}")
    return found


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    extension, glibc = argv[1], argv[2]
    versions = needed_versions(extension)
    found = problems(needed_libraries(extension), versions, glibc)
    if found:
        sys.exit(f"{extension}:\n  " + "\n  ".join(found))
    newest = max((v for v in versions if v.startswith("GLIBC_2")),
                 key=lambda v: version_tuple(v[6:]), default="none")
    print(f"{extension}: only glibc, at most {newest} (the tag allows {glibc})")


if __name__ == "__main__":
    main(sys.argv)
