#!/usr/bin/env bash
# Packs a Windows executable as users download it: vardhash.exe with
# README.txt, LICENSE.txt and known-answers.txt, every text file with CR LF
# line ends (Windows' own tools show a bare LF as no line end). The zip's
# bytes depend only on these files and SOURCE_DATE_EPOCH.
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
  --crlf "known-answers.txt=$here/../testdata/known-answers.txt"
