#!/usr/bin/env bash
# Packs a Windows executable as users download it: vardhash.exe with
# README.txt and LICENSE.txt (CR LF text, for Windows' own tools) and the
# known answers as they stand in the source. The zip's bytes depend only on
# these files and SOURCE_DATE_EPOCH.
#
#   SOURCE_DATE_EPOCH=... bash packaging/windows-zip.sh VARDHASH.EXE OUT.zip
set -euo pipefail
exe=$1
out=$2
: "${SOURCE_DATE_EPOCH:?windows-zip: SOURCE_DATE_EPOCH must be set}"
here=$(cd "$(dirname "$0")" && pwd)

python3 "$here/make_zip.py" "$out" "$SOURCE_DATE_EPOCH" \
  "vardhash.exe=$exe" \
  --crlf "README.txt=$here/README.txt" \
  --crlf "LICENSE.txt=$here/../LICENSE" \
  "known-answers.txt=$here/../testdata/known-answers.txt"
