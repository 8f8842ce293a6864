/*
 * module_state.h: what the extension module keeps per interpreter.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#ifndef VARDHASH_PYTHON_MODULE_STATE_H
#define VARDHASH_PYTHON_MODULE_STATE_H

#include "python_api.h"

typedef struct {
  PyObject *self_test_error; /* vardhash.SelfTestError */
} module_state;

#endif /* VARDHASH_PYTHON_MODULE_STATE_H */
