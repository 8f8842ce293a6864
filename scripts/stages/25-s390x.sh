#!/usr/bin/env bash
# Linux on big-endian s390x: cross-built with s390x-linux-gnu, run under
# qemu-s390x. The engine stores its words little-endian whatever the host's
# order, so every test and the program's key must match the x86 results.
# Only the portable ROMix exists here.
# needs: base cross
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh

test_portable_preset s390x qemu-s390x
