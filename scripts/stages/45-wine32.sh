#!/usr/bin/env bash
# The 32-bit Windows executable, run: under the 32-bit wine on qemu-i386, on
# a processor without SSE2 (Pentium III), where the portable ROMix must run,
# and on one with it (Core 2, Conroe), where the vector one must. On each,
# the engine's unit tests as a Windows program, then the program itself on
# exact raw command lines; then the release's zip as users unpack it. Wine
# starts once, on the test launcher, which runs every program of the stage
# (scripts/wine32-env.sh); each still costs an emulated process start, so
# the cases are few.
set -euo pipefail
cd "$(dirname "$0")/../.."

readonly BUILD=build/win32
# shellcheck source=scripts/wine32-env.sh
source scripts/wine32-env.sh

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j2 --target vardhash vardhash_launcher vardhash_engine_tests \
  vardhash_engine_fatal
# The native program, whose output the Windows one must equal.
cmake --preset release >/dev/null
cmake --build --preset release --target vardhash -j2

trap wine32_stop EXIT
wine32_setup "$BUILD"
wine32_session_start "$BUILD/tests/windows/launcher.exe" "$BUILD/wine-session"

# model:routine, as in the linux32 stage: qemu's Conroe lists 64-bit
# features that qemu-i386 cannot offer and warns about on stderr, so they
# are taken off. Every suite runs on both: on the Pentium III the vector
# suites skip themselves (engine_tests_main.cpp keeps a skip's report away
# from OutputDebugStringA, whose exception this emulated wine does not
# survive). The program's cases that do not depend on the processor (its
# command line, usage text, duration run and the engine's fatal path) run
# on the Core 2 only.
for run in "pentium3:portable:--processor-cases-only" "Conroe,-lm,-syscall:vector:"; do
  IFS=: read -r model routine which_cases <<<"$run"
  echo "--- processor model $model: expecting the $routine ROMix"
  QEMU_CPU=$model VARDHASH_EXPECT_ROMIX=$routine \
    wine32_run 900 "$BUILD/tests/windows/engine_tests.exe" --gtest_brief=1
  QEMU_CPU=$model python3 tests/windows/wine_cases.py --bits 32 --build "$BUILD" \
    --session "$WINE32_SESSION" --native build/release/vardhash ${which_cases:+"$which_cases"}
done
QEMU_CPU=pentium3 bash tests/install/check-win32-zip.sh "$BUILD/vardhash.exe" \
  "$WINE32_LOADER_IN_SESSION"
