#!/usr/bin/env bash
# Native release build: unit tests and program tests.
set -euo pipefail
cmake --preset release
cmake --build --preset release
ctest --preset release
