/*
 * statuses.h: the library's statuses as Python exceptions.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#ifndef VARDHASH_PYTHON_STATUSES_H
#define VARDHASH_PYTHON_STATUSES_H

#include "python_api.h"

/*
 * statuses_init: creates the package's exception, vardhash.SelfTestError
 * (a RuntimeError), and adds it to `module`. Returns 0, or -1 with an
 * exception set.
 */
int statuses_init(PyObject *module);

/*
 * raise_status: sets the Python exception for a failure status of the
 * library, with vardhash_strerror's message, and returns NULL:
 *   VARDHASH_ERROR_NULL_POINTER            TypeError
 *   VARDHASH_ERROR_ZERO_ITERATIONS,
 *   VARDHASH_ERROR_ZERO_DURATION,
 *   VARDHASH_ERROR_PASSWORD_TOO_LONG       ValueError
 *   VARDHASH_ERROR_OUT_OF_MEMORY           MemoryError
 *   VARDHASH_ERROR_SELF_TEST               vardhash.SelfTestError
 *   any other                              RuntimeError
 * `module` is the extension module, whose state holds SelfTestError.
 */
PyObject *raise_status(PyObject *module, int status);

#endif /* VARDHASH_PYTHON_STATUSES_H */
