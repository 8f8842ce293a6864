# Sourced, not run: the environment in which the 32-bit Windows programs run
# under wine on an emulated 32-bit x86 processor.
#
#   source scripts/wine32-env.sh
#   wine32_setup BUILD_DIR      # once; BUILD_DIR/wineprefix is the prefix
#   QEMU_CPU=pentium3 wine32_session_start LAUNCHER.exe FOLDER
#   wine32_run TIMEOUT PROGRAM.exe [ARGUMENTS...]
#   "$WINE32_LOADER_IN_SESSION" PROGRAM.exe [ARGUMENTS...]  # for scripts that take a loader
#   wine32_session_stop
#   wine32_stop                 # every wine process of the prefix, before leaving
#
# Every process start under emulation is costly, and a wine start costlier
# still: so wine is started once for each emulated processor, on the test
# launcher (tests/windows/launcher.cpp), and every program for that
# processor runs in that session. The processor is the session's: wine
# hands a new process the launcher's Linux environment, where qemu reads
# QEMU_CPU, whatever Windows environment it is given.
#
# The 32-bit wine loader is a 32-bit Linux program, and so are the further
# wine processes it starts. The kernel here may not run those itself, and
# even where it can, the tests want a chosen processor model: so qemu-i386
# is registered with the kernel as the interpreter of every 32-bit x86 ELF
# executable, and QEMU_CPU, read by each emulated process, picks the model.
# Every step is idempotent and safe to repeat on a machine already set up.

WINE32_LOADER=/usr/lib/wine/wine
WINE64_LOADER=/usr/lib/wine/wine64
WINE32_SERVER=/usr/lib/wine/wineserver64
WINE32_QEMU=/usr/bin/qemu-i386
WINE32_BINFMT=/proc/sys/fs/binfmt_misc

# The ELF header of a 32-bit little-endian x86 executable or shared object,
# and the mask of the bits that decide it (qemu's own registration values).
WINE32_ELF_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
WINE32_ELF_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# qemu-i386 as the interpreter of 32-bit x86 executables. Flags: P keeps
# the program's own argv[0], O hands qemu the opened executable, C gives it
# the executable's credentials, F opens the interpreter now, so it is found
# from any mount namespace later. An entry already registered under the
# name is kept when it is enabled and uses the same interpreter; one made
# here is noted in WINE32_REGISTERED, and wine32_stop takes it away again.
WINE32_REGISTERED=
WINE32_PREFIX=
WINE32_SESSION=
WINE32_LOADER_IN_SESSION=
WINE32_SESSION_TOOL=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/windows/wine_session.py
wine32_register_qemu() {
  local entry=$WINE32_BINFMT/qemu-i386
  if [ ! -e "$WINE32_BINFMT/register" ]; then
    mount -t binfmt_misc binfmt_misc "$WINE32_BINFMT" || {
      echo "wine32: cannot mount binfmt_misc on $WINE32_BINFMT (needs root)" >&2
      return 1
    }
  fi
  if [ -e "$entry" ]; then
    if grep -qx enabled "$entry" && grep -qx "interpreter $WINE32_QEMU" "$entry"; then
      return 0
    fi
    echo -1 >"$entry"  # a disabled or foreign entry of that name: replace it
  fi
  printf ':qemu-i386:M::%s:%s:%s:POCF' "$WINE32_ELF_MAGIC" "$WINE32_ELF_MASK" \
    "$WINE32_QEMU" >"$WINE32_BINFMT/register" || {
    echo "wine32: cannot register $WINE32_QEMU for 32-bit x86 executables" >&2
    return 1
  }
  WINE32_REGISTERED=$entry
}

