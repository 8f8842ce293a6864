#!/usr/bin/env bash
# Checks a built Debian package: lintian finds no error and no warning in
# it; its control fields; the program hardened (static PIE, RELRO,
# BIND_NOW: hardening_checks.sh); the license in Debian's machine-readable copyright
# format and the changelog beside it; and the program unpacked from it runs
# and reports the known key of the empty password without a salt, next to
# its compressed manual page and the known answers.
#
#   bash tests/install/check-package.sh <package.deb> <expected version>
set -euo pipefail
deb=$1
version=$2

fail() { echo "check-package: $*" >&2; exit 1; }
source "$(dirname "$0")/file_checks.sh"
source "$(dirname "$0")/hardening_checks.sh"

lintian --fail-on error,warning --display-info "$deb" || fail "lintian found faults in $deb"

deb_expect_field "$deb" Package vardhash
deb_expect_field "$deb" Version "$version"
deb_expect_field "$deb" Maintainer "Vardhash developers <dev@vardhash.example>"
deb_expect_field "$deb" Section utils

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

doc=usr/share/doc/vardhash
for file in usr/bin/vardhash usr/share/man/man1/vardhash.1.gz $doc/known-answers.txt; do
  [ -f "$root/$file" ] || fail "not in the package: $file"
done
deb_check_docs "$root" vardhash
check_hardened_static_program "$root/usr/bin/vardhash" || fail "the packaged program is not hardened"

expected=$(awk '$1 == "1" && $2 == "-" && $3 == "-" { print $4; exit }' \
  "$root/$doc/known-answers.txt")
[ -n "$expected" ] || fail "no known answer for the empty password without a salt"

status=0
report=$("$root/usr/bin/vardhash" 1i </dev/null) || status=$?
[ "$status" -eq 0 ] || fail "the packaged program exited with $status"
printf '%s' "$report" | grep $'^Output Key: '"$expected"$'\r$' >/dev/null ||
  fail "the packaged program did not report $expected:"$'\n'"$report"
echo "check-package: $(basename "$deb") is sound"
