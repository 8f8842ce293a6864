#!/usr/bin/env bash
# The program needs nothing but a C++ compiler, CMake and Ninja. Configures
# the release preset as on a machine without GoogleTest, Google Benchmark,
# OpenSSL and Python (hidden from CMake), checks that the configure step
# names what it leaves out, builds everything it still builds, and runs the
# program once.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The key of `vardhash 1i`: empty password, no salt, one iteration; the
# native build checks the same derivation against OpenSSL's scrypt.
readonly KEY_1I=a8ea62a6e1bfd20e4275011595307aa302645c1801600ef5cd79bf9d884d911c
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

key=$("$BUILD/vardhash" 1i | tr -d '\r' | sed -n 's/^Output Key: //p')
if [ "$key" != "$KEY_1I" ]; then
  echo "vardhash 1i without the optional packages: Output Key '$key', expected $KEY_1I"
  exit 1
fi
echo "vardhash 1i without the optional packages: Output Key $key"
