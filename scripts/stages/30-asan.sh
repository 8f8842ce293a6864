#!/usr/bin/env bash
# The whole unit suite and the program tests under AddressSanitizer (with
# its leak check) and UndefinedBehaviorSanitizer; the first finding of
# either fails the run. Then the engine and the library on several
# threads at once under ThreadSanitizer: only those test programs, the
# engine and the library are built.
# needs: base sanitizers
set -euo pipefail
cd "$(dirname "$0")/../.."

export ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake --preset asan
cmake --build --preset asan -j2
ctest --preset asan -LE large -j2

export TSAN_OPTIONS=halt_on_error=1
cmake --preset tsan
cmake --build --preset tsan -j2 --target scrypt_thread_tests library_threads_tests \
  library_first_use_tests
build/tsan/tests/scrypt/scrypt_thread_tests --gtest_brief=1
build/tsan/tests/lib/library_threads_tests --gtest_brief=1
build/tsan/tests/lib/library_first_use_tests --gtest_brief=1
