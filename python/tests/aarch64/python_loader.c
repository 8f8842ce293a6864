/*
 * python_loader.c: Python's own main, built for 64-bit ARM against
 * Debian's libpython3 of that architecture, to run the aarch64 wheel's
 * package under qemu-aarch64. Debian's arm64 interpreter cannot be
 * installed beside the machine's own (both are /usr/bin/python3), but its
 * library, standard library and headers can; this program is the
 * interpreter they lack.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#include <Python.h>

int main(int argc, char **argv) { return Py_BytesMain(argc, argv); }
