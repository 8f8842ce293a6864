#!/usr/bin/env bash
# Checks a -dev archive of the library as a user unpacks it, into an empty
# folder: one top folder, vardhash-VERSION-linux-ARCH-dev, holding exactly
# the installation's files (include/, lib/ with both libraries, pkgconfig/
# and cmake/Vardhash/, share/man/man3/ with a page for each function of the
# header) and the license; the libraries stripped, hardened
# (hardening_checks.sh) and for the archive's processor; no file naming one of the given folders of the build. Then
# programs built against the unpacked archive alone: on x86-64 every
# consumer of tests/consumers/check.sh (C through pkg-config, shared and
# static, C++ through find_package, Python, the README's example); for
# aarch64 the C consumer, built through pkg-config with the cross compiler,
# shared and static, run under qemu-aarch64 on a few known answers.
#
#   bash tests/install/check-dev-tarball.sh TARBALL KNOWN_ANSWERS README [BUILD_FOLDER...]
set -euo pipefail
tarball=$(realpath "$1")
known_answers=$(realpath "$2")
readme=$(realpath "$3")
build_folders=("${@:4}")
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "check-dev-tarball: $*" >&2; exit 1; }
source "$here/file_checks.sh"
source "$here/hardening_checks.sh"

name=$(basename "$tarball" .tar.gz)
[[ "$name" =~ ^vardhash-([0-9.]+)-linux-(x86_64|aarch64)-dev$ ]] ||
  fail "$(basename "$tarball") is not named vardhash-VERSION-linux-ARCH-dev.tar.gz"
version=${BASH_REMATCH[1]}
arch=${BASH_REMATCH[2]}

work=$(mktemp -d "${TMPDIR:-/tmp}/vardhash-dev-tarball.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
[ "$(ls -A "$work/unpacked")" = "$name" ] ||
  fail "$(basename "$tarball") holds more than the one top folder $name: $(ls -A "$work/unpacked" | tr '\n' ' ')"
prefix=$work/unpacked/$name

functions=$(header_functions "$prefix/include/vardhash.h")
[ -n "$functions" ] || fail "its vardhash.h declares no function"
expect_listing "$(basename "$tarball")" "$prefix" "$(
  { echo LICENSE
    echo include/vardhash.h
    printf 'lib/cmake/Vardhash/%s\n' VardhashConfig.cmake VardhashConfigVersion.cmake \
      VardhashTargets-release.cmake VardhashTargets.cmake
    echo lib/libvardhash.a
    echo "lib/libvardhash.so -> libvardhash.so.1"
    echo "lib/libvardhash.so.1 -> libvardhash.so.$version"
    echo "lib/libvardhash.so.$version"
    echo lib/pkgconfig/vardhash.pc
    echo lib/pkgconfig/vardhash-static.pc
    printf 'share/man/man3/%s.3\n' $functions; } | LC_ALL=C sort)"
cmp -s "$prefix/LICENSE" "$here/../../LICENSE" || fail "its LICENSE is not the project's"

case $arch in
  x86_64) machine="Advanced Micro Devices X86-64" ;;
  aarch64) machine=AArch64 ;;
esac
check_library_files "$machine" "$prefix/lib/libvardhash.so.$version" "$prefix/lib/libvardhash.a"
check_soname "$prefix/lib/libvardhash.so.$version" libvardhash.so.1
check_hardened_library "$prefix/lib/libvardhash.so.$version" || fail "its shared library is not hardened"
check_hardened_archive "$prefix/lib/libvardhash.a" || fail "its static library is not hardened"

# Nothing in it names where it was built: vardhash.pc and the CMake package
# take every path from their own place.
for folder in ${build_folders[@]+"${build_folders[@]}"}; do
  found=$(grep -rlF -- "$folder" "$prefix" || true)
  [ -z "$found" ] || fail "files of $(basename "$tarball") name the build's folder $folder: $found"
done

if [ "$arch" = x86_64 ]; then
  bash "$here/../consumers/check.sh" "$prefix" "$known_answers" "$readme"
else
  # The C consumer for aarch64, through the archive's vardhash.pc alone
  # (PKG_CONFIG_LIBDIR: no pkg-config folder of the host), shared and
  # static; qemu finds the target's C library in Debian's cross folder.
  triple=$arch-linux-gnu
  cp "$here/../consumers/consumer.c" "$work/"
  cd "$work"
  export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
  # shellcheck disable=SC2046
  "$triple-gcc" -std=c99 -Wall -Wextra -Wpedantic -Werror consumer.c \
    $(pkg-config --cflags --libs vardhash) -o consumer-shared
  # shellcheck disable=SC2046
  "$triple-gcc" -std=c99 -Wall -Wextra -Wpedantic -Werror -static consumer.c \
    $(pkg-config --static --cflags --libs vardhash) -o consumer-static
  readelf -d consumer-shared | grep 'NEEDED.*\[libvardhash\.so\.1\]' >/dev/null ||
    fail "the $arch C program does not need libvardhash.so.1"
  if readelf -d consumer-static 2>/dev/null | grep NEEDED >/dev/null; then
    fail "the statically linked $arch C program still needs shared libraries"
  fi
  QEMU_LD_PREFIX=/usr/$triple LD_LIBRARY_PATH=$prefix/lib "qemu-$arch" ./consumer-shared "$known_answers" 2
  "qemu-$arch" ./consumer-static "$known_answers" 2
fi
echo "check-dev-tarball: $(basename "$tarball") is sound"
