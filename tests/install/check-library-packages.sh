#!/usr/bin/env bash
# Checks the library's Debian packages as built: lintian finds no error and
# no warning in either; their control fields and dependencies
# (libvardhash1's cover the package of every library it needs; the -dev
# package needs libvardhash1 of its own version); what each holds, file by
# file; the shared library stripped, for x86-64, with its SONAME; both
# libraries hardened (hardening_checks.sh); and
# libvardhash1's symbols file listing exactly the functions vardhash.h
# declares and the library exports, its shlibs file and its ldconfig
# trigger. The programs that use the library are built and run against the
# unpacked or installed packages by tests/consumers/check.sh.
#
#   bash tests/install/check-library-packages.sh LIBVARDHASH1.deb LIBVARDHASH-DEV.deb VERSION
set -euo pipefail
runtime_deb=$1
dev_deb=$2
version=$3

fail() { echo "check-library-packages: $*" >&2; exit 1; }
source "$(dirname "$0")/file_checks.sh"
source "$(dirname "$0")/hardening_checks.sh"

lintian --fail-on error,warning --display-info "$runtime_deb" "$dev_deb" ||
  fail "lintian found faults in $(basename "$runtime_deb") or $(basename "$dev_deb")"

libdir=usr/lib/x86_64-linux-gnu
maintainer="Vardhash developers <dev@vardhash.example>"
for deb in "$runtime_deb" "$dev_deb"; do
  deb_expect_field "$deb" Version "$version"
  deb_expect_field "$deb" Source vardhash
  deb_expect_field "$deb" Architecture amd64
  deb_expect_field "$deb" Multi-Arch same
  deb_expect_field "$deb" Maintainer "$maintainer"
done
deb_expect_field "$runtime_deb" Package libvardhash1
deb_expect_field "$runtime_deb" Section libs
deb_expect_field "$dev_deb" Package libvardhash-dev
deb_expect_field "$dev_deb" Section libdevel
deb_expect_field "$dev_deb" Depends "libvardhash1 (= $version)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runtime=$work/libvardhash1
dev=$work/libvardhash-dev
dpkg-deb -x "$runtime_deb" "$runtime"
dpkg-deb -e "$runtime_deb" "$runtime/DEBIAN"
dpkg-deb -x "$dev_deb" "$dev"

# What each package holds. The -dev package's manual pages: one for each
# function of its header, each a page or a link to one.
functions=$(header_functions "$dev/usr/include/vardhash.h")
[ -n "$functions" ] || fail "the -dev package's vardhash.h declares no function"
man3=$dev/usr/share/man/man3
pages=$(cd "$man3" && ls | LC_ALL=C sort)
[ "$pages" = "$(printf '%s.3.gz\n' $functions)" ] ||
  fail "the manual pages of section 3 are: $(echo $pages); vardhash.h declares: $(echo $functions)"
for function in $functions; do
  [ -f "$man3/$function.3.gz" ] || fail "$function.3.gz leads to no page"
done
rm -r "$man3"
docs() { printf 'usr/share/doc/%s/changelog.gz\nusr/share/doc/%s/copyright\n' "$1" "$1"; }
expect_listing libvardhash1 "$runtime" "$(
  { docs libvardhash1
    echo "$libdir/libvardhash.so.1 -> libvardhash.so.$version"
    echo "$libdir/libvardhash.so.$version"
    printf 'DEBIAN/%s\n' control md5sums shlibs symbols triggers; } | LC_ALL=C sort)"
expect_listing libvardhash-dev "$dev" "$(
  { docs libvardhash-dev
    echo usr/include/vardhash.h
    printf "$libdir/cmake/Vardhash/%s\n" VardhashConfig.cmake VardhashConfigVersion.cmake \
      VardhashTargets-release.cmake VardhashTargets.cmake
    echo "$libdir/libvardhash.a"
    echo "$libdir/libvardhash.so -> libvardhash.so.1"
    echo "$libdir/pkgconfig/vardhash.pc"
    echo "$libdir/pkgconfig/vardhash-static.pc"; } | LC_ALL=C sort)"
deb_check_docs "$runtime" libvardhash1
deb_check_docs "$dev" libvardhash-dev

