#include "bench/compare_floor.h"

std::vector<Floor> floors_here() {
  std::vector<Floor> floors{{"portable", floor_portable}};
  return floors;
}
