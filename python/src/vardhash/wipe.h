/*
 * wipe.h: the binding's one way to erase a secret it holds.
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#ifndef VARDHASH_PYTHON_WIPE_H
#define VARDHASH_PYTHON_WIPE_H

#include <stddef.h>

/*
 * binding_wipe: sets `len` bytes at `buffer` to zero through a volatile
 * pointer to memset, so that the compiler cannot drop the store as dead
 * before the buffer is freed or goes out of scope. It cannot reach copies
 * the compiler kept in registers or spilled elsewhere on the stack.
 */
void binding_wipe(void *buffer, size_t len);

#endif /* VARDHASH_PYTHON_WIPE_H */
