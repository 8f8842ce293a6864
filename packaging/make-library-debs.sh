#!/usr/bin/env bash
# Builds the library's Debian packages from its installation
# (install-library.sh's debian layout), as Debian's guide to library
# packaging has them, reproducibly (deb-common.sh):
#   libvardhash1     the shared library, libvardhash.so.1 and the file it
#                    names, in the multiarch folder (Multi-Arch: same), with
#                    its symbols and shlibs files, the ldconfig trigger, and
#                    Depends as dpkg-shlibdeps finds them;
#   libvardhash-dev  everything to build with: the header, the static
#                    library, the link libvardhash.so, vardhash.pc, the CMake
#                    package and the manual pages of section 3; it depends
#                    on libvardhash1 of the same version.
#
#   SOURCE_DATE_EPOCH=... bash packaging/make-library-debs.sh STAGE VERSION OUT_DIR
#
# STAGE holds the components' roots, STAGE/library and STAGE/development.
# packaging/debian/libvardhash1.symbols lists every function the library
# exports with the version that brought it; a library that exports one
# more or one less is refused (dpkg-gensymbols).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "make-library-debs: $*" >&2; exit 1; }
source "$here/deb-common.sh"

[ $# -eq 3 ] || fail "usage: make-library-debs.sh STAGE VERSION OUT_DIR"
stage=$1
version=$2
out=$3
: "${SOURCE_DATE_EPOCH:?make-library-debs: SOURCE_DATE_EPOCH must be set}"
deb_check_changelog_version "$version"

# The packages are for amd64, whose libraries Debian keeps in this folder.
architecture=amd64
libdir=usr/lib/x86_64-linux-gnu
soname=libvardhash.so.1
runtime=libvardhash1
dev=libvardhash-dev
[ -L "$stage/library/$libdir/$soname" ] && [ -f "$stage/library/$libdir/$soname" ] ||
  fail "$stage/library holds no $libdir/$soname link to the library"

# The packages are laid out as Debian's tools expect them, debian/PACKAGE
# beside debian/control, so that dpkg-shlibdeps and dpkg-gensymbols read
# them as they read any package's.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/debian"
printf 'Source: vardhash\n\nPackage: %s\nArchitecture: %s\n\nPackage: %s\nArchitecture: %s\n' \
  "$runtime" "$architecture" "$dev" "$architecture" >"$work/debian/control"
cp -a "$stage/library" "$work/debian/$runtime"
cp -a "$stage/development" "$work/debian/$dev"

# --- libvardhash1 ----------------------------------------------------------------

runtime_root=$work/debian/$runtime
library=$runtime_root/$libdir/$(readlink "$runtime_root/$libdir/$soname")

# The symbols file, checked against what the library exports: a function
# the file lacks or lists in vain fails the build (-c4).
(cd "$work" && dpkg-gensymbols -p"$runtime" -v"$version" -a"$architecture" -P"debian/$runtime" \
  -e"${library#"$work/"}" -I"$here/debian/$runtime.symbols" -O"$work/symbols" -c4 >&2) ||
  fail "packaging/debian/$runtime.symbols does not list what $soname exports (the difference is above)"
install -d -m 0755 "$runtime_root/DEBIAN"
cp "$work/symbols" "$runtime_root/DEBIAN/symbols"
# shlibs, for tools that do not read symbols files: the version that
# brought the newest function serves every program built now.
newest=$(awk '/^ / { print $2 }' "$work/symbols" | sort -V | tail -n 1)
echo "libvardhash 1 $runtime (>= $newest)" >"$runtime_root/DEBIAN/shlibs"
echo "activate-noawait ldconfig" >"$runtime_root/DEBIAN/triggers"

depends=$(cd "$work" && dpkg-shlibdeps -O "${library#"$work/"}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependency of $soname"
deb_add_docs "$runtime_root" "$runtime"
deb_control "$here/debian/$runtime.control" "$runtime_root" "VERSION=$version" "DEPENDS=$depends"
deb_pack "$runtime_root" "$out/${runtime}_${version}_$architecture.deb"

# --- libvardhash-dev -------------------------------------------------------------

dev_root=$work/debian/$dev
# The manual pages compressed; a page that only points at another (.so)
# becomes a link to that page, as Debian installs them.
man3=$dev_root/usr/share/man/man3
for page in "$man3"/*.3; do
  target=$(sed -n '1s|^\.so man3/\([^/]*\.3\)$|\1|p' "$page")
  if [ -n "$target" ] && [ "$(wc -l <"$page")" -eq 1 ]; then
    ln -s "$target.gz" "$page.gz"
  else
    gzip -9n <"$page" >"$page.gz"
  fi
  rm "$page"
done
deb_add_docs "$dev_root" "$dev"
deb_control "$here/debian/$dev.control" "$dev_root" "VERSION=$version"
deb_pack "$dev_root" "$out/${dev}_${version}_$architecture.deb"
