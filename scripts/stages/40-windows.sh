#!/usr/bin/env bash
# The Windows executables and vardhash.dll, cross-built with mingw-w64: all
# are checked as files, the 64-bit program also runs its end-to-end cases
# under wine, every Windows case of the conformance vectors, and once in a
# real console (a tmux terminal), and the 64-bit
# library runs C programs built against it. The 32-bit program and library
# run in their own stage, 45-wine32, under emulation.
# needs: base windows
set -euo pipefail
cd "$(dirname "$0")/../.."

source tests/windows/pe_checks.sh

for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2
done

check_executable build/win32/vardhash.exe "PE32 executable (console) Intel 80386" i686-w64-mingw32-objdump
check_executable build/win32/tests/windows/launcher.exe "PE32 executable (console) Intel 80386" i686-w64-mingw32-objdump
check_executable build/win64/vardhash.exe "PE32+ executable (console) x86-64" x86_64-w64-mingw32-objdump
check_executable build/win64/tests/windows/launcher.exe "PE32+ executable (console) x86-64" x86_64-w64-mingw32-objdump
python3 tests/windows/check_resource.py build/win32/vardhash.exe build/win64/vardhash.exe
# vardhash.dll: its exports (the .def's, the header's), imports, resource.
check_dll build/win32/lib/vardhash.dll x86 build/win32/lib/include/vardhash.h lib/vardhash.def
check_dll build/win64/lib/vardhash.dll x64 build/win64/lib/include/vardhash.h lib/vardhash.def
# The checker itself, given tiny programs with bad resources: it must refuse
# each, naming the fault.
python3 tests/windows/check_resource_test.py

# The native program, whose output the Windows one must equal.
cmake --preset release >/dev/null
cmake --build --preset release --target vardhash -j2

python3 tests/windows/wine_cases.py --build build/win64 --native build/release/vardhash
python3 tests/windows/real_console.py --build build/win64
# vardhash-conformance on every Windows case of the command-line vectors,
# and the specification's Windows examples, through the test launcher.
python3 tests/conformance/windows_conformance.py --build build/win64
# The library packed as the release packs it, and programs built against
# it, run under wine64 in the prefix wine_cases.py made.
WINEPREFIX=$PWD/build/win64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  bash tests/install/check-built-windows-dev-zip.sh build/win64 x64 /usr/lib/wine/wine64
