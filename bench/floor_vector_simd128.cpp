// The browser's SIMD core's floor: the vector core compiled to WebAssembly
// SIMD, built with the SIMD module's flags (web/engine/romix_choice_simd.cpp).
#include "bench/compare_floor.h"
#include "scrypt/salsa20_8_lanes.h"

uint32_t floor_vector_simd128(uint32_t cores) { return salsa20_8_lanes_chain<RotateByShifts>(cores); }
