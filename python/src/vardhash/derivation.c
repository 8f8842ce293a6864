/* The extension's derive() (derivation.h).
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#include "derivation.h"

#include <stdint.h>
#include <string.h>

#include "password.h"
#include "statuses.h"
#include "vardhash.h"

/* The salt: NULL for None, else its 32 bytes copied to `salt`. Returns 0,
 * or -1 with TypeError or ValueError set. */
static int read_salt(PyObject *object, uint8_t salt[VARDHASH_SALT_BYTES], const uint8_t **chosen) {
  *chosen = NULL;
  if (object == Py_None) return 0;
  if (PyUnicode_Check(object) || !PyObject_CheckBuffer(object)) {
    PyErr_SetString(PyExc_TypeError, "the salt must be a bytes-like object of 32 bytes, or None");
    return -1;
  }
  Py_buffer view;
  if (PyObject_GetBuffer(object, &view, PyBUF_SIMPLE) < 0) return -1;
  const Py_ssize_t len = view.len;
  if (len == VARDHASH_SALT_BYTES) memcpy(salt, view.buf, VARDHASH_SALT_BYTES);
  PyBuffer_Release(&view);
  if (len != VARDHASH_SALT_BYTES) {
    PyErr_Format(PyExc_ValueError, "the salt must be 32 bytes, not %zd", len);
    return -1;
  }
  *chosen = salt;
  return 0;
}

/* vardhash_begin or vardhash_begin_timed, with the GIL released: the
 * library's self-test runs on its first use and takes about a run. */
static int begin(vardhash_derivation **derivation, const password_bytes *password,
                 const uint8_t *salt, unsigned long long bound, int timed) {
  int status;
  Py_BEGIN_ALLOW_THREADS
  if (timed) {
    status = vardhash_begin_timed(derivation, password->bytes, password->len, salt, bound);
  } else {
    status = vardhash_begin(derivation, password->bytes, password->len, salt, (uint32_t)bound);
  }
  Py_END_ALLOW_THREADS
  return status;
}

/* What the caller's progress decided after a run. */
enum { GO_ON, STOP, FAILED };

static int ask_progress(PyObject *progress, const vardhash_derivation *derivation) {
  if (progress == Py_None) return GO_ON;
  PyObject *answer = PyObject_CallFunction(progress, "kK", (unsigned long)vardhash_runs(derivation),
                                           (unsigned long long)vardhash_elapsed_ms(derivation));
  if (answer == NULL) return FAILED;
  const int stop = answer == Py_False;
  Py_DECREF(answer);
  return stop ? STOP : GO_ON;
}

/* Makes the runs. Returns VARDHASH_OK when the derivation finished or its
 * progress stopped it, 1 when a Python exception is set (a signal's, or
 * progress's), or the library's failure status. progress hears of every
 * run made, once: in duration mode a step that comes after the deadline
 * (progress itself took the time) makes no run, and ends the derivation
 * without another call. */
static int make_runs(vardhash_derivation *derivation, PyObject *progress) {
  for (;;) {
    const uint32_t runs_before = vardhash_runs(derivation);
    int more;
    Py_BEGIN_ALLOW_THREADS
    more = vardhash_next_run(derivation);
    Py_END_ALLOW_THREADS
    if (more < 0) return more;
    if (PyErr_CheckSignals() < 0) return 1;
    if (vardhash_runs(derivation) == runs_before) return VARDHASH_OK;
    const int decision = ask_progress(progress, derivation);
    if (decision == FAILED) return 1;
    if (decision == STOP || more == 0) return VARDHASH_OK;
  }
}

/* The key moves through the vector registers on its way from the
 * derivation to the bytes object, and a later function that saves those
 * registers on the stack (a variadic one, a signal's frame, the dynamic
 * linker resolving a symbol) would leave it there. Where the compiler can,
 * the registers a function may change are zeroed as it returns. */
#if defined(__has_attribute)
#if __has_attribute(zero_call_used_regs)
#define ZERO_REGISTERS_ON_RETURN __attribute__((zero_call_used_regs("all")))
#endif
#endif
#ifndef ZERO_REGISTERS_ON_RETURN
#define ZERO_REGISTERS_ON_RETURN
#endif

/* Ends the derivation: its key as a new bytes object (NULL with
 * MemoryError set, the derivation ended all the same), its runs and
 * milliseconds. The library writes the key straight into the bytes
 * object's buffer, so that no copy of it is made anywhere else: none on
 * the stack, and none by the C library's memcpy, which may carry it in
 * vector registers that the zeroing here does not reach (the AVX-512
 * ones). The registers the key did pass through are zeroed on return. */
static ZERO_REGISTERS_ON_RETURN __attribute__((noinline)) PyObject *end_with_key(
    vardhash_derivation *derivation, uint32_t *runs, uint64_t *elapsed_ms) {
  PyObject *key_bytes = PyBytes_FromStringAndSize(NULL, VARDHASH_KEY_BYTES);
  uint8_t *key = key_bytes != NULL ? (uint8_t *)PyBytes_AsString(key_bytes) : NULL;
  vardhash_end(derivation, key, runs, elapsed_ms);
  return key_bytes;
}

/* Ends the derivation and makes the result, (key, runs, elapsed_ms). */
static PyObject *finish(vardhash_derivation *derivation) {
  uint32_t runs = 0;
  uint64_t elapsed_ms = 0;
  PyObject *key_bytes = end_with_key(derivation, &runs, &elapsed_ms);
  if (key_bytes == NULL) return NULL;
  return Py_BuildValue("NkK", key_bytes, (unsigned long)runs, (unsigned long long)elapsed_ms);
}

PyObject *extension_derive(PyObject *module, PyObject *args) {
  PyObject *password_object, *salt_object, *progress;
  unsigned long long bound;
  int timed;
  if (!PyArg_ParseTuple(args, "OOKpO:derive", &password_object, &salt_object, &bound, &timed,
                        &progress)) {
    return NULL;
  }
  if (progress != Py_None && !PyCallable_Check(progress)) {
    PyErr_SetString(PyExc_TypeError, "progress must be callable, or None");
    return NULL;
  }
  if (!timed && bound > UINT32_MAX) {
    PyErr_SetString(PyExc_ValueError, "the iteration count must be at most 4294967295");
    return NULL;
  }
  uint8_t salt_bytes[VARDHASH_SALT_BYTES];
  const uint8_t *salt;
  if (read_salt(salt_object, salt_bytes, &salt) < 0) return NULL;

  password_bytes password;
  if (password_acquire(password_object, &password) < 0) {
    password_release(&password);
    return NULL;
  }
  vardhash_derivation *derivation = NULL;
  const int began = begin(&derivation, &password, salt, bound, timed);
  /* The derivation holds its own copy of the password from here on. */
  password_release(&password);
  if (began != VARDHASH_OK) return raise_status(module, began);

  const int outcome = make_runs(derivation, progress);
  if (outcome != VARDHASH_OK) {
    vardhash_end(derivation, NULL, NULL, NULL);
    return outcome == 1 ? NULL : raise_status(module, outcome);
  }
  return finish(derivation);
}
