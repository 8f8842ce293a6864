/* _vardhash: the C library behind the vardhash package. The package's
 * Python code (__init__.py) checks and documents the arguments; this
 * module derives, and turns the library's statuses into exceptions.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#include <stdint.h>
#include <stdio.h>

#include "derivation.h"
#include "module_state.h"
#include "python_api.h"
#include "statuses.h"
#include "vardhash.h"

static PyObject *extension_self_test(PyObject *module, PyObject *unused) {
  (void)unused;
  int status;
  Py_BEGIN_ALLOW_THREADS
  status = vardhash_self_test();
  Py_END_ALLOW_THREADS
  if (status != VARDHASH_OK) return raise_status(module, status);
  Py_RETURN_NONE;
}

static PyObject *extension_library_version(PyObject *module, PyObject *unused) {
  (void)module;
  (void)unused;
  return PyUnicode_FromString(vardhash_version());
}

/* The package's version: the project's A.B.C.D as A.B.(1000 C + D), the
 * npm package's mapping, of the header this module was built with. */
static int add_package_version(PyObject *module) {
  char text[64];
  snprintf(text, sizeof text, "%d.%d.%d", VARDHASH_VERSION_MAJOR, VARDHASH_VERSION_MINOR,
           1000 * VARDHASH_VERSION_PATCH + VARDHASH_VERSION_BUILD);
  return PyModule_AddStringConstant(module, "__version__", text);
}

static PyMethodDef methods[] = {
    {"derive", extension_derive, METH_VARARGS,
     "derive(password, salt, bound, timed, progress) -> (key, runs, elapsed_ms)"},
    {"self_test", extension_self_test, METH_NOARGS, "self_test() -> None"},
    {"library_version", extension_library_version, METH_NOARGS,
     "library_version() -> str: the linked library's A.B.C.D"},
    {NULL, NULL, 0, NULL},
};

static int module_exec(PyObject *module) {
  if (statuses_init(module) < 0) return -1;
  if (add_package_version(module) < 0) return -1;
  if (PyModule_AddIntConstant(module, "KEY_BYTES", VARDHASH_KEY_BYTES) < 0) return -1;
  return PyModule_AddIntConstant(module, "SALT_BYTES", VARDHASH_SALT_BYTES);
}

static int module_traverse(PyObject *module, visitproc visit, void *arg) {
  module_state *state = PyModule_GetState(module);
  if (state != NULL) Py_VISIT(state->self_test_error);
  return 0;
}

static int module_clear(PyObject *module) {
  module_state *state = PyModule_GetState(module);
  if (state != NULL) Py_CLEAR(state->self_test_error);
  return 0;
}

static void module_free(void *module) { module_clear(module); }

static PyModuleDef_Slot slots[] = {
    /* Through an integer: ISO C has no cast from a function pointer to void *. */
    {Py_mod_exec, (void *)(uintptr_t)module_exec},
    {0, NULL},
};

static struct PyModuleDef definition = {
    PyModuleDef_HEAD_INIT,
    "vardhash._vardhash",
    "The Vardhash library, for the vardhash package.",
    sizeof(module_state),
    methods,
    slots,
    module_traverse,
    module_clear,
    module_free,
};

PyMODINIT_FUNC PyInit__vardhash(void) { return PyModuleDef_Init(&definition); }
