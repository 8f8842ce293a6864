#!/usr/bin/env bash
# The release, made twice and compared bit for bit, then checked as a user
# would check it. The two releases differ in everything a user's machine can
# differ in and the release must not depend on:
#
#                      release one                  release two
#   user               root                         an unprivileged system user
#   build folder       on disk, through disorderfs  on tmpfs
#                      (entries listed in reverse
#                      name order)
#   clone's path       no space                     with a space
#   git settings       none                         core.autocrlf=true, core.eol=crlf,
#                                                   tar.umask=0077
#   umask, time zone   022, Pacific/Kiritimati      077, America/Adak
#   locale             C.UTF-8                      tr_TR.UTF-8 (when it can be made)
#   environment        HOME, PATH, TMPDIR only      compiler, tar and gzip options set
#                                                   (GZIP=--rsyncable), npm's settings
#                                                   (npm_config_*, a global and a
#                                                   user npmrc), and failing decoys
#                                                   of the tools first on the PATH
#
# Their SHA256SUMS must be the same; a file that differs is named with what
# differs in it. The clone with git's CR LF settings must hold LF text.
# Release one is checked as a user would check it: the checksums, the PE
# time stamps, each Linux archive and its program (the aarch64 one under
# qemu), the page from the web zip in Chromium (the key of a known answer),
# the text files of both Windows zips (CR LF, the source's), the 64-bit one
# under wine64 in a fresh prefix, the Windows -dev zips (their files, and
# programs built against each; the 64-bit ones run under wine64), the
# package's lint and a real installation. Release two is signed with a
# throwaway signify key and verified. Before both, a third clone shows the
# release stopping before it builds (an earlier dist/, a bad signing key)
# and, when a build fails, naming that build once and stopping the other.
# The 32-bit Windows zip and library run in the wine32 stage
# (tests/install/check-win32-zip.sh, check-built-windows-dev-zip.sh).
# The library's -dev archives and Debian packages are checked in release
# one by tests/install/check-library-release.sh; the Python wheels by
# their names, and the x86-64 one installed offline and used.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/stage-helpers.sh
source tests/install/hardening_checks.sh

[ "$(id -u)" -eq 0 ] || { echo "the release stage runs as root (a second user, disorderfs, dpkg -i)"; exit 1; }
commit=$(git rev-parse HEAD)
version=$(sed -n 's/.*v\([0-9]*\.[0-9]*\.[0-9]*\.[0-9]*\), published.*/\1/p' resources/usage.txt)
release_user=vardhash-release

# --- Folders: one on disk, one on tmpfs ------------------------------------------

fs_type() { stat -f -c %T "$1"; }

# A folder for scratch files that is not on tmpfs (Debian 13 mounts /tmp as
# tmpfs).
disk_folder() {
  local folder
  for folder in "${TMPDIR:-/tmp}" /var/tmp "$PWD/build"; do
    mkdir -p "$folder"
    [ "$(fs_type "$folder")" != tmpfs ] && { echo "$folder"; return; }
  done
  echo "no folder off tmpfs for the release's build" >&2
  return 1
}

scratch=$(mktemp -d "$(disk_folder)/vardhash-release-stage.XXXXXX")
mounted=()
tmpfs=
cleanup() {
  local mount
  for mount in ${mounted[@]+"${mounted[@]}"}; do
    umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
  done
  rm -rf "$scratch"
  [ -z "$tmpfs" ] || rm -rf "$tmpfs"
}
trap cleanup EXIT
# Release two's user reaches its folders inside.
chmod 0755 "$scratch"

# tmpfs: a tmpfs folder for release two's build, in /dev/shm or mounted here.
make_tmpfs_folder() {
  if [ -d /dev/shm ] && [ "$(fs_type /dev/shm)" = tmpfs ] && [ -w /dev/shm ]; then
    tmpfs=$(mktemp -d /dev/shm/vardhash-release-two.XXXXXX)
  else
    tmpfs=$scratch/tmpfs
    mkdir "$tmpfs"
    mount -t tmpfs -o mode=0755,size=8g vardhash-release "$tmpfs"
    mounted+=("$tmpfs")
  fi
}

