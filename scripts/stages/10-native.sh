#!/usr/bin/env bash
# Native release build: unit tests and program tests.
# needs: base
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release
cmake --build --preset release
ctest --preset release -j2
