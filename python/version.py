#!/usr/bin/env python3
"""The Python package's version of the project's four-part A.B.C.D:
A.B.(1000 C + D), as the npm package's. Three numbers, so that the wheel's
version reads as every other package's, with every project version
distinct and in the project's order.

    version.py A.B.C.D     prints the package's version
"""
import re
import sys


def package_version(project_version: str) -> str:
    parts = re.fullmatch(r"([0-9]+)\.([0-9]+)\.([0-9]+)\.([0-9]+)", project_version)
    if not parts:
        raise ValueError(f"the version {project_version} is not A.B.C.D")
    major, minor, build, revision = (int(part) for part in parts.groups())
    if revision >= 1000:
        raise ValueError(f"the version {project_version}: its fourth number must be below 1000")
    return f"{major}.{minor}.{1000 * build + revision}"


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        print(package_version(sys.argv[1]))
    except ValueError as error:
        sys.exit(f"version.py: {error}")