# --- The second user, its home and its tools -----------------------------------------

if ! id -u "$release_user" >/dev/null 2>&1; then
  useradd --system --user-group --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$release_user"
fi
as_user() { runuser -u "$release_user" -- "$@"; }

home_one=$scratch/home-one
home_two=$scratch/home-two
mkdir "$home_one" "$home_two"
# git's settings that would change the exported sources and the source
# tarball: CR LF line ends, and modes without any right for others.
cat >"$home_two/.gitconfig" <<'EOF'
[core]
	autocrlf = true
	eol = crlf
[tar]
	umask = 0077
EOF
signify-openbsd -G -n -p "$scratch/throwaway.pub" -s "$home_two/throwaway.sec"

# Tools of the same names as the release's, first on release two's PATH:
# the release must take Debian's own from the system's folders.
decoys=$scratch/decoys
mkdir "$decoys"
for tool in gzip tar cmake c++ g++ python3 git; do
  printf '#!/bin/sh\necho "a decoy %s ran: the release took a tool from the caller'"'"'s PATH" >&2\nexit 1\n' \
    "$tool" >"$decoys/$tool"
  chmod 0755 "$decoys/$tool"
done

# A locale other than C for release two, when Debian's locale sources are
# at hand: Turkish, whose case rules and sorting differ from C's.
locales=$scratch/locales
locale_two=POSIX
mkdir "$locales"
if [ -f /usr/share/i18n/locales/tr_TR ] && localedef -i tr_TR -f UTF-8 "$locales/tr_TR.UTF-8" 2>/dev/null; then
  locale_two=tr_TR.UTF-8
fi
# npm's settings, each of which would leave the release without its npm
# package if npm read it while it packs: dry-run, in the environment, in a
# global npmrc and in the user's. The global one is named through the
# environment (npm_config_globalconfig) rather than written where npm looks
# by default, $PREFIX/etc/npmrc, which every npm of the machine reads.
echo "dry-run=true" >"$home_two/global-npmrc"
echo "dry-run=true" >"$home_two/.npmrc"
chown -R "$release_user:" "$home_two"

# --- The clones ----------------------------------------------------------------------

one=$scratch/one
two="$scratch/with space/two"
three=$scratch/three
mkdir -p "$(dirname "$two")"
for clone in "$one" "$two" "$three"; do
  # Copies, not hard links: the second user's clone changes hands.
  git clone -q --no-hardlinks --no-checkout . "$clone"
done
chown -R "$release_user:" "$(dirname "$two")"
HOME=$home_one git -C "$one" checkout -q --detach "$commit"
git -C "$three" checkout -q --detach "$commit"
as_user env HOME="$home_two" bash -c 'umask 077 && git -C "$1" checkout -q --detach "$2"' checkout "$two" "$commit"

# The clone made with git's CR LF settings holds LF text all the same
# (.gitattributes): only the usage text, CR LF on purpose, has CR LF.
crlf_files=$(as_user env HOME="$home_two" git -C "$two" ls-files --format='%(eolinfo:worktree) %(path)' |
  awk '$1 != "lf" && $1 != "none" && $1 != "-text" && $2 != "resources/usage.txt"')
if [ -n "$crlf_files" ]; then
  echo "a clone with core.autocrlf=true and core.eol=crlf holds files without LF line ends:"
  echo "$crlf_files"
  exit 1
fi
echo "the clone with core.autocrlf=true and core.eol=crlf holds LF text"

# --- The release stops before it builds, and after one failed build -------------------

