# What the checks of the release's Windows zips share; sourced by them
# (check-windows-zip.sh, check-windows-dev-zip.sh), each of which defines
# fail() (naming the zip) and cds to the source tree first.

# use_scratch_and_prefix: a scratch folder ($scratch), removed at exit, and
# the wine prefix the zip's programs run in: WINEPREFIX when it is set (the
# caller's, kept), else a fresh one in the scratch folder, whose wineserver
# is stopped before the folder goes.
use_scratch_and_prefix() {
  scratch=$(mktemp -d)
  trap remove_scratch_and_prefix EXIT
  if [ -n "${WINEPREFIX-}" ]; then
    keep_prefix=1
  else
    export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  fi
}
remove_scratch_and_prefix() {
  if [ -z "${keep_prefix-}" ]; then
    WINEPREFIX=$scratch/prefix timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  fi
  rm -rf "$scratch"
}

# expect_zip_files ZIP EXPECTED: ZIP holds exactly the files EXPECTED (their
# names sorted, one a line), and each text file among them is the source's
# with CR LF line ends (windows_zip_texts.py).
expect_zip_files() {
  local listed
  listed=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$1")
  [ "$listed" = "$2" ] || fail "it holds other files than it should:"$'\n'"$(
    diff <(echo "$2") <(echo "$listed") | sed -n 's/^< /  missing: /p; s/^> /  unexpected: /p')"
  python3 tests/install/windows_zip_texts.py "$1" . || fail "text files as above"
}

# unpack_zip ZIP FOLDER: ZIP's files into FOLDER, which is made empty.
unpack_zip() {
  mkdir "$2"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$2"
}
