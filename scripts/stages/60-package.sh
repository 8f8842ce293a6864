#!/usr/bin/env bash
# What users receive: the manual page and an installation (two quick CTest
# tests), then the Debian packages, made as the release makes them from the
# release build of Linux x86-64: the program's, checked with lintian and
# from its unpacked contents, and the library's two (libvardhash1,
# libvardhash-dev), checked with lintian, file by file and through their
# symbols file, and used from their unpacked contents by programs in C,
# C++ and Python. Everything shipped is checked for its hardening
# (tests/install/hardening_checks.sh), and the packages are made again on
# tmpfs and on disk: the same bytes, Installed-Size as their contents
# count. The known answers run with every `ctest --preset release`; the
# whole release is made and checked in the release stage.
# needs: base packaging
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release
cmake --build --preset release -j2
ctest --preset release -R '^(manual_page_lint|install_to_prefix)$'

export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
cmake --preset dist-linux-x86_64 >/dev/null
cmake --build --preset dist-linux-x86_64 -j2 --target vardhash vardhash_shared vardhash_static

# The program as shipped, a static PIE, and the objects it is linked from
# hardened (stripped, it names none of its functions).
source tests/install/hardening_checks.sh
check_hardened_static_program build/dist-linux-x86_64/vardhash
check_hardened_program_objects build/dist-linux-x86_64 vardhash

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dist-linux-x86_64/CMakeCache.txt)
rm -rf build/package
mkdir -p build/package

# make_debs OUT: the three packages, made in OUT as the release makes them,
# every temporary file in OUT too.
make_debs() {
  local out
  out=$(realpath "$1")
  TMPDIR=$out bash packaging/make-deb.sh build/dist-linux-x86_64/vardhash \
    build/dist-linux-x86_64/man/vardhash.1 "$version" "$out/vardhash_${version}_amd64.deb"
  TMPDIR=$out bash packaging/install-library.sh build/dist-linux-x86_64 debian "$out/library"
  TMPDIR=$out bash packaging/make-library-debs.sh "$out/library" "$version" "$out"
}
make_debs build/package
deb=build/package/vardhash_${version}_amd64.deb
runtime_deb=build/package/libvardhash1_${version}_amd64.deb
dev_deb=build/package/libvardhash-dev_${version}_amd64.deb

# Installed-Size counts the files, not what a file system gives them: the
# packages made again on tmpfs and on disk are the same bytes, and each
# one's Installed-Size is what dpkg counts from its contents.
fail() { echo "60-package: $*" >&2; exit 1; }
source tests/install/file_checks.sh
folders=()
trap 'rm -rf ${folders[@]+"${folders[@]}"}' EXIT
for where in /dev/shm /var/tmp; do
  case $(stat -f -c %T "$where") in
    tmpfs) kind=tmpfs ;;
    *) kind=disk ;;
  esac
  folder=$(mktemp -d "$where/vardhash-package.XXXXXX")
  folders+=("$folder")
  make_debs "$folder"
  for made in "$deb" "$runtime_deb" "$dev_deb"; do
    deb_check_installed_size "$folder/$(basename "$made")"
    cmp -s "$made" "$folder/$(basename "$made")" ||
      fail "$(basename "$made") made on $kind ($where) differs from the one made in build/package"
  done
  echo "the packages made on $kind ($where) are the same, Installed-Size as their contents count"
done
bash tests/install/check-package.sh "$deb" "$version"
bash tests/install/check-library-packages.sh "$runtime_deb" "$dev_deb" "$version"
mkdir build/package/unpacked
dpkg-deb -x "$runtime_deb" build/package/unpacked
dpkg-deb -x "$dev_deb" build/package/unpacked
bash tests/consumers/check.sh build/package/unpacked/usr testdata/known-answers.txt README.md
