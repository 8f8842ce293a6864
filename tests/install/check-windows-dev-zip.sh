#!/usr/bin/env bash
# Checks a Windows -dev zip of the library as a programmer gets it:
#   - it holds exactly the DLL, both import libraries, the .def, the header,
#     README.txt and LICENSE.txt, its text files with CR LF line ends
#     (windows_zip_texts.py);
#   - unpacked into an empty folder: the DLL as a file (pe_checks.sh: its
#     machine, exports exactly the .def's names and the header's functions,
#     only DLLs Windows ships, stripped, its version resource), and the .def
#     giving the same vardhash.lib again;
#   - in a folder of the user's own: tests/consumers/consumer.c built with
#     MinGW against the zip's header and libvardhash.dll.a (-lvardhash), and
#     linked_without_runtime.c built by clang and linked by lld-link against
#     the zip's vardhash.lib and kernel32 alone, with no C runtime; each
#     importing vardhash.dll;
#   - with a wine loader: both run there, beside the zip's DLL, with nothing
#     of the build on their path: the consumer's keys are the known answers
#     (at most MAX_CASES of them), and the other prints the library's
#     version and the key of `vardhash 1i`.
#
#   bash tests/install/check-windows-dev-zip.sh ZIP x86|x64 [WINE_LOADER [MAX_CASES]]
#
# The wine prefix is WINEPREFIX when it is set, else a fresh one made for
# this check (and removed after it).
set -euo pipefail
zip=$(realpath "$1")
arch=$2
loader=${3-}
max_cases=${4-}
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh
source tests/windows/pe_checks.sh
source tests/install/windows_zip_checks.sh

fail() { echo "check-windows-dev-zip: $(basename "$zip"): $*" >&2; exit 1; }

case "$arch" in
  x86) mingw=i686-w64-mingw32 target=i686-pc-windows-msvc machine=x86 dlltool_machine=i386
       # kernel32's functions are stdcall: their C names carry the size
       # of their arguments, which the import names do not (-k).
       kernel32_exports=(ExitProcess@4 GetStdHandle@4 WriteFile@20) ;;
  x64) mingw=x86_64-w64-mingw32 target=x86_64-pc-windows-msvc machine=x64 dlltool_machine=i386:x86-64
       kernel32_exports=(ExitProcess GetStdHandle WriteFile) ;;
  *) echo "usage: bash tests/install/check-windows-dev-zip.sh ZIP x86|x64 [WINE_LOADER [MAX_CASES]]" >&2
     exit 2 ;;
esac
lld_link=$(command -v lld-link || echo /usr/lib/llvm-14/bin/lld-link)
llvm_dlltool=$(command -v llvm-dlltool || command -v llvm-dlltool-14 || echo llvm-dlltool)
version=$(sed -n 's/.*v\([0-9]*\.[0-9]*\.[0-9]*\.[0-9]*\), published.*/\1/p' resources/usage.txt)

use_scratch_and_prefix

# --- The zip and what it holds ------------------------------------------------

expect_zip_files "$zip" \
  $'LICENSE.txt\nREADME.txt\nlibvardhash.dll.a\nvardhash.def\nvardhash.dll\nvardhash.h\nvardhash.lib'

unpacked=$scratch/unpacked
unpack_zip "$zip" "$unpacked"
(cd "$unpacked" && check_dll vardhash.dll "$arch" vardhash.h vardhash.def) || fail "its DLL, as above"
"$llvm_dlltool" -m "$dlltool_machine" -d "$unpacked/vardhash.def" -l "$scratch/from-def.lib"
cmp -s "$scratch/from-def.lib" "$unpacked/vardhash.lib" ||
  fail "vardhash.lib is not the import library that vardhash.def makes"
echo "$(basename "$zip"): the files it should hold; vardhash.lib is what vardhash.def makes"

# --- Programs built against it, in a folder of their own ------------------------

program=$scratch/program
mkdir "$program"
cp tests/consumers/consumer.c tests/windows/linked_without_runtime.c testdata/known-answers.txt \
  "$program/"
cd "$program"

# imports_only EXE DLL...: the program imports exactly these DLLs.
imports_only() {
  local exe=$1 imported
  shift
  imported=$("$mingw-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' |
    LC_ALL=C sort | paste -sd ' ')
  [ "$imported" = "$*" ] || fail "$exe imports '$imported', expected '$*'"
}

# MinGW: the header and libvardhash.dll.a, through -L and -lvardhash.
"$mingw-gcc" -std=c99 -Wall -Wextra -Wpedantic -Werror -O2 consumer.c -I"$unpacked" -L"$unpacked" \
  -lvardhash -o consumer.exe
consumer_imports=$("$mingw-objdump" -p consumer.exe | sed -n 's/^[[:space:]]*DLL Name: //p' | paste -sd ' ')
grep -qx 'vardhash.dll' <<<"$(tr ' ' '\n' <<<"$consumer_imports")" ||
  fail "the MinGW consumer does not import vardhash.dll: $consumer_imports"

# Microsoft's way: clang for Windows' own ABI, lld-link with vardhash.lib
# and a kernel32.lib made here, no default library, no C runtime.
{
  echo "LIBRARY kernel32.dll"
  echo "EXPORTS"
  printf '  %s\n' "${kernel32_exports[@]}"
} >kernel32.def
"$llvm_dlltool" -m "$dlltool_machine" -k -d kernel32.def -l kernel32.lib
clang --target="$target" -std=c99 -Wall -Wextra -Werror -O2 -ffreestanding -nostdlibinc \
  -fno-stack-protector -I"$unpacked" -c linked_without_runtime.c -o linked_without_runtime.obj
"$lld_link" /nologo /nodefaultlib /entry:start /subsystem:console /machine:"$machine" \
  /out:linked_without_runtime.exe linked_without_runtime.obj "$unpacked/vardhash.lib" kernel32.lib
imports_only linked_without_runtime.exe kernel32.dll vardhash.dll
echo "$(basename "$zip"): built a MinGW program (imports $consumer_imports) and one linked by lld-link with no C runtime (imports kernel32.dll vardhash.dll)"

[ -n "$loader" ] || exit 0

# --- Run beside the zip's DLL ---------------------------------------------------

cp "$unpacked/vardhash.dll" .
# Only the system's folders on the path, and no Windows path of wine's.
run_here() {
  env -u WINEPATH PATH=/usr/bin:/bin timeout 900 "$loader" "$@" </dev/null
}
run_here consumer.exe known-answers.txt ${max_cases:+"$max_cases"} | tr -d '\r' ||
  fail "the MinGW consumer failed (its output is above)"
printed=$(run_here linked_without_runtime.exe | tr -d '\r') ||
  fail "the program linked by lld-link failed: $printed"
[ "$printed" = "library $version"$'\n'"key $KEY_1I" ] ||
  fail "the program linked by lld-link printed:"$'\n'"$printed"$'\n'"expected the library $version and the key $KEY_1I"
echo "$(basename "$zip"): the program linked by lld-link prints library $version and the key of vardhash 1i"
