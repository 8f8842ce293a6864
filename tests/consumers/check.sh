#!/usr/bin/env bash
# Vardhash's library as its users get it: from an installation (a prefix
# made by cmake --install, an unpacked -dev archive, the Debian packages),
# in a fresh folder that cannot see the source tree. Checks each kind of
# user, with keys from the known-answer file:
#   - the README's example, built and run by the README's own commands,
#     word for word: against the static library (vardhash-static.pc: no
#     NEEDED libvardhash); against the shared one in the system's folders
#     (when PREFIX is /usr); and, given the build folder, installed into a
#     prefix of the user's own and run through its rpath, with no
#     LD_LIBRARY_PATH. Each must print what the README says;
#   - a C program through pkg-config, built with the C compiler driver and
#     linked against the shared library, and fully static (-static with
#     pkg-config --static: vardhash.pc must name what the library's C++
#     needs);
#   - C through find_package(Vardhash) in a C-only CMake project, and C++,
#     each shared and static, the shared ones run through CMake's rpath;
#   - a Python script through ctypes alone;
#   - the installed shared library stripped.
#
#   bash tests/consumers/check.sh PREFIX KNOWN_ANSWERS README [BUILD_FOLDER]
set -euo pipefail
prefix=$(cd "$1" && pwd)
known_answers=$(realpath "$2")
readme=$(realpath "$3")
build_folder=${4:+$(realpath "$4")}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "consumers: $*" >&2; exit 1; }

pc=$(find "$prefix" -name vardhash.pc | head -n 1)
[ -n "$pc" ] || fail "no vardhash.pc under $prefix"
[ -f "$(dirname "$pc")/vardhash-static.pc" ] || fail "no vardhash-static.pc beside $pc"
library=$(find "$prefix" -name 'libvardhash.so.1' | head -n 1)
[ -n "$library" ] || fail "no libvardhash.so.1 under $prefix"
# What is installed is stripped, as distributions ship it.
[[ $(file -b "$(realpath "$library")") != *"not stripped"* ]] ||
  fail "the installed $(basename "$(realpath "$library")") is not stripped"
system_pkg_config_path=${PKG_CONFIG_PATH-}
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir vardhash)
[ "$(realpath "$libdir")" = "$(realpath "$(dirname "$library")")" ] ||
  fail "vardhash.pc names $libdir, the library is in $(dirname "$library")"

