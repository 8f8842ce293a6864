#!/usr/bin/env bash
# Builds the Debian package of the program from a built program and its
# manual page, with the known answers, the license in Debian's
# machine-readable copyright format and the changelog, reproducibly
# (deb-common.sh).
#
#   SOURCE_DATE_EPOCH=... bash packaging/make-deb.sh PROGRAM MANPAGE VERSION OUT.deb
#   bash packaging/make-deb.sh --check-version VERSION
#
# The second form only checks that the changelog's newest entry is for
# VERSION, as the first does before it builds (the release checks it before
# its builds start).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$here/..
fail() { echo "make-deb: $*" >&2; exit 1; }
source "$here/deb-common.sh"

if [ "${1-}" = --check-version ]; then
  [ $# -eq 2 ] || fail "usage: make-deb.sh --check-version VERSION"
  deb_check_changelog_version "$2"
  exit 0
fi
[ $# -eq 4 ] || fail "usage: make-deb.sh PROGRAM MANPAGE VERSION OUT.deb"
program=$1
manpage=$2
version=$3
out=$4
: "${SOURCE_DATE_EPOCH:?make-deb: SOURCE_DATE_EPOCH must be set}"
deb_check_changelog_version "$version"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
install -d -m 0755 "$root/usr/bin" "$root/usr/share/man/man1" "$root/usr/share/lintian/overrides"
install -m 0755 "$program" "$root/usr/bin/vardhash"
gzip -9n <"$manpage" >"$root/usr/share/man/man1/vardhash.1.gz"
deb_add_docs "$root" vardhash
cp "$top/testdata/known-answers.txt" "$root/usr/share/doc/vardhash/known-answers.txt"
cp "$here/debian/lintian-overrides" "$root/usr/share/lintian/overrides/vardhash"

deb_control "$here/debian/control" "$root" "VERSION=$version"
deb_pack "$root" "$out"
