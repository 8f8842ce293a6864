#!/usr/bin/env bash
# Linux on big-endian s390x: cross-built with s390x-linux-gnu, run under
# qemu-s390x. The engine stores its words little-endian whatever the host's
# order, so every test and the program's key must match the x86 results.
# Only the portable ROMix exists here.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The key of `vardhash 1i`: empty password, no salt, one iteration; the
# native build checks the same derivation against OpenSSL's scrypt.
readonly KEY_1I=a8ea62a6e1bfd20e4275011595307aa302645c1801600ef5cd79bf9d884d911c

cmake --preset s390x
cmake --build --preset s390x -j2

# The 1 GiB vector is left to the native build.
VARDHASH_EXPECT_ROMIX=portable ctest --preset s390x -LE large -j2 --timeout 900

key=$(qemu-s390x build/s390x/vardhash 1i | tr -d '\r' | sed -n 's/^Output Key: //p')
if [ "$key" != "$KEY_1I" ]; then
  echo "vardhash 1i on s390x: Output Key '$key', expected $KEY_1I"
  exit 1
fi
echo "vardhash 1i on s390x: Output Key $key"
