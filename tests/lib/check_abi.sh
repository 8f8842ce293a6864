#!/usr/bin/env bash
# The built library's interface against the baseline of version 1
# (lib/abi/vardhash-1.abi): functions added pass, functions changed or
# removed fail, with abidiff's report of what changed.
#
#   bash tests/lib/check_abi.sh LIBRARY HEADER_DIR SOURCE_DIR BASELINE
set -euo pipefail
library=$1 headers=$2 source=$3 baseline=$4
current=$(mktemp "${TMPDIR:-/tmp}/vardhash-abi.XXXXXX")
trap 'rm -f "$current"' EXIT
bash "$source/lib/abi/abi-dump.sh" "$library" "$headers" "$source" "$current"

# Added functions are reported, not counted against the build.
status=0
abidiff --no-added-syms "$baseline" "$current" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the library's interface breaks version 1 (abidiff status $status): a function was"
  echo "changed or removed; see lib/abi/README.md"
  exit 1
fi
{ abidiff "$baseline" "$current" || true; } |
  sed -n 's/^Functions changes summary: /functions against version 1: /p'
echo "the library's interface keeps version 1"
