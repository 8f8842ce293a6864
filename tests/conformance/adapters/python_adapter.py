#!/usr/bin/env python3
"""The Python package as vardhash-conformance's function adapter: each
request through vardhash.derive, run by the interpreter it is installed
for.

    VENV/bin/python python_adapter.py
"""
import vardhash

from protocol import serve


def main():
    serve(lambda password, salt, n: bytes(vardhash.derive(password, salt, iterations=n).key))


if __name__ == "__main__":
    main()
