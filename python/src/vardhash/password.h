/*
 * password.h: a derivation's password as the library takes it (bytes and a
 * length), from what a Python caller hands in.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#ifndef VARDHASH_PYTHON_PASSWORD_H
#define VARDHASH_PYTHON_PASSWORD_H

#include "python_api.h"

/*
 * password_bytes: the bytes of one password. For a bytes-like object they
 * are the object's own buffer, exported for as long as the password is
 * held (a bytearray cannot be resized meanwhile); for a str they are its
 * UTF-8 form, encoded into a heap block of the binding's own, which
 * password_release wipes before it frees it.
 */
typedef struct {
  const void *bytes;
  size_t len;
  Py_buffer view;         /* a bytes-like password's export */
  int has_view;
  unsigned char *encoded; /* a str password's UTF-8, or NULL */
} password_bytes;

/*
 * password_acquire: fills `password` from `object`, a str or any object of
 * the buffer protocol. Returns 0, or -1 with a Python exception set:
 * TypeError for any other type, UnicodeEncodeError for a str holding a
 * lone surrogate (which UTF-8 cannot encode), MemoryError.
 */
int password_acquire(PyObject *object, password_bytes *password);

/*
 * password_release: ends what password_acquire began: wipes and frees the
 * binding's UTF-8 copy, releases the caller's buffer. Safe to call on a
 * password_bytes that password_acquire failed to fill.
 */
void password_release(password_bytes *password);

#endif /* VARDHASH_PYTHON_PASSWORD_H */
