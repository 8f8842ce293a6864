#!/usr/bin/env bash
# The program needs nothing but a C++ compiler, CMake and Ninja. Configures
# the release preset as on a machine without GoogleTest, Google Benchmark,
# OpenSSL and Python (hidden from CMake), checks that the configure step
# names what it leaves out, builds everything it still builds, and runs the
# program once.
# needs: base
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh

readonly BUILD=build/compiler-only

rm -rf "$BUILD"
configure_log=$(cmake --preset release -B "$BUILD" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON 2>&1) || { echo "$configure_log"; exit 1; }
echo "$configure_log"
for left_out in "unit tests" "program and fault tests" "OpenSSL oracles" \
                "bench_scrypt and bench_engine" "compare_scrypt"; do
  if ! grep -q -- "^  - .*$left_out" <<<"$configure_log"; then
    echo "configure did not name what it left out: $left_out"
    exit 1
  fi
done

cmake --build "$BUILD" -j2
check_key_1i "a build without the optional packages" "$BUILD/vardhash"
