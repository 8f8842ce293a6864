#!/usr/bin/env bash
# The Python package as its users get it: the wheel built and packed as the
# release packs it, installed offline into a fresh venv, and Debian's pytest
# run on the package's tests from outside the source tree (known answers,
# errors, two threads, Ctrl-C, stopping from progress, the asyncio cancel,
# a core scanned for secrets, mypy --strict), and every derivation vector
# of the conformance checker; the aarch64 wheel's package
# under qemu-aarch64 (python/tests/aarch64/check-wheel.sh). Then the source distribution,
# built against the library installed to a scratch prefix through
# pkg-config, and its key of 1i.
# needs: base cross python
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh
top=$PWD

cmake --preset release >/dev/null
cmake --build --preset release -j2 --target vardhash_python_wheel vardhash_shared vardhash_static
wheels=(build/release/python/vardhash-*-cp311-abi3-manylinux_*_x86_64.whl)
[ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] || { echo "expected one x86-64 wheel: ${wheels[*]}"; exit 1; }
wheel=$top/${wheels[0]}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vardhash-python.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The venv sees Debian's packages (pytest) beside the wheel's; pip reaches
# no index.
/usr/bin/python3 -m venv --system-site-packages "$scratch/venv"
"$scratch/venv/bin/pip" install --no-index --no-deps --quiet "$wheel"
# A test still running after its time limit ends the run, its threads'
# stacks written to hang.log, shown here.
(cd "$scratch" && PYTHONDONTWRITEBYTECODE=1 VARDHASH_TEST_HANG_LOG="$scratch/hang.log" timeout 900 \
  "$scratch/venv/bin/python" -m pytest -p no:cacheprovider -q "$top/python/tests") || {
  [ ! -s "$scratch/hang.log" ] || { echo "a test ran out of time:"; cat "$scratch/hang.log"; }
  exit 1
}

# Every derivation vector's key through the package, as installed, judged
# by vardhash-conformance (tests/conformance/adapters/python_adapter.py).
(cd "$scratch" && timeout 900 "$scratch/venv/bin/python" "$top/conformance/vardhash-conformance" \
  function --only derivation -- "$scratch/venv/bin/python" \
  "$top/tests/conformance/adapters/python_adapter.py")

# The aarch64 wheel, from the cross build, under qemu-aarch64.
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j2 --target vardhash_python_wheel
aarch64_wheels=(build/aarch64/python/vardhash-*-cp311-abi3-manylinux_*_aarch64.whl)
[ ${#aarch64_wheels[@]} -eq 1 ] && [ -f "${aarch64_wheels[0]}" ] ||
  { echo "expected one aarch64 wheel: ${aarch64_wheels[*]}"; exit 1; }
mkdir "$scratch/aarch64"
bash python/tests/aarch64/check-wheel.sh "$top/${aarch64_wheels[0]}" "$scratch/aarch64"

# The source distribution against the library installed to a prefix.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
cmake --install build/release --prefix "$scratch/prefix" --component development >/dev/null
cmake --install build/release --prefix "$scratch/prefix" --component library >/dev/null
sdist=$(/usr/bin/python3 python/make_sdist.py "$scratch" "$version" LICENSE)
libdir=$(dirname "$(find "$scratch/prefix" -name vardhash.pc)")/..
/usr/bin/python3 -m venv --system-site-packages "$scratch/sdist-venv"
PKG_CONFIG_PATH=$libdir/pkgconfig timeout 300 "$scratch/sdist-venv/bin/pip" install \
  --no-index --no-build-isolation --no-deps --quiet "$sdist"
key=$(cd "$scratch" && LD_LIBRARY_PATH=$libdir timeout 60 "$scratch/sdist-venv/bin/python" -c \
  'import vardhash; print(vardhash.derive(b"", iterations=1).key.hex())')
if [ "$key" != "$KEY_1I" ]; then
  echo "the source distribution's build: key of 1i $key, expected $KEY_1I"
  exit 1
fi
echo "the source distribution, built against libvardhash through pkg-config: key of 1i $key"
