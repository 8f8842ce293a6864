#!/usr/bin/env bash
# Vardhash's library as its users get it: from an installation (a prefix
# made by cmake --install, an unpacked -dev archive, the Debian packages),
# in a fresh folder that cannot see the source tree. Checks each kind of
# user, with keys from the known-answer file:
#   - a C program through pkg-config, built with the C compiler driver and
#     linked against the shared library, and fully static (pkg-config
#     --static: vardhash.pc must name what the library's C++ needs);
#   - a C++ program through find_package(Vardhash), shared and static;
#   - a Python script through ctypes alone;
#   - the README's example, which must print what the README says.
#
#   bash tests/consumers/check.sh PREFIX KNOWN_ANSWERS README
set -euo pipefail
prefix=$(cd "$1" && pwd)
known_answers=$(realpath "$2")
readme=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "consumers: $*" >&2; exit 1; }

pc=$(find "$prefix" -name vardhash.pc | head -n 1)
[ -n "$pc" ] || fail "no vardhash.pc under $prefix"
library=$(find "$prefix" -name 'libvardhash.so.1' | head -n 1)
[ -n "$library" ] || fail "no libvardhash.so.1 under $prefix"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir vardhash)
[ "$(realpath "$libdir")" = "$(realpath "$(dirname "$library")")" ] ||
  fail "vardhash.pc names $libdir, the library is in $(dirname "$library")"

work=$(mktemp -d "${TMPDIR:-/tmp}/vardhash-consumers.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$here/consumer.c" "$here/consumer.py" "$here/cxx" "$work/"
cd "$work"
cflags=(-std=c99 -Wall -Wextra -Wpedantic -Werror)

# C, shared: the program needs the library's SONAME, found in the prefix.
# shellcheck disable=SC2046
cc "${cflags[@]}" consumer.c $(pkg-config --cflags --libs vardhash) -o consumer-shared
readelf -d consumer-shared | grep 'NEEDED.*\[libvardhash\.so\.1\]' >/dev/null ||
  fail "the C program does not need libvardhash.so.1"
LD_LIBRARY_PATH=$libdir ./consumer-shared "$known_answers"

# C, static: every library the static one needs comes from vardhash.pc.
# shellcheck disable=SC2046
cc "${cflags[@]}" -static consumer.c $(pkg-config --static --cflags --libs vardhash) \
  -o consumer-static
if readelf -d consumer-static 2>/dev/null | grep NEEDED >/dev/null; then
  fail "the statically linked C program still needs shared libraries"
fi
./consumer-static "$known_answers"

# C++ through the CMake package.
cmake -S cxx -B cxx-build -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >cxx-configure.log ||
  { cat cxx-configure.log; fail "find_package(Vardhash) failed"; }
cmake --build cxx-build >cxx-build.log || { cat cxx-build.log; fail "the C++ program did not build"; }
LD_LIBRARY_PATH=$libdir cxx-build/consumer_shared "$known_answers"
cxx-build/consumer_static "$known_answers"

# Python, through ctypes.
python3 consumer.py "$library" "$known_answers"

# The README's example and what it prints: the first C block and the
# first plain block after it in the section "Using the library".
python3 - "$readme" example.c expected.txt <<'PY'
import re, sys
text = open(sys.argv[1]).read()
section = text.split("## Using the library", 1)[1].split("\n## ", 1)[0]
code = re.search(r"```c\n(.*?)```", section, re.S).group(1)
rest = section[section.index(code) + len(code) + len("```"):]
output = re.search(r"```\n(.*?)```", rest, re.S).group(1)
open(sys.argv[2], "w").write(code)
open(sys.argv[3], "w").write(output)
PY
# shellcheck disable=SC2046
cc "${cflags[@]}" example.c $(pkg-config --cflags --libs vardhash) -o example
LD_LIBRARY_PATH=$libdir ./example >printed.txt
cmp -s printed.txt expected.txt ||
  fail "the README's example printed $(cat printed.txt), the README says $(cat expected.txt)"
echo "the README's example prints what the README says"
