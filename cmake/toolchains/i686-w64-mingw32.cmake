# Windows on 32-bit x86, the program's original target, cross-built with
# mingw-w64. The tests run the executable, and the engine's unit tests built
# as a Windows program, under the 32-bit wine on qemu-i386
# (scripts/stages/45-wine32.sh).
set(VARDHASH_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
