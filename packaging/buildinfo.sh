#!/usr/bin/env bash
# Writes what a release was built from and with: the commit, its
# SOURCE_DATE_EPOCH, each build's compiler, the tools that wrote the
# archives, and the Debian package (and version) of every one of them and of
# the libraries linked into the programs and the library. A user whose
# build gives other sums compares this file with the release's to see which
# tool differs.
# Nothing in it names the machine, the user, a folder or the time of the
# build: the same commit built with the same packages gives the same bytes.
#
#   bash packaging/buildinfo.sh VERSION COMMIT SOURCE_DATE_EPOCH BUILD_DIR... >OUT
#
# Each BUILD_DIR is a configured and built CMake build folder, named after
# its preset.
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: bash packaging/buildinfo.sh VERSION COMMIT SOURCE_DATE_EPOCH BUILD_DIR..." >&2; exit 2; }
version=$1
commit=$2
epoch=$3
shift 3
builds=("$@")

# compiler_setting BUILD_DIR LANGUAGE NAME: what CMake found for the build
# (CMAKE_CXX_COMPILER, CMAKE_AR, ...), from the file where it keeps it.
compiler_setting() {
  local file
  for file in "$1"/CMakeFiles/*/CMake"$2"Compiler.cmake; do
    [ -f "$file" ] && sed -n "s/^set($3 \"\(.*\)\")\$/\1/p" "$file"
  done
  return 0
}

# cached_setting BUILD_DIR NAME: a tool the build's configure step found
# (the Windows builds' llvm-dlltool, which makes vardhash.lib); empty when
# there is none.
cached_setting() {
  sed -n "s/^$2:FILEPATH=//p" "$1/CMakeCache.txt"
}

first_line() { "$@" 2>&1 | sed -n '1{s/[[:space:]]*$//;p}'; }

# Every file whose package is listed, each path once; a bare name is the
# program the PATH finds.
declare -A used=()
use() {
  local file
  for file in "$@"; do
    [ -n "$file" ] || continue
    [[ "$file" = /* ]] || file=$(command -v "$file" || echo "$file")
    used[$(readlink -f "$file" || echo "$file")]=1
  done
}

# A GNU compiler's own files: its linker, the C and C++ libraries it links
# statically into the program, and the shared ones the Linux library is
# linked against (whose symbols files give its Debian package's Depends).
use_gnu_toolchain() {
  local compiler=$1 library
  use "$("$compiler" -print-prog-name=ld)"
  for library in libc.a libstdc++.a libkernel32.a libc.so.6 libstdc++.so; do
    library=$("$compiler" -print-file-name=$library)
    # A library the compiler does not know comes back as its bare name.
    if [[ "$library" = /* ]]; then use "$library"; fi
  done
}

# Emscripten's compiler, linker and optimizer, as its configuration names
# them (its Node is among the tools).
use_emscripten() {
  local llvm binaryen suffix
  llvm=$(em-config LLVM_ROOT)
  binaryen=$(em-config BINARYEN_ROOT)
  suffix=$(em-config LLVM_ADD_VERSION 2>/dev/null || true)
  use "$llvm/clang${suffix:+-$suffix}" "$llvm/wasm-ld${suffix:+-$suffix}" "$binaryen/bin/wasm-opt"
}

compilers() {
  local build compiler name
  for build in "${builds[@]}"; do
    compiler=$(compiler_setting "$build" CXX CMAKE_CXX_COMPILER)
    [ -n "$compiler" ] || { echo "buildinfo: $build has no C++ compiler recorded" >&2; exit 1; }
    use "$compiler" "$(compiler_setting "$build" CXX CMAKE_AR)" \
      "$(compiler_setting "$build" RC CMAKE_RC_COMPILER)" "$(cached_setting "$build" VARDHASH_LLVM_DLLTOOL)"
    if [ "$(basename "$compiler")" = em++ ]; then
      use_emscripten
    else
      use_gnu_toolchain "$compiler"
    fi
    # The program behind the name, where the name is an alternative (c++).
    name=$(basename "$compiler")
    [ "$(basename "$(readlink -f "$compiler")")" = wrapper ] ||
      name="$name -> $(basename "$(readlink -f "$compiler")")"
    printf '  %-20s %s: %s\n' "$(basename "$build")" "$name" "$(first_line "$compiler" --version)"
  done
}

# The Python headers that the builds' wheels were compiled against: every
# pyconfig.h of /usr/include in the builds' recorded dependencies, and the
# architecture's one of a cross build, which it reads through a copy
# (python/python_headers.cmake) named by its folder.
python_headers() {
  local build header
  for build in "${builds[@]}"; do
    [ -d "$build/python" ] || continue
    while IFS= read -r header; do
      use "$header"
    done < <(ninja -C "$build" -t deps | grep -o '/usr/include/.*pyconfig\.h' | sort -u)
    for header in "$build"/python/python-include/*/python3.*/pyconfig.h; do
      [ -f "$header" ] || continue
      use "/usr/include/${header#"$build"/python/python-include/}"
    done
  done
}

# The tools that build and pack, found on the release's PATH, and the
# compression libraries of those that compress in-process (dpkg-deb's xz,
# the zips' deflate in Python).
tools() {
  local tool
  for tool in cmake ninja git tar gzip dpkg-deb dpkg-shlibdeps python3 node; do
    use "$tool"
    printf '  %-20s %s\n' "$tool" "$(first_line "$tool" --version)"
  done
  use $(ldd "$(command -v dpkg-deb)" "$(command -v python3)" | awk '/lib(z|lzma)\.so/ { print $3 }')
}

# The Debian package of each used file, with its version. Debian's merged
# /usr lists some files under /bin or /lib in the package database, so each
# file is looked up by both names; one query answers for all of them.
packages() {
  local file names=() line package
  declare -A owned=() owners=()
  for file in "${!used[@]}"; do
    names+=("$file")
    if [[ "$file" = /usr/* ]]; then names+=("${file#/usr}"); fi
  done
  # Lines "package[, package...]: path"; a path that no package holds is
  # named on standard error, which is left out.
  while IFS= read -r line; do
    [[ "$line" = 'diversion by'* ]] && continue
    owned[${line#*: }]=1
    for package in ${line%%: /*}; do
      owners[${package%,}]=1
    done
  done < <(dpkg-query -S "${names[@]}" 2>/dev/null || true)
  local unowned=()
  for file in "${!used[@]}"; do
    [ -n "${owned[$file]-}" ] || [ -n "${owned[${file#/usr}]-}" ] || unowned+=("$(basename "$file")")
  done
  if [ ${#owners[@]} -gt 0 ]; then
    dpkg-query -W -f='  ${Package} ${Version} ${Architecture}\n' "${!owners[@]}" | LC_ALL=C sort
  fi
  if [ ${#unowned[@]} -gt 0 ]; then
    echo "  not from a Debian package: $(printf '%s\n' "${unowned[@]}" | LC_ALL=C sort | tr '\n' ' ')"
  fi
}

echo "Vardhash $version, as scripts/release built it"
echo
echo "Commit:            $commit"
echo "SOURCE_DATE_EPOCH: $epoch ($(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S UTC'))"
echo "Built on:          Debian, $(dpkg --print-architecture)"
echo
echo "Each build's C++ compiler (the program it is, and the first line of its --version):"
compilers
echo
echo "The tools that build and pack (the first line of their --version):"
tools
python_headers
echo
echo "The Debian packages of these tools, of their linkers, of the libraries linked into the programs and"
echo "the library, of the Python headers the wheels were built against, and of the compression libraries:"
packages
