# Sourced: checks of Windows files (executables and vardhash.dll) as files,
# without running them. Each function prints one line of what it found, or
# names the fault on standard error and returns 1.
#
#   source tests/windows/pe_checks.sh
#   check_executable PROGRAM.exe "PE32+ executable (console) x86-64" OBJDUMP
#   check_dll vardhash.dll x86|x64 VARDHASH.H VARDHASH.DEF

PE_CHECKS_FOLDER=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The DLLs that every Windows installation has: the system's own and the C
# runtime that ships with it. Anything else (libstdc++-6.dll,
# libgcc_s_*.dll, libwinpthread-1.dll) would have to be shipped beside the
# file, so the compiler's runtime must be linked in instead.
readonly PE_WINDOWS_DLLS='^(kernel32|user32|msvcrt|advapi32|ntdll|gdi32|shell32|bcrypt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'

# pe_foreign_imports HEADERS: the DLLs named in objdump -p's HEADERS that
# Windows does not ship, one a line; none when all are its own.
pe_foreign_imports() {
  sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$1" | grep -viE "$PE_WINDOWS_DLLS" || true
}

# pe_imports HEADERS: every DLL named, on one line.
pe_imports() {
  sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$1" | paste -sd ' '
}

# pe_check_hardening FILE HEADERS: FILE (objdump -p's HEADERS) is loaded
# at a random address (DYNAMIC_BASE; on 64-bit, HIGH_ENTROPY_VA: anywhere
# in the 64-bit space) and its data is not executable (NX_COMPAT, DEP).
pe_check_hardening() {
  local file=$1 headers=$2 wanted=(DYNAMIC_BASE NX_COMPAT) flags flag
  grep -q '^Magic[[:space:]]*020b' <<<"$headers" && wanted+=(HIGH_ENTROPY_VA)
  flags=$(sed -n '/^DllCharacteristics/,/^[^[:space:]]/s/^[[:space:]]\+\([A-Z_]\+\)$/\1/p' <<<"$headers")
  for flag in "${wanted[@]}"; do
    if ! grep -qx "$flag" <<<"$flags"; then
      echo "$file: its DllCharacteristics lack $flag (it has: $(echo $flags))" >&2
      return 1
    fi
  done
}

# check_executable EXE KIND OBJDUMP: a console program for the machine KIND
# names (file's description), loaded at a random address with DEP
# (pe_check_hardening), that imports nothing but DLLs of Windows itself.
check_executable() {
  local exe=$1 kind=$2 objdump=$3
  local description headers foreign
  description=$(file -b "$exe")
  if [[ "$description" != "$kind"* ]]; then
    echo "$exe: expected \"$kind\", found \"$description\"" >&2
    return 1
  fi
  headers=$("$objdump" -p "$exe")
  if ! grep -q "^Subsystem.*(Windows CUI)" <<<"$headers"; then
    echo "$exe: not a console program" >&2
    return 1
  fi
  pe_check_hardening "$exe" "$headers" || return 1
  foreign=$(pe_foreign_imports "$headers")
  if [ -n "$foreign" ]; then
    echo "$exe: imports DLLs that Windows does not ship: $(paste -sd " " <<<"$foreign")" >&2
    return 1
  fi
  echo "$exe: $description; imports $(pe_imports "$headers")"
}

# pe_exports HEADERS: the names the export table lists, sorted.
pe_exports() {
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$1" |
    LC_ALL=C sort
}

# def_exports DEF: the names a .def file's EXPORTS section lists, sorted.
def_exports() {
  sed -n '/^EXPORTS/,$s/^[[:space:]]\+\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' "$1" | tr -d '\r' |
    LC_ALL=C sort
}

# header_exports HEADER: the functions vardhash.h declares, sorted.
header_exports() {
  tr -d '\r' <"$1" | sed -n 's/.*VARDHASH_CALL \(vardhash_[a-z0-9_]*\)(.*/\1/p' | LC_ALL=C sort -u
}

# check_dll DLL ARCH HEADER DEF: vardhash.dll for ARCH (x86 or x64), a
# stripped DLL that exports by name exactly what DEF lists, which is
# exactly what HEADER declares, is loaded at a random address with DEP
# (pe_check_hardening), imports only DLLs Windows ships, and carries its
# own version resource (check_resource.py).
check_dll() {
  local dll=$1 arch=$2 header=$3 def=$4
  local objdump format headers foreign exported listed declared
  case "$arch" in
    x86) objdump=i686-w64-mingw32-objdump format=pei-i386 ;;
    x64) objdump=x86_64-w64-mingw32-objdump format=pei-x86-64 ;;
    *) echo "check_dll: no architecture $arch" >&2; return 2 ;;
  esac
  headers=$("$objdump" -p "$dll") || { echo "$dll: objdump cannot read it" >&2; return 1; }
  if ! grep -q "file format $format\$" <<<"$headers"; then
    echo "$dll: not a $format file: $(file -b "$dll")" >&2
    return 1
  fi
  local flag
  for flag in DLL "symbols stripped"; do
    if ! sed -n '/^Characteristics/,/^$/p' <<<"$headers" | grep -x "[[:space:]]*$flag" >/dev/null; then
      echo "$dll: its characteristics lack \"$flag\"" >&2
      return 1
    fi
  done
  pe_check_hardening "$dll" "$headers" || return 1
  if "$objdump" -h "$dll" | grep '[[:space:]]\.debug_' >/dev/null; then
    echo "$dll: carries debug sections: $("$objdump" -h "$dll" | grep -o '\.debug_[a-z_]*' | tr '\n' ' ')" >&2
    return 1
  fi
  foreign=$(pe_foreign_imports "$headers")
  if [ -n "$foreign" ]; then
    echo "$dll: imports DLLs that Windows does not ship: $(paste -sd " " <<<"$foreign")" >&2
    return 1
  fi
  exported=$(pe_exports "$headers")
  listed=$(def_exports "$def")
  declared=$(header_exports "$header")
  if [ -z "$declared" ] || [ "$listed" != "$declared" ]; then
    echo "$dll: $(basename "$def") and $(basename "$header") name different functions:" >&2
    diff <(echo "$declared") <(echo "$listed") | sed -n 's/^< /  only in the header: /p; s/^> /  only in the .def: /p' >&2
    return 1
  fi
  if [ "$exported" != "$listed" ]; then
    echo "$dll: exports other names than $(basename "$def") lists:" >&2
    diff <(echo "$listed") <(echo "$exported") | sed -n 's/^< /  not exported: /p; s/^> /  exported beyond the .def: /p' >&2
    return 1
  fi
  python3 "$PE_CHECKS_FOLDER/check_resource.py" "$dll" || return 1
  echo "$dll: a stripped $format DLL exporting the $(wc -l <<<"$exported") functions of $(basename "$header"); imports $(pe_imports "$headers")"
}