# release_in_three ARGUMENTS...: the release in the third clone, its
# output in $scratch/three.out, its status in $status.
release_in_three() {
  mkdir -p "$scratch/three-tmp"
  status=0
  (cd "$three" && TMPDIR=$scratch/three-tmp timeout 600 bash scripts/release "$@") \
    >"$scratch/three.out" 2>&1 || status=$?
}
expect_stop() {
  local what=$1 message=$2
  if [ "$status" -eq 0 ] || ! grep -qF "$message" "$scratch/three.out" ||
    grep -q '^release: building' "$scratch/three.out"; then
    echo "the release did not stop before building when $what; it said:"
    cat "$scratch/three.out"
    exit 1
  fi
  echo "the release stops before building when $what: $(grep -F "$message" "$scratch/three.out")"
}

mkdir "$three/dist"
echo "an earlier release" >"$three/dist/SHA256SUMS"
release_in_three
expect_stop "dist/ holds an earlier release" "dist/ holds an earlier release"
if [ "$(cat "$three/dist/SHA256SUMS")" != "an earlier release" ]; then
  echo "the release changed an earlier dist/"
  exit 1
fi
rm -r "$three/dist"

echo "not a key" >"$scratch/not-a-key.sec"
release_in_three --sign "$scratch/not-a-key.sec"
expect_stop "its signing key is not one" "signify could not sign with"

# A build that cannot even be configured, in the lane of the programs, while
# the page's build runs in the other: the release must name that build's
# failure once, as the last thing it says, stop the page's build at once
# and leave no work folder.
python3 - "$three/CMakePresets.json" <<'EOF'
import json, sys
path = sys.argv[1]
presets = json.load(open(path))
for preset in presets['configurePresets']:
    if preset['name'] == 'dist-linux-x86_64':
        preset['cacheVariables']['CMAKE_CXX_COMPILER'] = '/nonexistent/planted-failure/c++'
json.dump(presets, open(path, 'w'), indent=2)
EOF
git -C "$three" -c user.name=stage -c user.email=stage@vardhash.example commit -qam "a build that fails"
started=$(date +%s)
release_in_three
took=$(( $(date +%s) - started ))
failures=$(grep -c 'build failed' "$scratch/three.out" || true)
last=$(tail -n 1 "$scratch/three.out")
left=$(ls -A "$scratch/three-tmp")
if [ "$status" -eq 0 ] || [ "$failures" -ne 1 ] ||
  [ "$last" != "release: the dist-linux-x86_64 build failed (its log is above)" ] ||
  [ -n "$left" ] || [ "$took" -gt 120 ]; then
  echo "a failed build: status $status, $failures failure lines, ${took} s, left behind: '$left'; the release said:"
  cat "$scratch/three.out"
  exit 1
fi
echo "a failed build is named once, last, and the other build stopped (${took} s): $last"

# --- Release one: root, a disk folder listed out of order -----------------------------

order_back=$scratch/order-back
order=$scratch/order
mkdir "$order_back" "$order"
if disorderfs --sort-dirents=yes --reverse-dirents=yes "$order_back" "$order" >/dev/null 2>&1; then
  mounted=("$order" ${mounted[@]+"${mounted[@]}"})
  echo "release one builds in a disorderfs folder ($(fs_type "$order") over $(fs_type "$order_back")): entries in reverse name order"
else
  rmdir "$order"
  order=$order_back
  echo "disorderfs could not mount here (no FUSE): release one's folder lists in its file system's own order"
fi
(umask 022 && cd "$one" && env -i HOME="$home_one" PATH="$PATH" TMPDIR="$order" \
  TZ=Pacific/Kiritimati LANG=C.UTF-8 bash scripts/release)

dist=$one/dist
epoch=$(git log -1 --format=%ct "$commit")
(cd "$dist" && sha256sum -c SHA256SUMS)

# The PE header's time is the commit's, in the programs and the DLLs.
for file in x86:vardhash.exe x64:vardhash.exe x86-dev:vardhash.dll x64-dev:vardhash.dll; do
  stamp=$(unzip -p "$dist/vardhash-$version-windows-${file%%:*}.zip" "${file#*:}" |
    python3 tests/install/pe_timestamp.py /dev/stdin)
  if [ "$stamp" != "$epoch" ]; then
    echo "windows-$file: PE time stamp $stamp, expected the commit's time $epoch"
    exit 1
  fi
