#!/usr/bin/env bash
# Builds the Debian package from a built program and its manual page, with
# the known answers, the license in Debian's machine-readable copyright
# format and the changelog. Every byte comes from the inputs and
# SOURCE_DATE_EPOCH: the tree is laid out with fixed modes and times, owned
# by root in the archive, and compressed without names or times.
#
#   SOURCE_DATE_EPOCH=... bash packaging/make-deb.sh PROGRAM MANPAGE VERSION OUT.deb
set -euo pipefail
program=$1
manpage=$2
version=$3
out=$4
: "${SOURCE_DATE_EPOCH:?make-deb: SOURCE_DATE_EPOCH must be set}"

here=$(cd "$(dirname "$0")" && pwd)
top=$here/..
fail() { echo "make-deb: $*" >&2; exit 1; }

# The changelog's newest entry names the version being packaged; a release
# without its entry is refused rather than shipped with a stale one.
changelog_version=$(sed -n '1s/^vardhash (\([^)]*\)).*/\1/p' "$here/debian/changelog")
[ "$changelog_version" = "$version" ] ||
  fail "packaging/debian/changelog starts with version '$changelog_version', not $version"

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

installed_kib=$(du -s --apparent-size --block-size=1024 "$root/usr" | cut -f1)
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
