#!/usr/bin/env bash
# The 32-bit Windows executable as a user downloads it: packed the way the
# release packs it, then checked by check-windows-zip.sh under the 32-bit
# wine. Run from the wine32 stage, whose environment (scripts/wine32-env.sh,
# wine32_setup) it runs in; the loader is the stage's session one
# ($WINE32_LOADER_IN_SESSION), which runs the program without a wine start
# of its own, or the 32-bit wine loader itself.
#
#   bash tests/install/check-win32-zip.sh VARDHASH.EXE WINE32_LOADER
set -euo pipefail
exe=$(realpath "$1")
loader=$2
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) \
  bash packaging/windows-zip.sh "$exe" "$scratch/vardhash-windows-x86.zip"
bash tests/install/check-windows-zip.sh "$scratch/vardhash-windows-x86.zip" \
  "$loader"