work=$(mktemp -d "${TMPDIR:-/tmp}/vardhash-consumers.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$here/consumer.c" "$here/consumer.py" "$here/cxx" "$here/c" "$work/"
cd "$work"
cflags=(-std=c99 -Wall -Wextra -Wpedantic -Werror)

# needs_libvardhash PROGRAM: whether PROGRAM names libvardhash.so.1 as NEEDED.
needs_libvardhash() {
  readelf -d "$1" | grep 'NEEDED.*\[libvardhash\.so\.1\]' >/dev/null
}

# --- The README's words ---------------------------------------------------------

# The section "Using the library": its C example, the first plain block
# after it (what the example prints) and its shell blocks, in order: the
# system's installation, a prefix of one's own, the static library.
python3 - "$readme" example.c expected.txt readme-commands <<'PY'
import re, sys
text = open(sys.argv[1]).read()
section = text.split("## Using the library", 1)[1].split("\n## ", 1)[0]
blocks = re.findall(r"^```(\w*)\n(.*?)^```$", section, re.S | re.M)
languages = [language for language, _ in blocks]
first_c = languages.index("c")
code = blocks[first_c][1]
output = blocks[languages.index("", first_c)][1]
commands = [body for language, body in blocks if language == "sh"]
if len(commands) != 3:
    sys.exit(f"the README's library section has {len(commands)} shell blocks, not 3")
open(sys.argv[2], "w").write(code)
open(sys.argv[3], "w").write(output)
for number, block in enumerate(commands, 1):
    open(f"{sys.argv[4]}-{number}.sh", "w").write(block)
PY

# readme_commands NUMBER VARIABLE=VALUE...: the README's shell block
# NUMBER, run as a user would paste it, in a folder of its own with the
# example beside it, its home in $work/home, no LD_LIBRARY_PATH, the
# variables given; what it printed last (the example's output, after what
# the commands before it said) must be what the README says.
readme_commands() {
  local number=$1 folder=$work/readme-$1
  mkdir -p "$folder"
  cp example.c "$folder/"
  (cd "$folder" && env -u LD_LIBRARY_PATH HOME="$work/home" "${@:2}" \
    bash -euo pipefail "$work/readme-commands-$number.sh" >printed.txt) ||
    fail "the README's commands failed:"$'\n'"$(cat "$work/readme-commands-$number.sh")"
  tail -n "$(wc -l <expected.txt)" "$folder/printed.txt" | cmp -s - expected.txt ||
    fail "the README's example printed $(tail -n 1 "$folder/printed.txt"), the README says $(cat expected.txt)"
}
mkdir home

# The static library: the program needs no libvardhash when it runs.
readme_commands 3 PKG_CONFIG_PATH="$PKG_CONFIG_PATH"
! needs_libvardhash readme-3/example || fail "the README's static link still needs libvardhash.so.1"
echo "the README's static link prints what the README says, and needs no libvardhash.so.1"

# The system's installation: found by pkg-config's and the dynamic
# linker's own search, nothing set.
if [ "$prefix" = /usr ]; then
  readme_commands 1 PKG_CONFIG_PATH="$system_pkg_config_path"
  needs_libvardhash readme-1/example || fail "the README's shared link does not need libvardhash.so.1"
  echo "the README's link against the system's library prints what the README says"
fi

# A prefix of one's own: the README's cmake --install of the build folder
# (build, beside the commands) into ~/opt/vardhash, its pkg-config folder
# named, the program run through its rpath.
if [ -n "$build_folder" ]; then
  ln -s "$build_folder" readme-2-build
  mkdir readme-2
  ln -s ../readme-2-build readme-2/build
  readme_commands 2 PKG_CONFIG_PATH="$system_pkg_config_path"
  needs_libvardhash readme-2/example || fail "the README's own-prefix link does not need libvardhash.so.1"
  echo "the README's installation into a prefix of one's own prints what the README says"
fi

# --- C through pkg-config -------------------------------------------------------

# C, shared: the program needs the library's SONAME, found in the prefix.
# shellcheck disable=SC2046
cc "${cflags[@]}" consumer.c $(pkg-config --cflags --libs vardhash) -o consumer-shared
needs_libvardhash consumer-shared || fail "the C program does not need libvardhash.so.1"
LD_LIBRARY_PATH=$libdir ./consumer-shared "$known_answers"

# C, fully static: every library the static one needs comes from vardhash.pc.
# shellcheck disable=SC2046
cc "${cflags[@]}" -static consumer.c $(pkg-config --static --cflags --libs vardhash) \
  -o consumer-static
if readelf -d consumer-static 2>/dev/null | grep NEEDED >/dev/null; then
  fail "the statically linked C program still needs shared libraries"
fi
./consumer-static "$known_answers"

# --- C and C++ through the CMake package ------------------------------------------

# cmake_consumer LANGUAGE FOLDER: the project in FOLDER built against the
# prefix; its shared program runs through the rpath CMake gives it, its
# static one needs no libvardhash.
cmake_consumer() {
  local language=$1 folder=$2
  cmake -S "$folder" -B "$folder-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    >"$folder-configure.log" 2>&1 || { cat "$folder-configure.log"; fail "find_package(Vardhash) failed in $language"; }
  cmake --build "$folder-build" >"$folder-build.log" 2>&1 ||
    { cat "$folder-build.log"; fail "the $language program did not build"; }
  ! needs_libvardhash "$folder-build/consumer_static" ||
    fail "the $language program linked to Vardhash::vardhash_static needs libvardhash.so.1"
  env -u LD_LIBRARY_PATH "$folder-build/consumer_shared" "$known_answers"
  "$folder-build/consumer_static" "$known_answers"
}
cmake_consumer C c
cmake_consumer C++ cxx

# --- Python, through ctypes -------------------------------------------------------

python3 consumer.py "$library" "$known_answers"
