// The vector core's floor in its sse2 form, built with romix_vector.cpp's flags.
#include "bench/compare_floor.h"
#include "scrypt/cpu_features.h"

#if VARDHASH_CPU_X86
#include "scrypt/salsa20_8_lanes.h"

uint32_t floor_vector_sse2(uint32_t cores) { return salsa20_8_lanes_chain<RotateByShifts>(cores); }
#endif
