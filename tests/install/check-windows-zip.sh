#!/usr/bin/env bash
# Checks a Windows zip as a user gets it: it holds exactly the program, the
# README, the license and the known answers, each text file the source's
# with CR LF line ends (windows_zip_texts.py); unpacked into an empty folder,
# the program runs there under wine, with nothing of the build on its path,
# and reports the known key of `vardhash 1i`.
#
#   bash tests/install/check-windows-zip.sh ZIP WINE_LOADER
#
# The wine prefix is WINEPREFIX when it is set, else a fresh one made for
# this check (and removed after it).
set -euo pipefail
zip=$(realpath "$1")
loader=$2
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh
source tests/install/windows_zip_checks.sh

fail() { echo "check-windows-zip: $(basename "$zip"): $*" >&2; exit 1; }

use_scratch_and_prefix

expect_zip_files "$zip" $'LICENSE.txt\nREADME.txt\nknown-answers.txt\nvardhash.exe'

folder=$scratch/unpacked
unpack_zip "$zip" "$folder"

# Only the system's folders on the path, and no Windows path of wine's.
run_unpacked() {
  (cd "$folder" && env -u WINEPATH PATH=/usr/bin:/bin timeout 900 "$loader" vardhash.exe "$@" </dev/null)
}
check_key_1i "$(basename "$zip")" run_unpacked
