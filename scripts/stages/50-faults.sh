#!/usr/bin/env bash
# Faults, on the native release build: valgrind's memcheck over whole runs
# of the program (no error, and no definite, indirect or possible leak; the
# program ends through exit(), so memory still reachable then is fine), and
# the end-to-end fault tests (memory that runs out, standard output closed,
# full or abandoned, standard input that is not a console).
# needs: base
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release
cmake --build --preset release -j2

salt=00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff
memcheck() {
  echo "memcheck: vardhash $*"
  valgrind -q --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect,possible \
    build/release/vardhash "$@" </dev/null >/dev/null
}
memcheck 1i
memcheck hunter2 "$salt" 2i
# An error ends the run from inside the parser: 1 is its code, 99 a finding.
status=0
memcheck a b || status=$?
[ "$status" -eq 1 ] || { echo "memcheck of an error run: exit code $status"; exit 1; }

ctest --preset release -L faults
