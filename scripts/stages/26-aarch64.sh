#!/usr/bin/env bash
# Linux on 64-bit ARM: cross-built with aarch64-linux-gnu, run under
# qemu-aarch64. The processor has no SSE2 and no CPUID, so detection reports
# nothing and the portable ROMix and SHA-256 run; every test and the
# program's key must match the x86 results.
# needs: base cross
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh

test_portable_preset aarch64 qemu-aarch64
