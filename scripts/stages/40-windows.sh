#!/usr/bin/env bash
# The Windows executables, cross-built with mingw-w64: both are checked as
# files, the 64-bit one also runs its end-to-end cases under wine and once in
# a real console (a tmux terminal). The 32-bit one runs in its own stage,
# 45-wine32, under emulation.
set -euo pipefail
cd "$(dirname "$0")/../.."

# A console program for the given machine that imports nothing but DLLs of
# Windows itself: the compiler's runtime must be linked in, not shipped.
check_executable() {
  local exe=$1 kind=$2 objdump=$3
  local description
  description=$(file -b "$exe")
  if [[ "$description" != "$kind"* ]]; then
    echo "$exe: expected \"$kind\", found \"$description\"" >&2
    return 1
  fi
  local headers dlls foreign
  headers=$("$objdump" -p "$exe")
  if ! grep -q "^Subsystem.*(Windows CUI)" <<<"$headers"; then
    echo "$exe: not a console program" >&2
    return 1
  fi
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  foreign=$(grep -viE '^(kernel32|user32|msvcrt|advapi32|ntdll|gdi32|shell32|bcrypt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls" || true)
  if [ -n "$foreign" ]; then
    echo "$exe: imports DLLs that Windows does not ship: $foreign" >&2
    return 1
  fi
  echo "$exe: $description; imports $(tr '\n' ' ' <<<"$dlls")"
}

for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2
done

check_executable build/win32/vardhash.exe "PE32 executable (console) Intel 80386" i686-w64-mingw32-objdump
check_executable build/win32/tests/windows/launcher.exe "PE32 executable (console) Intel 80386" i686-w64-mingw32-objdump
check_executable build/win64/vardhash.exe "PE32+ executable (console) x86-64" x86_64-w64-mingw32-objdump
check_executable build/win64/tests/windows/launcher.exe "PE32+ executable (console) x86-64" x86_64-w64-mingw32-objdump
python3 tests/windows/check_resource.py build/win32/vardhash.exe build/win64/vardhash.exe
# The checker itself, given tiny programs with bad resources: it must refuse
# each, naming the fault.
python3 tests/windows/check_resource_test.py

# The native program, whose output the Windows one must equal.
cmake --preset release >/dev/null
cmake --build --preset release --target vardhash -j2

python3 tests/windows/wine_cases.py --build build/win64 --native build/release/vardhash
python3 tests/windows/real_console.py --build build/win64
