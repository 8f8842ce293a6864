// The portable module: the engine's portable ROMix (plain 32-bit integer
// code, valid in every WebAssembly engine).
#include "scrypt/romix_portable.h"
#include "web/engine/web_romix.h"

RomixRoutine WebRomix() { return romix_portable; }
const char* WebRomixName() { return "portable"; }
