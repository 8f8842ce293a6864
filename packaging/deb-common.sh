# What every Debian package of the release shares, sourced by the package
# builders (make-deb.sh, make-library-debs.sh): the changelog's version,
# the documentation Debian requires of each package, the control file and
# the deterministic build of the archive. Every byte comes from the inputs
# and SOURCE_DATE_EPOCH: the tree is laid out with fixed modes and times,
# owned by root in the archive, and compressed without names or times.
#
# The sourcing script defines fail() and sets $here (packaging/).

deb_changelog=$here/debian/changelog

# deb_check_changelog_version VERSION: the changelog's newest entry names
# the version being packaged; a release without its entry is refused rather
# than shipped with a stale one.
deb_check_changelog_version() {
  local changelog_version
  changelog_version=$(sed -n '1s/^vardhash (\([^)]*\)).*/\1/p' "$deb_changelog")
  [ "$changelog_version" = "$1" ] ||
    fail "packaging/debian/changelog starts with version '$changelog_version', not $1"
}

# The license's text after its copyright line, as a DEP-5 License paragraph:
# each line indented by one space, an empty line written as " .".
deb_write_copyright() {
  cat "$here/debian/copyright.head"
  echo
  echo "License: BSD-2-Clause"
  sed -n '/^Redistribution/,$p' "$here/../LICENSE" | sed 's/^$/./; s/^/ /'
}

# deb_add_docs ROOT PACKAGE: what Debian requires in every package's
# /usr/share/doc/PACKAGE: the license as `copyright` and the changelog
# (a native package's, as changelog.gz).
deb_add_docs() {
  local doc=$1/usr/share/doc/$2
  install -d -m 0755 "$doc"
  gzip -9n <"$deb_changelog" >"$doc/changelog.gz"
  deb_write_copyright >"$doc/copyright"
}

# deb_control TEMPLATE ROOT [NAME=VALUE...]: ROOT/DEBIAN/control from
# TEMPLATE, each @NAME@ replaced by its VALUE and @INSTALLED_SIZE@ by the
# size of ROOT's files, counted as dpkg-gencontrol counts it: each file's
# size in KiB, rounded up, and 1 KiB for every other entry (a folder, a
# link). It depends on the files alone: what a file system reports for a
# folder (du) does not count.
deb_control() {
  local template=$1 root=$2 text substitution name value installed_kib
  shift 2
  installed_kib=$(cd "$root" && find usr \( -type f -printf '%s\n' \) -o \( ! -type f -printf '1024\n' \) |
    awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
  text=$(cat "$template")
  text=${text//@INSTALLED_SIZE@/"$installed_kib"}
  for substitution in "$@"; do
    name=${substitution%%=*}
    value=${substitution#*=}
    text=${text//"@$name@"/"$value"}
  done
  if printf '%s\n' "$text" | LC_ALL=C grep -q '@[A-Z_]\+@'; then
    fail "$template: a field is left unfilled:"$'\n'"$text"
  fi
  install -d -m 0755 "$root/DEBIAN"
  printf '%s\n' "$text" >"$root/DEBIAN/control"
}

# deb_pack ROOT OUT: the package OUT from ROOT (its DEBIAN/control written),
# with the files' md5sums, modes and times as the package must carry them,
# whatever the umask and the clock were when the files were made: programs
# in usr/bin 0755, every other file 0644, folders 0755, all at
# SOURCE_DATE_EPOCH.
deb_pack() {
  local root=$1 out=$2
  (cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod 0644 {} +
  if [ -d "$root/usr/bin" ]; then
    find "$root/usr/bin" -type f -exec chmod 0755 {} +
  fi
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
}
