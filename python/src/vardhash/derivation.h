/*
 * derivation.h: the extension's derive(), one run at a time through the
 * library's stepwise form, with Python's thread free during every run.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#ifndef VARDHASH_PYTHON_DERIVATION_H
#define VARDHASH_PYTHON_DERIVATION_H

#include "python_api.h"

/*
 * extension_derive: _vardhash.derive(password, salt, bound, timed, progress)
 * -> (key, runs, elapsed_ms).
 *
 *   password  a str (its UTF-8) or a bytes-like object;
 *   salt      None, or a bytes-like object of 32 bytes;
 *   bound     the run count (timed false, at most 2**32 - 1) or the
 *             duration in milliseconds (timed true); 0 reaches the library,
 *             which refuses it;
 *   progress  None, or called as progress(runs, elapsed_ms) once after
 *             every run made, with the GIL held: returning False stops the
 *             derivation with the key of the runs made; an exception it
 *             raises ends the derivation and propagates. In duration mode
 *             no run starts once the duration has passed, however long
 *             progress took.
 *
 * Between runs a pending signal is handled (Ctrl-C raises
 * KeyboardInterrupt there). Whatever ends the derivation, the library
 * wipes what it held; the key goes from the library straight into its
 * bytes object, with no copy of the binding's own.
 */
PyObject *extension_derive(PyObject *module, PyObject *args);

#endif /* VARDHASH_PYTHON_DERIVATION_H */
