# Shared part of the mingw-w64 toolchains: the including file sets
# VARDHASH_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first.
#
# The executables link the compiler's runtime (libgcc, libstdc++, and
# winpthread where the compiler uses it) statically, so they need no DLL
# beyond those Windows itself ships.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VARDHASH_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VARDHASH_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${VARDHASH_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VARDHASH_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The runtime's own objects carry debug sections; a release executable
# ships without them.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
