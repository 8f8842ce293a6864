# Linux on 32-bit x86 with Debian's i686-linux-gnu cross compiler; the tests
# and the program run under qemu-i386 (QEMU_CPU picks the processor model).
#
# Everything is built for a plain i686 with the x87 unit for floating point,
# so that the build runs on processors without SSE2; the one SSE2 source
# adds -msse2 for itself. Linked statically, so qemu needs no library root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_C_FLAGS_INIT "-march=i686 -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mfpmath=387")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)

# Libraries, headers and packages from the target's root only, so that no
# host library (OpenSSL, GoogleTest) is taken for the target's; programs
# (Python for the program tests) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