done

# The programs of the Windows zips: console programs for their processor,
# loaded at a random address with DEP, needing no DLL beside them
# (tests/windows/pe_checks.sh; the DLLs are checked with the -dev zips).
source tests/windows/pe_checks.sh
for zip_kind in "x86:PE32 executable (console) Intel 80386:i686" \
  "x64:PE32+ executable (console) x86-64:x86_64"; do
  IFS=: read -r arch kind triplet <<<"$zip_kind"
  unzip -p "$dist/vardhash-$version-windows-$arch.zip" vardhash.exe >"$scratch/windows-$arch.exe"
  check_executable "$scratch/windows-$arch.exe" "$kind" "$triplet-w64-mingw32-objdump"
done

# The build-info names the commit and its time, and nothing of the machine.
buildinfo=$dist/vardhash-$version-buildinfo.txt
grep -qx "Commit: *$commit" "$buildinfo" && grep -q "^SOURCE_DATE_EPOCH: *$epoch " "$buildinfo" || {
  echo "$(basename "$buildinfo") does not name the commit and its time:"
  cat "$buildinfo"
  exit 1
}
for machine in "$scratch" "$release_user" "/home/" "/tmp/" "not from a Debian package"; do
  if grep -qF "$machine" "$buildinfo"; then
    echo "$(basename "$buildinfo") holds '$machine':"
    cat "$buildinfo"
    exit 1
  fi
done

if grep -qwF "$(hostname)" "$buildinfo"; then
  echo "$(basename "$buildinfo") names the host, $(hostname)"
  exit 1
fi

