/* The library's statuses as Python exceptions (statuses.h).
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#include "statuses.h"

#include "module_state.h"
#include "vardhash.h"

int statuses_init(PyObject *module) {
  module_state *state = PyModule_GetState(module);
  state->self_test_error = PyErr_NewExceptionWithDoc(
      "vardhash.SelfTestError",
      "The library's self-test of its scrypt engine failed: nothing is derived.",
      PyExc_RuntimeError, NULL);
  if (state->self_test_error == NULL) return -1;
  /* PyModule_AddObject takes a reference only when it succeeds, so this extra one keeps the
     state's pointer alive once the module owns its own; on failure it is dropped again and the
     state keeps the one from creation. */
  Py_INCREF(state->self_test_error);
  if (PyModule_AddObject(module, "SelfTestError", state->self_test_error) < 0) {
    Py_DECREF(state->self_test_error);
    return -1;
  }
  return 0;
}

static PyObject *exception_of(PyObject *module, int status) {
  switch (status) {
    case VARDHASH_ERROR_NULL_POINTER:
      return PyExc_TypeError;
    case VARDHASH_ERROR_ZERO_ITERATIONS:
    case VARDHASH_ERROR_ZERO_DURATION:
    case VARDHASH_ERROR_PASSWORD_TOO_LONG:
      return PyExc_ValueError;
    case VARDHASH_ERROR_OUT_OF_MEMORY:
      return PyExc_MemoryError;
    /* The type is read from the module's state, so statuses_init must have filled it before a
       self-test status can be raised. */
    case VARDHASH_ERROR_SELF_TEST:
      return ((module_state *)PyModule_GetState(module))->self_test_error;
    /* Any unlisted status becomes a RuntimeError. */
    default:
      return PyExc_RuntimeError;
  }
}

PyObject *raise_status(PyObject *module, int status) {
  PyErr_SetString(exception_of(module, status), vardhash_strerror(status));
  return NULL;
}
