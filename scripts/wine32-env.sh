# Sourced, not run: the environment in which the 32-bit Windows programs run
# under wine on an emulated 32-bit x86 processor.
#
#   source scripts/wine32-env.sh
#   wine32_setup BUILD_DIR      # once; BUILD_DIR/wineprefix is the prefix
#   QEMU_CPU=pentium3 wine32_run TIMEOUT PROGRAM.exe [ARGUMENTS...]
#   wine32_stop                 # the prefix's wineserver, before leaving
#
# The 32-bit wine loader is a 32-bit Linux program, and so are the further
# wine processes it starts. The kernel here may not run those itself, and
# even where it can, the tests want a chosen processor model: so qemu-i386
# is registered with the kernel as the interpreter of every 32-bit x86 ELF
# executable, and QEMU_CPU, read by each emulated process, picks the model.
# Every step is idempotent and safe to repeat on a machine already set up.

WINE32_LOADER=/usr/lib/wine/wine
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
# (about 3.5 minutes, and far more on a busy machine; later runs find it
# ready). It is wine's default prefix, for 64-bit and 32-bit programs alike:
# made by the native 64-bit wine, with only its 32-bit part emulated. (A
# 32-bit-only prefix, WINEARCH=win32, made entirely under emulation, came
# out without its system DLLs here.)
#   QEMU_RESERVED_VA  the guest address space qemu reserves up front; without
#                     it wine cannot map its shared user data (c0000018).
#   WINESERVER        the native 64-bit server, which serves 32-bit clients
#                     too and so runs at full speed, outside the emulation.
#   WINEDEBUG, WINEDLLOVERRIDES  no debug channels on stderr, and no dialog
#                     offering to install .NET or a browser engine.
wine32_setup() {
  local build=$1
  local tool
  for tool in "$WINE32_LOADER" "$WINE32_SERVER" "$WINE32_QEMU"; do
    if [ ! -x "$tool" ]; then
      echo "wine32: $tool is missing (scripts/install-deps installs it)" >&2
      return 1
    fi
  done
  wine32_register_qemu || return 1
  mkdir -p "$build/wineprefix"
  WINE32_PREFIX=$(cd "$build/wineprefix" && pwd)
  export WINEPREFIX=$WINE32_PREFIX
  export WINESERVER=$WINE32_SERVER
  export QEMU_RESERVED_VA=0xf7000000
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export HOME=${HOME:-$build}
  unset DISPLAY
  # A prefix is ready once wineboot has finished in it; one left half made
  # by an interrupted run is made again.
  local ready=$WINEPREFIX/.vardhash-ready
  [ -e "$ready" ] && return 0
  echo "wine32: creating the prefix $WINEPREFIX"
  timeout 1200 "$WINE32_LOADER" wineboot.exe --init </dev/null >/dev/null 2>&1 || {
    echo "wine32: wineboot failed or timed out in $WINEPREFIX" >&2
    return 1
  }
  touch "$ready"
}

# A Windows program under the 32-bit loader, killed after TIMEOUT seconds.
wine32_run() {
  local limit=$1
  shift
  timeout "$limit" "$WINE32_LOADER" "$@" </dev/null
}

# Ends the prefix's wineserver and every wine process on it, so that nothing
# outlives the stage, and leaves the kernel's interpreters as they were.
wine32_stop() {
  if [ -n "$WINE32_PREFIX" ]; then
    WINEPREFIX=$WINE32_PREFIX timeout 60 "$WINE32_SERVER" -k 2>/dev/null || true
  fi
  if [ -n "$WINE32_REGISTERED" ]; then
    echo -1 >"$WINE32_REGISTERED" 2>/dev/null || true
  fi
  return 0
}
