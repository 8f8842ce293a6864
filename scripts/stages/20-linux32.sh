#!/usr/bin/env bash
# Linux on 32-bit x86: cross-built with i686-linux-gnu, run under qemu-i386
# on two processor models. A Pentium III has no SSE2 and must run the
# portable ROMix; a Core 2 (Conroe) has SSE2 and must run the vector one.
# The unit tests assert the routine through VARDHASH_EXPECT_ROMIX, and the
# program's one-iteration key must be the known one on both.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh

readonly BUILD=build/linux32
# The objects built for an x86 extension, run only where the processor
# reports it: the vector ROMix in each of its instruction-set forms
# (romix_vector.cpp, romix_vector_avx512.cpp) and SHA-256 compression on the
# SHA extensions (sha256_compress_shani.cpp).
readonly SCRYPT_OBJECTS=$BUILD/scrypt/CMakeFiles/vardhash_scrypt.dir
extension_objects() {
  ls "$SCRYPT_OBJECTS"/romix_vector*.cpp.o "$SCRYPT_OBJECTS"/sha256_compress_shani.cpp.o
}
is_extension_object() { extension_objects | grep -qxF "$1"; }

cmake --preset linux32
cmake --build --preset linux32 -j2

# qemu runs SSE2 instructions even on its Pentium III model, so the runs
# below cannot show that nothing but the extension objects needs SSE2: the
# object code does. No other object may touch an XMM register, and no
# function of an extension object that other files may define as well (the
# inline functions of shared headers, emitted as weak symbols) may be an
# SSE copy, which the linker could pick for the portable path. (The ROMix
# loop instantiated for the vector variant names blockmix_vector in its
# symbol and exists only there.)
check_sse2_confined() {
  local object symbol extension_object
  while IFS= read -r object; do
    is_extension_object "$object" && continue
    if i686-linux-gnu-objdump -d "$object" | grep -q '%xmm'; then
      echo "SSE code outside the extension objects: $object"
      return 1
    fi
  done < <(find "$BUILD" -name '*.o')
  while IFS= read -r extension_object; do
    while IFS= read -r symbol; do
      [[ "$symbol" == *blockmix_vector* ]] && continue
      if i686-linux-gnu-objdump -d --disassemble="$symbol" "$extension_object" | grep -q '%xmm'; then
        echo "weak symbol compiled for SSE in an extension object: $symbol ($extension_object)"
        return 1
      fi
    done < <(i686-linux-gnu-nm --defined-only "$extension_object" | awk '$2 ~ /^[WVuw]$/ { print $3 }')
  done < <(extension_objects)
  echo "SSE code confined to the vector ROMix and the SHA-extension compression"
}
check_sse2_confined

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
