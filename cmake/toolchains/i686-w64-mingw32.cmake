# Windows on 32-bit x86, the program's original target, cross-built with
# mingw-w64. The executable runs on Windows itself; it is not run here.
set(VARDHASH_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
