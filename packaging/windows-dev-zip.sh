#!/usr/bin/env bash
# Packs the library of a Windows build as programmers download it, one flat
# folder: vardhash.dll, its two import libraries (libvardhash.dll.a for
# MinGW, vardhash.lib for Microsoft's linker), vardhash.def, the header
# vardhash.h, README.txt and LICENSE.txt, every text file with CR LF line
# ends, as the program's zips have them. The zip's bytes depend only on
# these files and SOURCE_DATE_EPOCH.
#
#   SOURCE_DATE_EPOCH=... bash packaging/windows-dev-zip.sh BUILD_DIR OUT.zip
#
# BUILD_DIR is a Windows build in which vardhash_shared and
# vardhash_msvc_import_library are built.
set -euo pipefail
build=$1
out=$2
: "${SOURCE_DATE_EPOCH:?windows-dev-zip: SOURCE_DATE_EPOCH must be set}"
here=$(cd "$(dirname "$0")" && pwd)

for file in vardhash.dll libvardhash.dll.a vardhash.lib include/vardhash.h; do
  [ -f "$build/lib/$file" ] || { echo "windows-dev-zip: $build/lib/$file is missing" >&2; exit 1; }
done
python3 "$here/make_zip.py" "$out" "$SOURCE_DATE_EPOCH" \
  "vardhash.dll=$build/lib/vardhash.dll" \
  "libvardhash.dll.a=$build/lib/libvardhash.dll.a" \
  "vardhash.lib=$build/lib/vardhash.lib" \
  --crlf "vardhash.def=$here/../lib/vardhash.def" \
  --crlf "vardhash.h=$build/lib/include/vardhash.h" \
  --crlf "README.txt=$here/README-dev.txt" \
  --crlf "LICENSE.txt=$here/../LICENSE"