# The environment of every wine run, and the prefix, created on first use
# (later runs find it ready). It is wine's default prefix, for 64-bit and
# 32-bit programs alike, made by the native 64-bit wine. Its 32-bit part is
# made before qemu is registered wherever the 32-bit loader starts then
# (a kernel that runs 32-bit x86 programs itself): the same files, in
# 12 seconds instead of 2 minutes under emulation (Intel Xeon, family 6,
# model 167), and far more on a busy machine. Elsewhere that part runs
# under qemu, which every later run needs anyway for its processor model. (A
# 32-bit-only prefix, WINEARCH=win32, made entirely under emulation, came
# out without its system DLLs here.) wineboot is started by the 64-bit
# loader: started by the 32-bit one, which hands it to the 64-bit wineboot
# and waits, the emulated loader was often too slow to leave when wine shut
# down at the end, and wine killed it, so the prefix seemed to have failed.
#   QEMU_RESERVED_VA  the guest address space qemu reserves up front; without
#                     it wine cannot map its shared user data (c0000018).
#   WINESERVER        the native 64-bit server, which serves 32-bit clients
#                     too and so runs at full speed, outside the emulation.
#   WINEDEBUG, WINEDLLOVERRIDES  no debug channels on stderr, and no dialog
#                     offering to install .NET or a browser engine.
wine32_setup() {
  local build=$1
  local tool
  for tool in "$WINE32_LOADER" "$WINE64_LOADER" "$WINE32_SERVER" "$WINE32_QEMU"; do
    if [ ! -x "$tool" ]; then
      echo "wine32: $tool is missing (scripts/install-deps installs it)" >&2
      return 1
    fi
  done
  mkdir -p "$build/wineprefix"
  WINE32_PREFIX=$(cd "$build/wineprefix" && pwd)
  export WINEPREFIX=$WINE32_PREFIX
  export WINESERVER=$WINE32_SERVER
  export QEMU_RESERVED_VA=0xf7000000
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export HOME=${HOME:-$build}
  # No display, and only the system's folders on the programs' path.
  unset DISPLAY WINEPATH
  if "$WINE32_LOADER" --version >/dev/null 2>&1; then
    wine32_make_prefix || return 1
  fi
  wine32_register_qemu || return 1
  wine32_make_prefix
}

# Runs wineboot in WINEPREFIX unless it has finished there before. A prefix
# left half made by an interrupted run is made again.
wine32_make_prefix() {
  local ready=$WINEPREFIX/.vardhash-ready
  [ -e "$ready" ] && return 0
  echo "wine32: creating the prefix $WINEPREFIX"
  timeout 1200 "$WINE64_LOADER" wineboot.exe --init </dev/null >/dev/null 2>&1 || {
    echo "wine32: wineboot failed or timed out in $WINEPREFIX" >&2
    return 1
  }
  # wineboot returns with wine's server and the prefix's services still up,
  # for a few seconds. Waiting for them to end means that nothing started
  # before qemu was registered, off the sessions' processor models, serves
  # the sessions: each starts the server and the services anew.
  timeout 60 "$WINE32_SERVER" -w 2>/dev/null || true
  touch "$ready"
}

# The test launcher under the 32-bit loader, in the background: one wine
# start, after which it runs every program handed to it through FOLDER
# (emptied first), one after another, on the processor model QEMU_CPU names
# (noted in FOLDER/processor). Programs see the launcher's environment, made
# by wine32_setup, with the caller's VARDHASH_ variables
# (tests/windows/wine_session.py). The launcher's own messages go to
# FOLDER/launcher.log. Sessions on different processors may run at once.
wine32_session_start() {
  local launcher=$1 folder=$2
  rm -rf "$folder"
  mkdir -p "$folder"
  WINE32_SESSION=$(cd "$folder" && pwd)
  printf '%s\n' "${QEMU_CPU-}" >"$WINE32_SESSION/processor"
  "$WINE32_LOADER" "$launcher" "Z:${WINE32_SESSION//\//\\}" </dev/null \
    >"$WINE32_SESSION/launcher.log" 2>&1 &
  echo $! >"$WINE32_SESSION/launcher.pid"
  # A loader for scripts that take one: PROGRAM [ARGUMENTS...], run in the
  # session from the caller's working directory.
  WINE32_LOADER_IN_SESSION=$WINE32_SESSION/wine
  printf '#!/bin/bash\nexec python3 %q run %q "$@"\n' \
    "$WINE32_SESSION_TOOL" "$WINE32_SESSION" >"$WINE32_LOADER_IN_SESSION"
  chmod +x "$WINE32_LOADER_IN_SESSION"
}

# A Windows program in the session: its output and exit code, and 125 when
# it had to be ended after TIMEOUT seconds.
wine32_run() {
  local limit=$1
  shift
  python3 "$WINE32_SESSION_TOOL" run "$WINE32_SESSION" --timeout "$limit" "$@"
}

# Ends the session's launcher, once the programs handed to it have run.
wine32_session_stop() {
  timeout 120 python3 "$WINE32_SESSION_TOOL" stop "$WINE32_SESSION"
}

# Ends the prefix's wineserver and every wine process on it, the launchers
# of any sessions left running included, so that nothing outlives the
# stage, and leaves the kernel's interpreters as they were.
wine32_stop() {
  if [ -n "$WINE32_PREFIX" ]; then
    WINEPREFIX=$WINE32_PREFIX timeout 60 "$WINE32_SERVER" -k 2>/dev/null || true
  fi
  if [ -n "$WINE32_REGISTERED" ]; then
    echo -1 >"$WINE32_REGISTERED" 2>/dev/null || true
  fi
  return 0
}
