#!/usr/bin/env bash
# The library of a Windows build as a programmer downloads it: packed the
# way the release packs it (packaging/windows-dev-zip.sh), then checked by
# check-windows-dev-zip.sh, its programs run by the given wine loader. The
# 40-windows stage runs the 64-bit one under wine64; the wine32 stage the
# 32-bit one in its session ($WINE32_LOADER_IN_SESSION), with few cases.
#
#   bash tests/install/check-built-windows-dev-zip.sh BUILD_DIR x86|x64 WINE_LOADER [MAX_CASES]
set -euo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
zip=$scratch/vardhash-windows-$2-dev.zip
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) bash packaging/windows-dev-zip.sh "$build" "$zip"
bash tests/install/check-windows-dev-zip.sh "$zip" "${@:2}"
