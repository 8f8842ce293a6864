# Windows on x86-64, cross-built with mingw-w64; the tests run it under wine.
set(VARDHASH_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
