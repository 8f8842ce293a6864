#!/usr/bin/env bash
# Linux on 32-bit x86: cross-built with i686-linux-gnu, run under qemu-i386
# on two processor models. A Pentium III has no SSE2 and must run the
# portable ROMix; a Core 2 (Conroe) has SSE2 and must run the vector one.
# The unit tests assert the routine through VARDHASH_EXPECT_ROMIX, and the
# program's one-iteration key must be the known one on both. The debug
# build, where no helper is inlined, runs its suite on the Pentium III too.
# needs: base cross
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh

readonly BUILD=build/linux32
readonly DEBUG_BUILD=build/linux32-debug

# The objects built for an x86 extension, run only where the processor
# reports it: the vector ROMix in each of its instruction-set forms
# (romix_vector.cpp, romix_vector_avx512.cpp), SHA-256 compression on the
# SHA extensions (sha256_compress_shani.cpp), and the clearing of the
# vector registers after a derivation (vector_registers.cpp).
extension_objects() {
  local objects=$1/scrypt/CMakeFiles/vardhash_scrypt.dir
  ls "$objects"/romix_vector*.cpp.o "$objects"/sha256_compress_shani.cpp.o \
    "$objects"/vector_registers.cpp.o
}

for preset in linux32 linux32-debug; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j2
done

# qemu runs SSE2 instructions even on its Pentium III model, so the runs
# below cannot show that nothing but the extension objects needs SSE2: the
# object code does. No other object may touch an XMM register. And an
# extension object may define nothing that another object may define as
# well: the out-of-line copies of inline functions and templates (at -O0
# every one of them) are weak symbols in COMDAT groups, of which the linker
# keeps one copy, and it may be the one built for the wider instruction
# set, handed to the portable path. The shared headers give their helpers
# internal linkage so that there are none. Only the compiler's own PIC
# thunks (__x86.get_pc_thunk.*, a load of the return address) are COMDAT:
# they are the same code in every object.
shared_definitions() {
  {
    i686-linux-gnu-nm --defined-only "$1" | awk '$2 ~ /^[WVu]$/ { print $3 }'
    i686-linux-gnu-readelf -gW "$1" | sed -n 's/^COMDAT group section .*\[\(.*\)\] contains .*/\1/p'
  } | { grep -v '^__x86\.get_pc_thunk\.' || true; } | sort -u
}
check_sse2_confined() {
  local build=$1
  local object extension_object shared
  while IFS= read -r object; do
    extension_objects "$build" | grep -xF "$object" >/dev/null && continue
    # grep reads to the end: stopping at the first match would cut objdump
    # off, and the broken pipe would fail the pipeline (pipefail).
    if i686-linux-gnu-objdump -d "$object" | grep '%xmm' >/dev/null; then
      echo "SSE code outside the extension objects: $object"
      return 1
    fi
  done < <(find "$build" -name '*.o')
  while IFS= read -r extension_object; do
    shared=$(shared_definitions "$extension_object")
    if [ -n "$shared" ]; then
      echo "definitions that other objects may share, in $extension_object:"
      echo "$shared"
      return 1
    fi
  done < <(extension_objects "$build")
  echo "$build: SSE code confined to the vector ROMix, the SHA-extension compression and the
    clearing of the vector registers"
}
check_sse2_confined "$BUILD"
check_sse2_confined "$DEBUG_BUILD"

# model:routine. qemu's Conroe lists the 64-bit features, which qemu-i386
# cannot offer and warns about on stderr; the program tests expect an empty
# stderr, so they are taken off.
for run in "pentium3:portable" "Conroe,-lm,-syscall:vector"; do
  model=${run%%:*}
  routine=${run##*:}
  echo "--- processor model $model: expecting the $routine ROMix"
  # The 1 GiB vector is left to the native build.
  QEMU_CPU=$model VARDHASH_EXPECT_ROMIX=$routine \
    ctest --preset linux32 -LE large -j2 --timeout 900
  check_key_1i "$model" env QEMU_CPU="$model" qemu-i386 "$BUILD/vardhash"
done

# The debug build, every helper out of line, on the processor without SSE2:
# the object check above shows that no copy built for an extension can be
# linked in (qemu would run an SSE2 one here anyway); this run shows the
# unit tests correct at -O0 on the portable path. The program-level tests
# (program_*) run the whole program dozens of times, each run about a
# minute at -O0 under emulation: they are left to the release build above.
echo "--- debug build, processor model pentium3: expecting the portable ROMix"
QEMU_CPU=pentium3 VARDHASH_EXPECT_ROMIX=portable \
  ctest --preset linux32-debug -LE large -E '^program_' -j2 --timeout 900
