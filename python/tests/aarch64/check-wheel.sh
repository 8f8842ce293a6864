#!/usr/bin/env bash
# The aarch64 wheel under qemu-aarch64: its files unpacked, and the
# package's tests (the known answers of one run, the errors) run by
# Debian's arm64 Python, through a loader built with the cross compiler
# (python_loader.c) over libpython3:arm64.
#
#   check-wheel.sh WHEEL SCRATCH
set -euo pipefail
wheel=$1 scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
tests=$(dirname "$here")

config=$(ls /usr/include/aarch64-linux-gnu/python3.*/pyconfig.h 2>/dev/null | sort | tail -n 1)
[ -n "$config" ] || { echo "no Python headers for aarch64 (libpython3-dev:arm64)"; exit 1; }
python_name=$(basename "$(dirname "$config")")
# The shared folder's pyconfig.h picks the architecture's from
# <aarch64-linux-gnu/pythonX.Y/pyconfig.h>: a scratch folder answers it, so
# that the cross compiler never searches the machine's /usr/include.
mkdir -p "$scratch/include/aarch64-linux-gnu/$python_name"
cp "$config" "$scratch/include/aarch64-linux-gnu/$python_name/"
aarch64-linux-gnu-gcc -O2 -I"/usr/include/$python_name" -idirafter "$scratch/include" \
  "$here/python_loader.c" -o "$scratch/python-aarch64" \
  -L/usr/lib/aarch64-linux-gnu -Wl,-rpath-link=/usr/lib/aarch64-linux-gnu -l"$python_name"

mkdir "$scratch/wheel"
(cd "$scratch/wheel" && unzip -q "$wheel")
file "$scratch/wheel/vardhash/_vardhash.abi3.so" | grep -q 'ARM aarch64' ||
  { echo "the aarch64 wheel's extension is not for aarch64"; exit 1; }
# An emulated run takes about a second: the known answers of one run, and
# the errors. The tests' own watchdog cannot run under qemu-user (its
# timed lock never wakes); the `timeout` here limits them instead.
(cd "$scratch" && PYTHONPATH="$scratch/wheel" PYTHONDONTWRITEBYTECODE=1 VARDHASH_TEST_MAX_RUNS=1 \
  VARDHASH_TEST_WATCHDOG=off timeout 600 qemu-aarch64 -L /usr/aarch64-linux-gnu \
  "$scratch/python-aarch64" -m pytest -p no:cacheprovider -q -k "line or wrong_arguments or longer" \
  "$tests/test_known_answers.py" "$tests/test_errors.py")
