#!/usr/bin/env bash
# What users receive: the manual page and an installation (two quick CTest
# tests), then the Debian package, made as the release makes it from the
# static release build, and checked with lintian and from its unpacked
# contents. The known answers run with every `ctest --preset release`; the
# whole release is made and checked in the release stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release
cmake --build --preset release -j2
ctest --preset release -R '^(manual_page_lint|install_to_prefix)$'

export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
cmake --preset dist-linux-x86_64 >/dev/null
cmake --build --preset dist-linux-x86_64 -j2 --target vardhash

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dist-linux-x86_64/CMakeCache.txt)
rm -rf build/package
mkdir -p build/package
deb=build/package/vardhash_${version}_amd64.deb
bash packaging/make-deb.sh build/dist-linux-x86_64/vardhash \
  build/dist-linux-x86_64/man/vardhash.1 "$version" "$deb"
bash tests/install/check-package.sh "$deb" "$version"
