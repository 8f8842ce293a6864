#!/usr/bin/env bash
# What users receive: the manual page and an installation (two quick CTest
# tests), then the Debian packages, made as the release makes them from the
# release build of Linux x86-64: the program's, checked with lintian and
# from its unpacked contents, and the library's two (libvardhash1,
# libvardhash-dev), checked with lintian, file by file and through their
# symbols file, and used from their unpacked contents by programs in C,
# C++ and Python. The known answers run with every `ctest --preset
# release`; the whole release is made and checked in the release stage.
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

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dist-linux-x86_64/CMakeCache.txt)
rm -rf build/package
mkdir -p build/package
deb=build/package/vardhash_${version}_amd64.deb
bash packaging/make-deb.sh build/dist-linux-x86_64/vardhash \
  build/dist-linux-x86_64/man/vardhash.1 "$version" "$deb"
bash tests/install/check-package.sh "$deb" "$version"

bash packaging/install-library.sh build/dist-linux-x86_64 debian build/package/library
bash packaging/make-library-debs.sh build/package/library "$version" build/package
runtime_deb=build/package/libvardhash1_${version}_amd64.deb
dev_deb=build/package/libvardhash-dev_${version}_amd64.deb
bash tests/install/check-library-packages.sh "$runtime_deb" "$dev_deb" "$version"
mkdir build/package/unpacked
dpkg-deb -x "$runtime_deb" build/package/unpacked
dpkg-deb -x "$dev_deb" build/package/unpacked
bash tests/consumers/check.sh build/package/unpacked/usr testdata/known-answers.txt README.md
