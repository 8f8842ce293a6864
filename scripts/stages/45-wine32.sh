#!/usr/bin/env bash
# The 32-bit Windows executable, run: under the 32-bit wine on qemu-i386, on
# a processor without SSE2 (Pentium III), where the portable ROMix must run,
# and on one with it (Core 2, Conroe), where the vector one must. On each,
# the engine's unit tests as a Windows program, then the program itself on
# exact raw command lines; on the Pentium III also the release's zip as
# users unpack it, and C programs built against the library's -dev zip.
# Wine starts once for each processor, on the test launcher, which runs
# every program for it (scripts/wine32-env.sh); each program still costs an
# emulated process start, so the cases are few, and the two processors'
# sessions run at once. Meanwhile the conformance vectors' generator runs
# again on the processors the emulation leaves idle.
# needs: base cross windows
set -euo pipefail
cd "$(dirname "$0")/../.."

readonly BUILD=build/win32
# shellcheck source=scripts/wine32-env.sh
source scripts/wine32-env.sh

cmake --preset win32 >/dev/null
cmake --build --preset win32 -j2 --target vardhash vardhash_launcher vardhash_engine_tests \
  vardhash_engine_fatal vardhash_shared vardhash_msvc_import_library
# The native program, whose output the Windows one must equal.
cmake --preset release >/dev/null
cmake --build --preset release --target vardhash -j2

logs=$(mktemp -d)
trap 'wine32_stop; rm -rf "$logs"' EXIT
# The conformance vectors' generator, run again to show that it makes the
# committed files (the test labelled generator): two minutes of processor
# time, spent while the emulated wine keeps the processors waiting.
ctest --preset release -L generator --timeout 1500 >"$logs/generator" 2>&1 &
generator=$!
wine32_setup "$BUILD"

# Everything that runs on one processor model, in a session of its own, run
# in the background: on_processor NAME MODEL ROMIX SHARE CONFORMANCE_SHARE.
# MODEL as in the linux32 stage: qemu's Conroe lists 64-bit features that
# qemu-i386 cannot offer, and warns about them, so they are taken off. Every
# suite runs on both: on the Pentium III the vector suites skip themselves
# (engine_tests_main.cpp keeps a skip's report away from OutputDebugStringA,
# whose exception this emulated wine does not survive). The program's cases
# that depend on the processor run on both; the engine's fatal path on one
# (SHARE); the conformance checker's quick cases (every message, the length
# limit, the run without parameters) are shared out (CONFORMANCE_SHARE), one
# in three going with the zips: every program costs the same under
# emulation, its wine process's start (some 50 s here), so each session
# gets about as many.
on_processor() {
  local name=$1 routine=$3 share=$4 conformance_share=$5
  export QEMU_CPU=$2
  echo "--- processor model $QEMU_CPU: expecting the $routine ROMix"
  wine32_session_start "$BUILD/tests/windows/launcher.exe" "$BUILD/wine-session-$name"
  VARDHASH_EXPECT_ROMIX=$routine \
    wine32_run 900 "$BUILD/tests/windows/engine_tests.exe" --gtest_brief=1
  python3 tests/windows/wine_cases.py --bits 32 --build "$BUILD" \
    --session "$WINE32_SESSION" --native build/release/vardhash --share "$share"
  # The conformance checker's quick cases (every message, both sides of the
  # length limit, the run without parameters), shared out the same way.
  python3 conformance/vardhash-conformance program --windows --flag Quick \
    --share "$conformance_share" -- python3 tests/windows/wine_session.py line \
    "$WINE32_SESSION" --timeout 900 "$BUILD/vardhash.exe"
  if [ "$name" = pentium3 ]; then
    bash tests/install/check-win32-zip.sh "$BUILD/vardhash.exe" "$WINE32_LOADER_IN_SESSION"
    # The library's -dev zip: C programs built against it run beside its
    # DLL, the consumer on two of the known answers.
    bash tests/install/check-built-windows-dev-zip.sh "$BUILD" x86 "$WINE32_LOADER_IN_SESSION" 2
  fi
  wine32_session_stop
}

# Both at once, each into a log of its own, shown whole when both are done.
on_processor pentium3 pentium3 portable 4/4 1/3 >"$logs/pentium3" 2>&1 &
pentium3=$!
on_processor core2 "Conroe,-lm,-syscall" vector 1,2,3/4 2,3/3 >"$logs/core2" 2>&1 &
core2=$!
failed=0
wait "$pentium3" || failed=1
cat "$logs/pentium3"
wait "$core2" || failed=1
cat "$logs/core2"
wait "$generator" || failed=1
cat "$logs/generator"
exit "$failed"