# Each Linux archive: one top folder with the program, its manual page, the
# license and the known answers; the program, a hardened static PIE, runs
# from there.
# check_linux_archive ARCH [EMULATOR]
check_linux_archive() {
  local arch=$1 emulator=("${@:2}")
  local name=vardhash-$version-linux-$arch folder=$scratch/linux-$arch
  mkdir "$folder"
  tar -xzf "$dist/$name.tar.gz" -C "$folder"
  local listed
  listed=$(cd "$folder" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  if [ "$listed" != "./$name ./$name/LICENSE ./$name/known-answers.txt ./$name/vardhash ./$name/vardhash.1 " ]; then
    echo "$name.tar.gz holds: $listed"
    return 1
  fi
  check_hardened_static_program "$folder/$name/vardhash"
  check_key_1i "$name.tar.gz" "${emulator[@]}" "$folder/$name/vardhash"
}
check_linux_archive x86_64
check_linux_archive aarch64 qemu-aarch64

# The page's zip: the single-file page and the license, nothing else; the
# page, alone in a folder, derives a known answer's key in Chromium.
web_zip=$dist/vardhash-$version-web.zip
web_listed=$(unzip -Z1 "$web_zip" | tr '\n' ' ')
if [ "$web_listed" != "LICENSE.txt vardhash.html " ]; then
  echo "vardhash-$version-web.zip holds: $web_listed"
  exit 1
fi
unzip -p "$web_zip" LICENSE.txt | cmp -s - LICENSE || { echo "the web zip's LICENSE.txt is not LICENSE"; exit 1; }
mkdir "$scratch/web"
unzip -q "$web_zip" vardhash.html -d "$scratch/web"
# The tests' packages (puppeteer-core), installed only when 70-web or
# 75-npm has not installed them from this lockfile.
installed=web/tests/node_modules/.package-lock.json
if [[ ! -f $installed || web/tests/package-lock.json -nt $installed ]]; then
  npm ci --prefix web/tests --no-audit --no-fund --ignore-scripts >/dev/null
fi
timeout 300 node tests/install/check_web_page.js "$scratch/web/vardhash.html"

# The npm package: its form, and installed offline into an empty project,
# the key of 1i through each engine.
check_npm_package() {
  node web/tests/package_project.js derive "$dist/vardhash-$version.tgz" "$version" "$KEY_1I"
}
check_npm_package

# The Python wheels: one for each Linux architecture, of the package's
# version; the x86-64 one installed offline into a fresh venv, where it
# derives the key of 1i (the aarch64 one is tested under qemu in the
# python stage).
check_python_wheels() {
  local python_version wheel key arch
  python_version=$(/usr/bin/python3 python/version.py "$version")
  for arch in x86_64 aarch64; do
    wheel=$dist/vardhash-$python_version-cp311-abi3-manylinux_2_35_$arch.whl
    [ -f "$wheel" ] || { echo "the release has no $(basename "$wheel")"; return 1; }
  done
  [ -f "$dist/vardhash-$python_version.tar.gz" ] ||
    { echo "the release has no Python source distribution vardhash-$python_version.tar.gz"; return 1; }
  /usr/bin/python3 -m venv "$scratch/python-venv"
  "$scratch/python-venv/bin/pip" install --no-index --quiet \
    "$dist/vardhash-$python_version-cp311-abi3-manylinux_2_35_x86_64.whl"
  key=$(cd "$scratch" && timeout 60 "$scratch/python-venv/bin/python" -c \
    'import vardhash; print(vardhash.derive(b"", iterations=1).key.hex())')
  if [ "$key" != "$KEY_1I" ]; then
    echo "the x86-64 wheel: key of 1i $key, expected $KEY_1I"
    return 1
  fi
  echo "the Python wheels are there; the x86-64 one installs offline and derives the key of 1i"
  # The source distribution as the README installs it, against the
  # release's x86-64 -dev archive, in a fresh venv of Python's own;
  # imported without LD_LIBRARY_PATH (the extension's run path).
  mkdir "$scratch/python-dev"
  tar -xzf "$dist/vardhash-$version-linux-x86_64-dev.tar.gz" -C "$scratch/python-dev"
  bash python/tests/check-sdist.sh "$scratch/python-sdist" "$dist/vardhash-$python_version.tar.gz" \
    "$scratch/python-dev/vardhash-$version-linux-x86_64-dev/lib/pkgconfig" \
    "the release's -dev archive" --no-build-isolation || return 1
}
check_python_wheels

# The conformance archive: its files, and its checker, run from the
# unpacked archive as an implementer runs it, passing the x86-64 archive's
# program on the quick cases and judging one of its reports.
check_conformance_archive() {
  local name=vardhash-$version-conformance folder=$scratch/conformance listed report
  mkdir "$folder"
  tar -xzf "$dist/$name.tar.gz" -C "$folder"
  listed=$(cd "$folder" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  local expected="./$name ./$name/LICENSE ./$name/specification.md ./$name/usage.txt"
  expected+=" ./$name/vardhash-conformance ./$name/vectors ./$name/vectors/accumulated.json"
  expected+=" ./$name/vectors/command-line.json ./$name/vectors/derivation.json"
  expected+=" ./$name/vectors/schema ./$name/vectors/schema/accumulated_schema.json"
  expected+=" ./$name/vectors/schema/command-line_schema.json"
  expected+=" ./$name/vectors/schema/derivation_schema.json"
  expected+=" ./$name/vectors/schema/scrypt-internals_schema.json"
  expected+=" ./$name/vectors/scrypt-internals.json "
  if [ "$listed" != "$expected" ]; then
    echo "$name.tar.gz holds: $listed"
    return 1
  fi
  [ -x "$folder/$name/vardhash-conformance" ] || { echo "vardhash-conformance is not executable"; return 1; }
  cmp -s "$folder/$name/usage.txt" resources/usage.txt || { echo "$name: usage.txt is not the program's"; return 1; }
  local program=$scratch/linux-x86_64/vardhash-$version-linux-x86_64/vardhash
  (cd "$scratch" && timeout 600 "$folder/$name/vardhash-conformance" program --flag Quick -- "$program")
  report=$scratch/conformance-report.txt
  "$program" "a pass" 2i >"$report"
  (cd "$scratch" && timeout 120 "$folder/$name/vardhash-conformance" report --password "a pass" "$report")
}
check_conformance_archive

# The Windows zips' text files; the 64-bit program and library under
# wine64, in one fresh prefix; programs built against the 32-bit library
# (which runs in the wine32 stage, as the 32-bit program does).
python3 tests/install/windows_zip_texts.py "$dist/vardhash-$version-windows-x86.zip" .
export WINEPREFIX=$scratch/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash tests/install/check-windows-zip.sh "$dist/vardhash-$version-windows-x64.zip" /usr/lib/wine/wine64
bash tests/install/check-windows-dev-zip.sh "$dist/vardhash-$version-windows-x64-dev.zip" x64 /usr/lib/wine/wine64
bash tests/install/check-windows-dev-zip.sh "$dist/vardhash-$version-windows-x86-dev.zip" x86
timeout 60 /usr/lib/wine/wineserver64 -k 2>/dev/null || true
unset WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

deb=$dist/vardhash_${version}_amd64.deb
bash tests/install/check-package.sh "$deb" "$version"

# Installed for real, run from the path, and removed again.
if dpkg-query -W vardhash >/dev/null 2>&1; then
  echo "a vardhash package is installed already; the installation check would replace it"
  exit 1
fi
dpkg -i "$deb" >/dev/null
status=0
check_key_1i "the installed package" /usr/bin/vardhash || status=$?
dpkg -r vardhash >/dev/null
[ "$status" -eq 0 ]
if [ -e /usr/bin/vardhash ]; then
  echo "dpkg -r vardhash left /usr/bin/vardhash behind"
  exit 1
fi
echo "the package installs, runs and is removed"

# The library: the -dev archives unpacked and used, nothing in them naming
# the build's folders; its Debian packages linted, installed, used and purged.
bash tests/install/check-library-release.sh "$dist" "$version" "$scratch" /vardhash-release.

# --- Release two: another user, tmpfs, git's CR LF settings, a noisy environment ------

make_tmpfs_folder
chown "$release_user:" "$tmpfs"
echo "release two: user $release_user, build folder on $(fs_type "$tmpfs"), locale $locale_two"
status=0
as_user env -i HOME="$home_two" PATH="$decoys:/usr/bin:/bin" TMPDIR="$tmpfs" TZ=America/Adak \
  LOCPATH="$locales" LC_ALL="$locale_two" \
  CFLAGS="-O0 -g" CXXFLAGS="-O0 -g -DNDEBUG=0" LDFLAGS="-Wl,--build-id=sha1" EMCC_CFLAGS="-O0" \
  TAR_OPTIONS="--owner=4321 --group=4321" GZIP=--rsyncable XZ_OPT=-0 SOURCE_DATE_EPOCH=1 \
  npm_config_dry_run=true npm_config_globalconfig="$home_two/global-npmrc" \
  bash -c 'umask 077 && cd "$1" && bash scripts/release --sign "$2"' release-two "$two" \
  "$home_two/throwaway.sec" || status=$?
[ "$status" -eq 0 ]

# --- The two releases, compared -----------------------------------------------------

# What differs in one file of the two releases: diffoscope where it is
# installed, else the first differing bytes.
show_difference() {
  local a=$1 b=$2
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$a" "$b" | head -n 60 || true
  else
    cmp -l "$a" "$b" | head -n 20 || true
  fi
}

if ! cmp -s "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS"; then
  echo "the two releases differ:"
  diff "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS" || true
  for file in "$one"/dist/*; do
    name=$(basename "$file")
    [ "$name" = SHA256SUMS ] && continue
    cmp -s "$file" "$two/dist/$name" && continue
    echo "--- $name differs"
    show_difference "$file" "$two/dist/$name"
  done
  exit 1
fi
echo "the two releases are the same, bit for bit"
(cd "$two/dist" && sha256sum -c --quiet SHA256SUMS &&
  signify-openbsd -V -p "$scratch/throwaway.pub" -m SHA256SUMS)
