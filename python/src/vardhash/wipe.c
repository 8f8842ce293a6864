/* The binding's wipe (wipe.h).
 *
 * SPDX-License-Identifier: BSD-2-Clause
 */
#include "wipe.h"

#include <string.h>

/* Read through a volatile object, the function is unknown to the optimiser
 * at every call, which must therefore make the stores. */
static void *(*const volatile wipe_memset)(void *, int, size_t) = memset;

void binding_wipe(void *buffer, size_t len) {
  if (len != 0) wipe_memset(buffer, 0, len);
}
