#!/usr/bin/env bash
# The release, made twice and compared bit for bit, then checked as a user
# would check it. The two releases come from two clones of the commit at
# different paths (one with a space in it), one after the other, with umask
# 022 and 077 and different time zones; their SHA256SUMS must be the same,
# and any file that differs is named with what differs in it. On the first
# release: the checksums, the PE time stamps, the package's lint and a real
# installation, and every program run from its unpacked archive (the 64-bit
# Windows one under wine64 in a fresh prefix, the aarch64 one under qemu).
# The second is signed with a throwaway signify key and verified. The
# 32-bit Windows zip runs in the wine32 stage (tests/install/check-win32-zip.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vardhash-release-stage.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
one=$scratch/one
two="$scratch/with space/two"
commit=$(git rev-parse HEAD)
version=$(sed -n 's/.*v\([0-9]*\.[0-9]*\.[0-9]*\.[0-9]*\), published.*/\1/p' resources/usage.txt)

for clone in "$one" "$two"; do
  mkdir -p "$(dirname "$clone")"
  git clone -q --no-checkout . "$clone"
  git -C "$clone" checkout -q --detach "$commit"
done

signify-openbsd -G -n -p "$scratch/throwaway.pub" -s "$scratch/throwaway.sec"
(umask 022 && cd "$one" && TZ=Pacific/Kiritimati bash scripts/release)
(umask 077 && cd "$two" && TZ=America/Adak bash scripts/release --sign "$scratch/throwaway.sec")

# What differs in one file of the two releases: diffoscope where it is
# installed, else the first differing bytes.
show_difference() {
  local a=$1 b=$2
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$a" "$b" | head -n 60 || true
  else
    cmp -l "$a" "$b" | head -n 20 || true
  fi
}

if ! cmp -s "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS"; then
  echo "the two releases differ:"
  diff "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS" || true
  for file in "$one"/dist/*; do
    name=$(basename "$file")
    [ "$name" = SHA256SUMS ] && continue
    cmp -s "$file" "$two/dist/$name" && continue
    echo "--- $name differs"
    show_difference "$file" "$two/dist/$name"
  done
  exit 1
fi
echo "the two releases are the same, bit for bit"

dist=$one/dist
(cd "$dist" && sha256sum -c SHA256SUMS)
(cd "$two/dist" && signify-openbsd -V -p "$scratch/throwaway.pub" -m SHA256SUMS)

# The PE header's time is the commit's.
epoch=$(git log -1 --format=%ct "$commit")
for arch in x86 x64; do
  stamp=$(unzip -p "$dist/vardhash-$version-windows-$arch.zip" vardhash.exe |
    python3 tests/install/pe_timestamp.py /dev/stdin)
  if [ "$stamp" != "$epoch" ]; then
    echo "windows-$arch: PE time stamp $stamp, expected the commit's time $epoch"
    exit 1
  fi
done

# Each Linux archive: one top folder with the program, its manual page, the
# license and the known answers; the program runs from there.
# check_linux_archive ARCH [EMULATOR]
check_linux_archive() {
  local arch=$1 emulator=("${@:2}")
  local name=vardhash-$version-linux-$arch folder=$scratch/linux-$arch
  mkdir "$folder"
  tar -xzf "$dist/$name.tar.gz" -C "$folder"
  local listed
  listed=$(cd "$folder" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  if [ "$listed" != "./$name ./$name/LICENSE ./$name/known-answers.txt ./$name/vardhash ./$name/vardhash.1 " ]; then
    echo "$name.tar.gz holds: $listed"
    return 1
  fi
  check_key_1i "$name.tar.gz" "${emulator[@]}" "$folder/$name/vardhash"
}
check_linux_archive x86_64
check_linux_archive aarch64 qemu-aarch64

# The page's zip: the single-file page and the license, nothing else.
web_listed=$(unzip -Z1 "$dist/vardhash-$version-web.zip" | tr '\n' ' ')
if [ "$web_listed" != "LICENSE.txt vardhash.html " ]; then
  echo "vardhash-$version-web.zip holds: $web_listed"
  exit 1
fi

# The npm package: its form, and installed offline into an empty project,
# the key of 1i through each engine.
check_npm_package() {
  node web/tests/package_project.js derive "$dist/vardhash-$version.tgz" "$version" "$KEY_1I"
}
check_npm_package

bash tests/install/check-windows-zip.sh "$dist/vardhash-$version-windows-x64.zip" /usr/lib/wine/wine64

deb=$dist/vardhash_${version}_amd64.deb
bash tests/install/check-package.sh "$deb" "$version"

# Installed for real, run from the path, and removed again.
if dpkg-query -W vardhash >/dev/null 2>&1; then
  echo "a vardhash package is installed already; the installation check would replace it"
  exit 1
fi
dpkg -i "$deb" >/dev/null
status=0
check_key_1i "the installed package" /usr/bin/vardhash || status=$?
dpkg -r vardhash >/dev/null
[ "$status" -eq 0 ]
if [ -e /usr/bin/vardhash ]; then
  echo "dpkg -r vardhash left /usr/bin/vardhash behind"
  exit 1
fi
echo "the package installs, runs and is removed"
