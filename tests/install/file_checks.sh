# What the checks of the release's packages and archives share; sourced by
# them (check-package.sh, check-library-packages.sh, check-dev-tarball.sh),
# each of which defines fail().

# listing FOLDER: every file and link below FOLDER, one a line, sorted, a
# link as "PATH -> TARGET"; folders are left out.
listing() {
  (cd "$1" && find . \( -type f -printf '%P\n' \) -o \( -type l -printf '%P -> %l\n' \)) | LC_ALL=C sort
}

# expect_listing WHAT FOLDER EXPECTED: FOLDER holds exactly EXPECTED (a
# listing, as above).
expect_listing() {
  local what=$1 actual
  actual=$(listing "$2")
  [ "$actual" = "$3" ] ||
    fail "$what does not hold what it should:"$'\n'"$(diff <(echo "$3") <(echo "$actual") |
      sed -n 's/^< /  missing: /p; s/^> /  unexpected: /p')"
}

# header_functions HEADER: the functions vardhash.h declares, sorted.
header_functions() {
  sed -n 's/.*VARDHASH_CALL \(vardhash_[a-z0-9_]*\)(.*/\1/p' "$1" | LC_ALL=C sort -u
}

# check_library_files MACHINE LIBRARY...: each library (shared or static) is
# for MACHINE (readelf's name of the processor) and stripped: no symbol
# table in a shared library, no debug information in either, nothing of
# the compiler's .comment.
check_library_files() {
  local machine=$1 library machines sections
  shift
  for library in "$@"; do
    machines=$(readelf -h "$library" | sed -n 's/^ *Machine: *//p' | LC_ALL=C sort -u)
    [ "$machines" = "$machine" ] || fail "$(basename "$library") is for '$machines', not $machine"
    sections=$(readelf -S -W "$library" | awk '$2 ~ /^\./ { print $2 } $3 ~ /^\./ { print $3 }')
    if grep -qE '^\.(debug_|comment$)' <<<"$sections" ||
      { [[ "$library" != *.a ]] && grep -qx '\.symtab' <<<"$sections"; }; then
      fail "$(basename "$library") is not stripped: $(grep -E '^\.(debug_|comment$|symtab$)' <<<"$sections" | sort -u | tr '\n' ' ')"
    fi
  done
}

# check_soname LIBRARY SONAME
check_soname() {
  readelf -d "$1" | grep "(SONAME) *Library soname: \[$2\]" >/dev/null ||
    fail "$(basename "$1") does not carry the SONAME $2"
}

# deb_expect_field DEB FIELD VALUE
deb_expect_field() {
  local value
  value=$(dpkg-deb -f "$1" "$2")
  [ "$value" = "$3" ] || fail "$(basename "$1"): $2 is '$value', expected '$3'"
}

# deb_check_installed_size DEB: the Installed-Size field is what dpkg counts
# from the package's contents (each file's size in KiB rounded up, 1 KiB for
# every folder and link), whatever file system the package was made on.
deb_check_installed_size() {
  local field counted
  field=$(dpkg-deb -f "$1" Installed-Size)
  counted=$(dpkg-deb --contents "$1" | awk '$6 != "./" {
    kib += ($1 ~ /^-/) ? int(($3 + 1023) / 1024) : 1 } END { print kib }')
  [ "$field" = "$counted" ] ||
    fail "$(basename "$1"): Installed-Size is $field KiB, its contents count $counted"
}

# deb_check_docs ROOT PACKAGE: the package's /usr/share/doc/PACKAGE holds
# the license in Debian's machine-readable copyright format and the
# changelog.
deb_check_docs() {
  local doc=$1/usr/share/doc/$2
  [ -f "$doc/copyright" ] && [ -f "$doc/changelog.gz" ] ||
    fail "$2 lacks its copyright or changelog.gz in /usr/share/doc/$2"
  head -n 1 "$doc/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$2: the copyright file is not in Debian's machine-readable format"
  grep -qx ' Redistribution and use in source and binary forms, with or without' "$doc/copyright" ||
    fail "$2: the copyright file lacks the license's text"
}
