#!/usr/bin/env bash
# Checks a built Debian package: lintian finds no error and no warning in
# it; its control fields; the license in Debian's machine-readable copyright
# format and the changelog beside it; and the program unpacked from it runs
# and reports the known key of the empty password without a salt, next to
# its compressed manual page and the known answers.
#
#   bash tests/install/check-package.sh <package.deb> <expected version>
set -euo pipefail
deb=$1
version=$2

fail() { echo "check-package: $*" >&2; exit 1; }

lintian --fail-on error,warning --display-info "$deb" || fail "lintian found faults in $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vardhash ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version: $(field Version), expected $version"
[ "$(field Maintainer)" = "Vardhash developers <dev@vardhash.example>" ] ||
  fail "maintainer: $(field Maintainer)"
[ "$(field Section)" = utils ] || fail "section: $(field Section)"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

doc=usr/share/doc/vardhash
for file in usr/bin/vardhash usr/share/man/man1/vardhash.1.gz $doc/known-answers.txt \
  $doc/copyright $doc/changelog.gz; do
  [ -f "$root/$file" ] || fail "not in the package: $file"
done
head -n 1 "$root/$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -qx ' Redistribution and use in source and binary forms, with or without' \
  "$root/$doc/copyright" || fail "the copyright file lacks the license's text"

expected=$(awk '$1 == "1" && $2 == "-" && $3 == "-" { print $4; exit }' \
  "$root/$doc/known-answers.txt")
[ -n "$expected" ] || fail "no known answer for the empty password without a salt"

status=0
report=$("$root/usr/bin/vardhash" 1i </dev/null) || status=$?
[ "$status" -eq 0 ] || fail "the packaged program exited with $status"
printf '%s' "$report" | grep -q $'^Output Key: '"$expected"$'\r$' ||
  fail "the packaged program did not report $expected:"$'\n'"$report"
echo "check-package: $(basename "$deb") is sound"
