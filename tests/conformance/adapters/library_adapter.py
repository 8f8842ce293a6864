#!/usr/bin/env python3
"""The C library as vardhash-conformance's function adapter: each request
through vardhash_derive, called by ctypes.

    library_adapter.py LIBRARY      (libvardhash.so, vardhash.dll)
"""
import ctypes
import sys

from protocol import serve


def main():
    library = ctypes.CDLL(sys.argv[1])
    library.vardhash_derive.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                        ctypes.c_uint32, ctypes.c_char_p]
    library.vardhash_strerror.restype = ctypes.c_char_p

    def derive(password, salt, n):
        key = ctypes.create_string_buffer(32)
        status = library.vardhash_derive(password, len(password), salt, n, key)
        if status != 0:
            raise RuntimeError(f"vardhash_derive: {library.vardhash_strerror(status).decode()}")
        return key.raw
    serve(derive)


if __name__ == "__main__":
    main()
