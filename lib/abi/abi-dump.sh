#!/usr/bin/env bash
# The interface of a built libvardhash.so.1 as abidw writes it: the
# exported functions with their types, read from the library's debug
# information and kept to the types of vardhash.h. Source paths are written
# relative to the source tree, so the dump does not depend on where the
# library was built.
#
#   bash lib/abi/abi-dump.sh LIBRARY HEADER_DIR SOURCE_DIR OUT.abi
set -euo pipefail
library=$1 headers=$2 source=$3 out=$4
abidw --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types \
  --headers-dir "$headers" --out-file "$out.tmp" "$library"
sed "s#path='$(realpath "$source")/#path='#" "$out.tmp" >"$out"
rm -f "$out.tmp"
