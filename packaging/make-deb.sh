#!/usr/bin/env bash
# Builds the Debian package from a built program and its manual page, with
# the known answers, the license in Debian's machine-readable copyright
# format and the changelog. Every byte comes from the inputs and
# SOURCE_DATE_EPOCH: the tree is laid out with fixed modes and times, owned
# by root in the archive, and compressed without names or times.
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

# The changelog's newest entry names the version being packaged; a release
# without its entry is refused rather than shipped with a stale one.
check_changelog_version() {
  local changelog_version
  changelog_version=$(sed -n '1s/^vardhash (\([^)]*\)).*/\1/p' "$here/debian/changelog")
  [ "$changelog_version" = "$1" ] ||
    fail "packaging/debian/changelog starts with version '$changelog_version', not $1"
}

if [ "${1-}" = --check-version ]; then
  [ $# -eq 2 ] || fail "usage: make-deb.sh --check-version VERSION"
  check_changelog_version "$2"
  exit 0
fi
[ $# -eq 4 ] || fail "usage: make-deb.sh PROGRAM MANPAGE VERSION OUT.deb"
program=$1
manpage=$2
version=$3
out=$4
: "${SOURCE_DATE_EPOCH:?make-deb: SOURCE_DATE_EPOCH must be set}"
check_changelog_version "$version"

# The license's text after its copyright line, as a DEP-5 License paragraph:
# each line indented by one space, an empty line written as " .".
write_copyright() {
  cat "$here/debian/copyright.head"
  echo
  echo "License: BSD-2-Clause"
  sed -n '/^Redistribution/,$p' "$top/LICENSE" | sed 's/^$/./; s/^/ /'
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
doc=$root/usr/share/doc/vardhash
install -d -m 0755 "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" \
  "$doc" "$root/usr/share/lintian/overrides"
install -m 0755 "$program" "$root/usr/bin/vardhash"
gzip -9n <"$manpage" >"$root/usr/share/man/man1/vardhash.1.gz"
gzip -9n <"$here/debian/changelog" >"$doc/changelog.gz"
write_copyright >"$doc/copyright"
cp "$top/testdata/known-answers.txt" "$doc/known-answers.txt"
cp "$here/debian/lintian-overrides" "$root/usr/share/lintian/overrides/vardhash"

# Installed-Size as dpkg-gencontrol counts it: each file's size in KiB,
# rounded up, and 1 KiB for every other entry (a folder). It depends on the
# files alone: what a file system reports for a folder (du) does not count.
installed_kib=$(cd "$root" && find usr \( -type f -printf '%s\n' \) -o \( ! -type f -printf '1024\n' \) |
  awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
sed -e "s/@VERSION@/$version/" -e "s/@INSTALLED_SIZE@/$installed_kib/" \
  "$here/debian/control" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"

# Modes and times as the package must carry them, whatever the umask and
# the clock were when the files were made.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/vardhash"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
