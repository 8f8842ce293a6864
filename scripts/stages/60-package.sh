#!/usr/bin/env bash
# What users receive: the manual page and an installation (two quick CTest
# tests), then the Debian package built with cpack and checked from its
# unpacked contents. The known answers run with every `ctest --preset release`.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release
cmake --build --preset release -j2
ctest --preset release -R '^(manual_page_lint|install_to_prefix)$'

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
rm -rf build/release/package
cpack --config build/release/CPackConfig.cmake -G DEB -B build/release/package
bash tests/install/check-package.sh build/release/package/vardhash_"$version"_*.deb "$version"
