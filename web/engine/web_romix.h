// The ROMix routine of one WebAssembly module. The browser build makes two
// modules from the same sources, differing only here: a portable one, and
// one whose ROMix is the four-lane vector algorithm on WebAssembly SIMD
// (128-bit lanes), for browsers that validate SIMD modules. There is no
// processor to ask inside WebAssembly: the page chooses the module, and the
// module fixes its routine once at start.
#ifndef VARDHASH_WEB_WEB_ROMIX_H
#define VARDHASH_WEB_WEB_ROMIX_H

#include "scrypt/romix.h"

// The routine this module runs, and its name ("portable", "simd128").
RomixRoutine WebRomix();
const char* WebRomixName();

#endif  // VARDHASH_WEB_WEB_ROMIX_H
