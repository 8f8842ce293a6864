/* A derivation's password from a str or a bytes-like object (password.h).
 *
 * A str is encoded here, code point by code point, rather than through
 * str.encode: that would leave its UTF-8 in a bytes object, which Python
 * frees without wiping (and may share, for one byte), so a copy of the
 * password would outlive the call. The binding's own block is wiped.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#include "password.h"

#include <string.h>

#include "wipe.h"

static int is_surrogate(Py_UCS4 code_point) {
  return code_point >= 0xD800 && code_point <= 0xDFFF;
}

static size_t utf8_length(Py_UCS4 code_point) {
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  if (code_point < 0x10000) return 3;
  return 4;
}

/* Writes the code point's UTF-8 at `out`; returns the bytes written. */
static size_t put_utf8(Py_UCS4 code_point, unsigned char *out) {
  const size_t len = utf8_length(code_point);
  static const unsigned char lead[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  for (size_t i = len - 1; i > 0; i--) {
    out[i] = (unsigned char)(0x80 | (code_point & 0x3F));
    code_point >>= 6;
  }
  out[0] = (unsigned char)(lead[len] | code_point);
  return len;
}

/* The UTF-8 length of the whole str, or -1 with UnicodeEncodeError set at
 * its first lone surrogate, as str.encode("utf-8") would raise. */
static Py_ssize_t str_utf8_length(PyObject *text, Py_ssize_t code_points) {
  size_t total = 0;
  for (Py_ssize_t i = 0; i < code_points; i++) {
    const Py_UCS4 code_point = PyUnicode_ReadChar(text, i);
    if (code_point == (Py_UCS4)-1 && PyErr_Occurred()) return -1;
    if (is_surrogate(code_point)) {
      PyObject *error = PyObject_CallFunction(PyExc_UnicodeEncodeError, "sOnns", "utf-8", text,
                                              i, i + 1, "surrogates not allowed");
      if (error != NULL) {
        PyErr_SetObject(PyExc_UnicodeEncodeError, error);
        Py_DECREF(error);
      }
      return -1;
    }
    total += utf8_length(code_point);
  }
  if (total > (size_t)PY_SSIZE_T_MAX) {
    PyErr_NoMemory();
    return -1;
  }
  return (Py_ssize_t)total;
}

static int acquire_str(PyObject *text, password_bytes *password) {
  const Py_ssize_t code_points = PyUnicode_GetLength(text);
  if (code_points < 0) return -1;
  const Py_ssize_t len = str_utf8_length(text, code_points);
  if (len < 0) return -1;
  /* One byte more, so that the empty password has a block too. */
  password->encoded = PyMem_Malloc((size_t)len + 1);
  if (password->encoded == NULL) {
    PyErr_NoMemory();
    return -1;
  }
  size_t written = 0;
  for (Py_ssize_t i = 0; i < code_points; i++) {
    written += put_utf8(PyUnicode_ReadChar(text, i), password->encoded + written);
  }
  password->bytes = password->encoded;
  password->len = written;
  return 0;
}

int password_acquire(PyObject *object, password_bytes *password) {
  memset(password, 0, sizeof *password);
  if (PyUnicode_Check(object)) return acquire_str(object, password);
  if (!PyObject_CheckBuffer(object)) {
    PyObject *type_name = PyType_GetName(Py_TYPE(object));
    if (type_name != NULL) {
      PyErr_Format(PyExc_TypeError, "the password must be a str or a bytes-like object, not %U",
                   type_name);
      Py_DECREF(type_name);
    }
    return -1;
  }
  if (PyObject_GetBuffer(object, &password->view, PyBUF_SIMPLE) < 0) return -1;
  password->has_view = 1;
  password->bytes = password->view.buf;
  password->len = (size_t)password->view.len;
  return 0;
}

void password_release(password_bytes *password) {
  if (password->encoded != NULL) {
    binding_wipe(password->encoded, password->len + 1);
    PyMem_Free(password->encoded);
    password->encoded = NULL;
  }
  if (password->has_view) {
    PyBuffer_Release(&password->view);
    password->has_view = 0;
  }
  password->bytes = NULL;
  password->len = 0;
}
