#!/usr/bin/env bash
# Checks the library as a release ships it, as its users get it (run as
# root, by the release stage):
#   - each -dev archive, unpacked into an empty folder (check-dev-tarball.sh:
#     the x86-64 one used by every consumer, the aarch64 one by its C
#     consumer under qemu), nothing in either naming a folder of the build;
#   - the Debian library packages linted and checked
#     (check-library-packages.sh), then installed for real with dpkg -i,
#     found by the dynamic linker, used from /usr by every consumer
#     (tests/consumers/check.sh), and purged again: exactly these two
#     packages, which must not have been on the machine before.
#
#   bash tests/install/check-library-release.sh DIST VERSION [BUILD_FOLDER...]
set -euo pipefail
dist=$(realpath "$1")
version=$2
build_folders=("${@:3}")
cd "$(dirname "$0")/../.."

fail() { echo "check-library-release: $*" >&2; exit 1; }

for arch in x86_64 aarch64; do
  bash tests/install/check-dev-tarball.sh "$dist/vardhash-$version-linux-$arch-dev.tar.gz" \
    testdata/known-answers.txt README.md ${build_folders[@]+"${build_folders[@]}"}
done

runtime_deb=$dist/libvardhash1_${version}_amd64.deb
dev_deb=$dist/libvardhash-dev_${version}_amd64.deb
bash tests/install/check-library-packages.sh "$runtime_deb" "$dev_deb" "$version"

packages=(libvardhash1 libvardhash-dev)
for package in "${packages[@]}"; do
  installed=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  if [ -n "$installed" ] && [ "$installed" != not-installed ]; then
    fail "$package is on this machine already ($installed); the installation check would replace it"
  fi
done

# cached: the dynamic linker's cache names the library, from the ldconfig
# trigger (by /lib or /usr/lib: Debian's /lib is /usr/lib). grep reads the
# whole listing: with -q it would stop at the match, and ldconfig, cut off
# by the broken pipe, would fail the pipeline.
cached() {
  ldconfig -p | grep -E 'libvardhash\.so\.1 .*=> (/usr)?/lib/x86_64-linux-gnu/libvardhash\.so\.1$' >/dev/null
}
status=0
dpkg -i "$runtime_deb" "$dev_deb" >/dev/null || status=$?
if [ "$status" -eq 0 ] && ! cached; then
  echo "check-library-release: the dynamic linker's cache does not hold the installed libvardhash.so.1" >&2
  status=1
fi
[ "$status" -ne 0 ] || bash tests/consumers/check.sh /usr testdata/known-answers.txt README.md || status=$?
dpkg -P "${packages[@]}" >/dev/null
[ "$status" -eq 0 ] || exit "$status"

for file in /usr/lib/x86_64-linux-gnu/libvardhash.so.1 /usr/include/vardhash.h \
  /usr/lib/x86_64-linux-gnu/pkgconfig/vardhash.pc; do
  if [ -e "$file" ] || [ -L "$file" ]; then fail "dpkg -P left $file behind"; fi
done
if cached; then fail "the dynamic linker's cache still holds libvardhash.so.1 after the packages went"; fi
echo "check-library-release: the -dev archives serve their users; the packages install, serve them from /usr and are purged"
