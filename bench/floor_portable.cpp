// The portable core's floor, built with romix_portable.cpp's own flags.
#include "bench/compare_floor.h"
#include "scrypt/salsa20_8.h"

uint32_t floor_portable(uint32_t cores) {
  uint32_t state[16] = {0x61707865, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (uint32_t i = 0; i < cores; ++i) salsa20_8(state);
  return state[0];
}
