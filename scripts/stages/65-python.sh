#!/usr/bin/env bash
# The Python package as its users get it: the wheel built and packed as the
# release packs it, installed offline into a fresh venv, and Debian's pytest
# run on the package's tests from outside the source tree (known answers,
# errors, two threads, Ctrl-C, stopping from progress, the duration rule,
# the asyncio cancel, a core and the stack scanned for secrets, references,
# mypy --strict) and on the packaging scripts' (python/tests/packaging),
# and every derivation vector of the conformance checker through it;
# the same wheel on every other version of CPython, 3.11 or later, the
# machine has; the aarch64 wheel's package under qemu-aarch64
# (python/tests/aarch64/check-wheel.sh). Then the source distribution, as
# the README installs it, in fresh venvs of nothing but what Python brings:
# against the library installed to a prefix, and against the library laid
# out as its -dev archive, each imported without LD_LIBRARY_PATH.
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
others=()
# end: the other interpreters' runs stopped (when the stage ends early) and
# the scratch folder removed.
end() {
  [ ${#others[@]} -eq 0 ] || kill "${others[@]}" 2>/dev/null || true
  rm -rf "$scratch"
}
trap end EXIT

# The venv sees Debian's packages (pytest) beside the wheel's; pip reaches
# no index.
/usr/bin/python3 -m venv --system-site-packages "$scratch/venv"
"$scratch/venv/bin/pip" install --no-index --no-deps --quiet "$wheel"
# A test still running after its time limit ends the run, its threads'
# stacks written to hang.log, shown here.
(cd "$scratch" && PYTHONDONTWRITEBYTECODE=1 VARDHASH_TEST_HANG_LOG="$scratch/hang.log" \
  VARDHASH_WHEEL="$wheel" timeout 900 \
  "$scratch/venv/bin/python" -m pytest -p no:cacheprovider -q "$top/python/tests") || {
  [ ! -s "$scratch/hang.log" ] || { echo "a test ran out of time:"; cat "$scratch/hang.log"; }
  exit 1
}

# Every derivation vector's key through the package, as installed, judged
# by vardhash-conformance (tests/conformance/adapters/python_adapter.py).
(cd "$scratch" && timeout 900 "$scratch/venv/bin/python" "$top/conformance/vardhash-conformance" \
  function --only derivation -- "$scratch/venv/bin/python" \
  "$top/tests/conformance/adapters/python_adapter.py")

# The same wheel on one CPython of every other version, 3.11 or later,
# here (python/tests/find_interpreters.py), each in a venv of its own
# (Debian's pip installs it there), all at once in the background while
# the aarch64 wheel and the source distribution are checked. No other interpreter has pytest, and pip reaches no index:
# Debian's pytest, which is pure Python, is put on their path (its modules
# alone). The package's own tests but those of the annotations (Debian's
# mypy reads only its own Python) and of memory (gdb reads every Python
# alike), with the known answers of up to 3 runs.
mkdir "$scratch/pytest-modules"
for module in pytest _pytest pluggy iniconfig packaging py.py attr; do
  ln -s "/usr/lib/python3/dist-packages/$module" "$scratch/pytest-modules/$module"
done
# other_interpreter NUMBER INTERPRETER: the wheel's tests on it; its output
# in $scratch/other-NUMBER.log.
other_interpreter() {
  local venv=$scratch/venv-$1 interpreter=$2 tests=$top/python/tests
  "$interpreter" -m venv --without-pip "$venv" &&
    /usr/bin/python3 -m pip install --root-user-action=ignore --no-index --no-deps --quiet \
      --target "$("$venv/bin/python" -c 'import sysconfig; print(sysconfig.get_path("purelib"))')" \
      "$wheel" &&
    echo "the wheel on Python $("$venv/bin/python" -c 'import sys; print(sys.version.split()[0])') ($interpreter):" &&
    (cd "$scratch" && PYTHONPATH="$scratch/pytest-modules" PYTHONDONTWRITEBYTECODE=1 \
      VARDHASH_TEST_MAX_RUNS=3 VARDHASH_TEST_HANG_LOG="$scratch/hang-$1.log" timeout 600 \
      "$venv/bin/python" -m pytest -p no:cacheprovider -p no:warnings -q \
      "$tests/test_known_answers.py" "$tests/test_errors.py" "$tests/test_derive.py" \
      "$tests/test_references.py" "$tests/test_async.py" "$tests/test_threads.py" \
      "$tests/test_interrupt.py") || {
    [ ! -s "$scratch/hang-$1.log" ] || { echo "a test ran out of time:"; cat "$scratch/hang-$1.log"; }
    return 1
  }
}
for interpreter in $(/usr/bin/python3 python/tests/find_interpreters.py /usr/bin/python3); do
  number=$((${#others[@]} + 1))
  other_interpreter "$number" "$interpreter" >"$scratch/other-$number.log" 2>&1 &
  others+=($!)
done

# The aarch64 wheel, from the cross build, under qemu-aarch64.
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j2 --target vardhash_python_wheel
aarch64_wheels=(build/aarch64/python/vardhash-*-cp311-abi3-manylinux_*_aarch64.whl)
[ ${#aarch64_wheels[@]} -eq 1 ] && [ -f "${aarch64_wheels[0]}" ] ||
  { echo "expected one aarch64 wheel: ${aarch64_wheels[*]}"; exit 1; }
mkdir "$scratch/aarch64"
bash python/tests/aarch64/check-wheel.sh "$top/${aarch64_wheels[0]}" "$scratch/aarch64"

# The source distribution, built as the README says: in a fresh venv of
# nothing but Python's own (no site packages), offline, through
# pkg-config; imported without LD_LIBRARY_PATH, the extension finding the
# library through its run path. Against the library installed to a prefix,
# with pip's build isolation; and laid out as its -dev archive
# (packaging/install-library.sh), without it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
sdist=$(/usr/bin/python3 python/make_sdist.py "$scratch" "$version" LICENSE)
cmake --install build/release --prefix "$scratch/prefix" --component development >/dev/null
cmake --install build/release --prefix "$scratch/prefix" --component library >/dev/null
bash packaging/install-library.sh build/release archive "$scratch/vardhash-dev"

bash python/tests/check-sdist.sh "$scratch/sdist" "$sdist" \
  "$(dirname "$(find "$scratch/prefix" -name vardhash.pc)")" "the library installed to a prefix"
bash python/tests/check-sdist.sh "$scratch/sdist" "$sdist" "$scratch/vardhash-dev/lib/pkgconfig" \
  "the library as its -dev archive" --no-build-isolation

# The other interpreters' runs, each one's output whole.
failed=0
for number in "${!others[@]}"; do
  wait "${others[$number]}" || failed=1
  cat "$scratch/other-$((number + 1)).log"
done
[ "$failed" -eq 0 ] || { echo "the wheel failed on another Python (above)"; exit 1; }
