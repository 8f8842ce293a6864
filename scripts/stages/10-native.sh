#!/usr/bin/env bash
# Native release build: unit tests and program tests.
# needs: base
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release
cmake --build --preset release
# The vectors' generator (label generator) runs in the 45-wine32 stage.
ctest --preset release -j2 -LE generator