library=$runtime/$libdir/libvardhash.so.$version
check_library_files "Advanced Micro Devices X86-64" "$library" "$dev/$libdir/libvardhash.a"
check_soname "$library" libvardhash.so.1
check_hardened_library "$library" || fail "the packaged libvardhash.so.1 is not hardened"
check_hardened_archive "$dev/$libdir/libvardhash.a" || fail "the packaged libvardhash.a is not hardened"

# The symbols file: every function of the header, each exported with the
# symbol version VARDHASH_1 (and the version's own node), nothing else
# exported, each with a version no later than this one.
symbols=$runtime/DEBIAN/symbols
[ "$(head -n 1 "$symbols")" = "libvardhash.so.1 libvardhash1 #MINVER#" ] ||
  fail "the symbols file does not start with 'libvardhash.so.1 libvardhash1 #MINVER#': $(head -n 1 "$symbols")"
grep -x ' VARDHASH_1@VARDHASH_1 [^ ]*' "$symbols" >/dev/null ||
  fail "the symbols file lacks the version node VARDHASH_1@VARDHASH_1"
unversioned=$(grep '^ ' "$symbols" | grep -v '^ [^@ ]*@VARDHASH_1 [^ ]*$' || true)
[ -z "$unversioned" ] || fail "the symbols file lists symbols without the version VARDHASH_1: $unversioned"
listed=$(sed -n 's/^ \(vardhash_[^@ ]*\)@VARDHASH_1 [^ ]*$/\1/p' "$symbols" | LC_ALL=C sort)
# nm names each function NAME@@VARDHASH_1, and the version node itself as
# an absolute symbol.
exported=$(nm -D --defined-only "$library" | awk '$2 != "A" { print $3 }' | LC_ALL=C sort)
[ "$(nm -D --defined-only "$library" | awk '$2 == "A" { print $3 }')" = VARDHASH_1 ] ||
  fail "the library defines the version nodes: $(nm -D --defined-only "$library" | awk '$2 == "A" { print $3 }' | tr '\n' ' ')"
unversioned=$(printf '%s\n' $exported | grep -v '@@VARDHASH_1$' || true)
[ -z "$unversioned" ] || fail "the library exports without the version VARDHASH_1: $(echo $unversioned)"
exported=$(printf '%s\n' $exported | sed 's/@@VARDHASH_1$//')
[ "$listed" = "$functions" ] ||
  fail "the symbols file lists: $(echo $listed); vardhash.h declares: $(echo $functions)"
[ "$exported" = "$functions" ] ||
  fail "the library exports: $(echo $exported); vardhash.h declares: $(echo $functions)"
newest=$(sed -n 's/^ [^ ]* \([^ ]*\)$/\1/p' "$symbols" | sort -V | tail -n 1)
[ "$(printf '%s\n' "$newest" "$version" | sort -V | tail -n 1)" = "$version" ] ||
  fail "the symbols file names version $newest, later than the package's $version"
[ "$(cat "$runtime/DEBIAN/shlibs")" = "libvardhash 1 libvardhash1 (>= $newest)" ] ||
  fail "the shlibs file says '$(cat "$runtime/DEBIAN/shlibs")', not 'libvardhash 1 libvardhash1 (>= $newest)'"
grep -qx 'activate-noawait ldconfig' "$runtime/DEBIAN/triggers" ||
  fail "libvardhash1 does not activate the ldconfig trigger"

# Depends: the package of every library that libvardhash.so.1 needs, with
# a least version (the dynamic loader comes with the C library).
depends=$(dpkg-deb -f "$runtime_deb" Depends)
for needed in $(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  owner=$(dpkg-query -S "/lib/x86_64-linux-gnu/$needed" "/usr/lib/x86_64-linux-gnu/$needed" 2>/dev/null |
    sed -n '1s/:.*//p' || true)
  [ -n "$owner" ] || fail "no installed package holds $needed, which the library needs"
  case ", $depends" in
    *", $owner (>= "*) ;;
    *) fail "libvardhash1 needs $needed, of $owner, but depends on: $depends" ;;
  esac
done
echo "check-library-packages: $(basename "$runtime_deb") and $(basename "$dev_deb") are sound"
