# Sourced: the hardening of the Linux files shipped (cmake/hardening.cmake),
# checked as Debian checks its packages, with hardening-check (devscripts).
# Each function prints one line of what it found, or names the fault on
# standard error and returns 1.
#
#   source tests/install/hardening_checks.sh
#   check_hardened_library libvardhash.so.1        shared library
#   check_hardened_archive libvardhash.a           static library (or objects)
#   check_hardened_static_program vardhash         the release's static-PIE program
#
# hardening-check's "Control flow integrity" reads the IBT and SHSTK
# property of a linked file, which the linker keeps only when every object
# carries it; Debian 12's C library starts every link with crti.o and
# crtn.o, which do not, so no linked file here can show it. The property is
# read from the objects instead (the static library's, every one of them),
# and in a linked file each exported function must begin with endbr64.
# A static program that is stripped names no function, so hardening-check
# cannot see its stack protector or its FORTIFY functions there: those are
# checked in the objects it is linked from (the package stage checks the
# program's objects in its build folder), and the program itself for
# static PIE, RELRO and immediate binding.

# hardening_x86 FILE: whether FILE is for x86 (the only processor on which
# control-flow protection is asked).
hardening_x86() {
  readelf -h "$1" | grep -E 'Machine: *(Advanced Micro Devices X86-64|Intel 80386)' >/dev/null
}

# hardening_report FILE OPTION...: hardening-check's report of FILE, or the
# report on standard error and status 1 when it finds a fault.
hardening_report() {
  local file=$1 report status=0
  report=$(hardening-check "${@:2}" "$file" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$file") is not hardened (hardening-check ${*:2}):" >&2
    echo "$report" >&2
    return 1
  fi
  printf '%s\n' "$report"
}

# hardening_expect REPORT FILE LINE: REPORT holds LINE ("Fortify Source
# functions: yes"), beyond what hardening-check counts as a pass (it takes
# "unknown" as one).
hardening_expect() {
  if ! grep -F "$3" <<<"$1" >/dev/null; then
    echo "$(basename "$2"): hardening-check does not report '$3':" >&2
    echo "$1" >&2
    return 1
  fi
}

# check_hardened_library LIBRARY: a shared library with the stack protector,
# FORTIFY functions, RELRO, immediate binding, and on x86 endbr64 at the
# start of every function it exports.
check_hardened_library() {
  local library=$1 report missing
  report=$(hardening_report "$library" --nocfprotection) || return 1
  hardening_expect "$report" "$library" "Stack protected: yes" || return 1
  hardening_expect "$report" "$library" "Fortify Source functions: yes" || return 1
  hardening_expect "$report" "$library" "Read-only relocations: yes" || return 1
  hardening_expect "$report" "$library" "Immediate binding: yes" || return 1
  if hardening_x86 "$library"; then
    missing=$(objdump -d --no-show-raw-insn "$library" |
      awk '/^[0-9a-f]+ <vardhash_[a-z_0-9]+>:$/ { name = $2; getline; if ($2 != "endbr64") print name }')
    if [ -n "$missing" ]; then
      echo "$(basename "$library"): exported functions without endbr64 (no -fcf-protection): $missing" >&2
      return 1
    fi
  fi
  echo "$(basename "$library"): hardened (stack protector, FORTIFY, RELRO, BIND_NOW$(hardening_x86 "$library" && echo ', endbr64'))"
}

# check_hardened_archive ARCHIVE|OBJECT...: a static library's objects (or
# objects of a program) with the stack protector and FORTIFY functions, and
# on x86 every object with the IBT and SHSTK property.
check_hardened_archive() {
  local archive report objects marked
  for archive in "$@"; do
    if hardening_x86 "$archive"; then
      report=$(hardening_report "$archive") || return 1
      objects=$(readelf -h "$archive" | grep -c '^ *Machine:')
      marked=$(readelf -n "$archive" | grep -c 'x86 feature: IBT, SHSTK' || true)
      if [ "$marked" -ne "$objects" ]; then
        echo "$(basename "$archive"): $marked of its $objects objects carry IBT and SHSTK (-fcf-protection)" >&2
        return 1
      fi
    else
      report=$(hardening_report "$archive" --nocfprotection) || return 1
    fi
    hardening_expect "$report" "$archive" "Stack protected: yes" || return 1
  done
  echo "$(basename "$1")${2:+ and $(($# - 1)) more}: hardened objects (stack protector$(hardening_x86 "$1" && echo ', CET'))"
}

# check_hardened_static_program PROGRAM: a static-PIE program (no
# interpreter, no library needed, PIE) with RELRO and immediate binding.
check_hardened_static_program() {
  local program=$1 headers dynamic
  headers=$(readelf -lW "$program")
  dynamic=$(readelf -dW "$program")
  if ! grep -E '^Elf file type is DYN' <<<"$headers" >/dev/null ||
    grep -E '^ *INTERP' <<<"$headers" >/dev/null || grep NEEDED <<<"$dynamic" >/dev/null ||
    ! grep -E 'FLAGS_1.*\bPIE\b' <<<"$dynamic" >/dev/null; then
    echo "$(basename "$program") is not a static PIE program:" >&2
    echo "$headers" "$dynamic" | grep -E 'Elf file type|INTERP|NEEDED|FLAGS' >&2
    return 1
  fi
  hardening_report "$program" --nostackprotector --nofortify --nocfprotection >/dev/null || return 1
  hardening_expect "$(hardening-check "$program" 2>&1 || true)" "$program" "Immediate binding: yes" || return 1
  echo "$(basename "$program"): static PIE, RELRO, BIND_NOW"
}

# check_hardened_program_objects BUILD_FOLDER TARGET: the objects and
# archives that a program's link in BUILD_FOLDER (a Ninja build) takes,
# checked together as one archive (a part of the program that holds only
# data, the usage text, has no function to protect).
check_hardened_program_objects() {
  local build=$1 target=$2 inputs input objects number=0 status=0
  build=$(cd "$build" && pwd)
  inputs=$(ninja -C "$build" -t commands "$target" | tail -n 1 | tr ' ' '\n' | grep -E '\.(a|o)$' | sort -u)
  [ -n "$inputs" ] || { echo "no objects in the link of $target in $build" >&2; return 1; }
  objects=$(mktemp -d)
  for input in $inputs; do
    number=$((number + 1))
    mkdir "$objects/$number"
    case $input in
      *.a) (cd "$objects/$number" && ar x "$build/$input") ;;
      *) cp "$build/$input" "$objects/$number/" ;;
    esac
  done
  ar qc "$objects/$target-objects.a" "$objects"/*/*.o
  check_hardened_archive "$objects/$target-objects.a" || status=$?
  rm -rf "$objects"
  return "$status"
}
