/*
 * python_api.h: Python's C interface as the binding uses it: the stable
 * ABI of Python 3.11 and later, so that one build of the extension serves
 * every later Python 3 (the wheel's abi3 tag). Every source of the
 * extension includes Python.h through this file alone.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#ifndef VARDHASH_PYTHON_API_H
#define VARDHASH_PYTHON_API_H

#define PY_SSIZE_T_CLEAN
#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x030B0000
#endif
#include <Python.h>

#endif /* VARDHASH_PYTHON_API_H */
