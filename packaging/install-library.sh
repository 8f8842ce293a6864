#!/usr/bin/env bash
# Installs the library of a built Linux release build (its two components,
# "library" and "development", by the project's own install rules) into a
# staging folder, the libraries stripped by the installation itself,
# deterministically. The release's -dev archives and Debian library
# packages are made from such a folder.
#
#   bash packaging/install-library.sh BUILD_DIR archive DEST
#       DEST is the installation's prefix: include/, lib/ (libraries, pkgconfig/,
#       cmake/Vardhash/), share/man/man3/
#   bash packaging/install-library.sh BUILD_DIR debian DEST
#       each component under /usr, as GNUInstallDirs lays it out on Debian
#       (libraries in usr/lib/<multiarch>/), in a root of its own, one for
#       each Debian package: DEST/library (the shared library) and
#       DEST/development (usr/include/, the static library, the link name,
#       pkgconfig/, cmake/Vardhash/, usr/share/man/man3/)
#
# Where the library goes is fixed when the build is configured (vardhash.pc
# and the CMake package find the prefix from their own place, counting the
# folders of the library path), so the build is configured again for the
# layout asked for; that changes no compiled file.
set -euo pipefail
fail() { echo "install-library: $*" >&2; exit 1; }

[ $# -eq 3 ] || fail "usage: install-library.sh BUILD_DIR archive|debian DEST"
build=$1
layout=$2
dest=$3
[ -f "$build/CMakeCache.txt" ] || fail "$build is not a configured build folder"
[ ! -e "$dest" ] || fail "$dest exists already"

case $layout in
  archive) configure=(-DCMAKE_INSTALL_PREFIX=/usr/local -DCMAKE_INSTALL_LIBDIR=lib) ;;
  debian)  configure=(-DCMAKE_INSTALL_PREFIX=/usr -UCMAKE_INSTALL_LIBDIR) ;;
  *) fail "unknown layout '$layout' (archive or debian)" ;;
esac
dest=$(realpath -m "$dest")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake "${configure[@]}" "$build" >"$log" 2>&1 || { cat "$log" >&2; fail "could not configure $build again"; }
unset DESTDIR
for component in library development; do
  if [ "$layout" = archive ]; then
    install_to=(--prefix "$dest")
  else
    install_to=()
    export DESTDIR=$dest/$component
  fi
  cmake --install "$build" --component "$component" ${install_to[@]+"${install_to[@]}"} >"$log" 2>&1 ||
    { cat "$log" >&2; fail "cmake --install of the $component component failed"; }
done

# The installation strips the libraries itself (lib/CMakeLists.txt); what
# is shipped is checked to be stripped.
shared=$(find "$dest" -type f -name 'libvardhash.so.*')
static=$(find "$dest" -type f -name 'libvardhash.a')
[ -n "$shared" ] && [ -n "$static" ] || fail "the installation under $dest lacks a library"
if [[ $(file -b "$shared") == *"not stripped"* ]]; then
  fail "cmake --install left $shared unstripped"
fi
