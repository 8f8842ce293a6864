# Linux on 32-bit x86 with Debian's i686-linux-gnu cross compiler; the tests
# and the program run under qemu-i386 (QEMU_CPU picks the processor model).
#
# Everything is built for a plain i686 with the x87 unit for floating point,
# so that the build runs on processors without SSE2; the one SSE2 source
# adds -msse2 for itself.
set(VARDHASH_TARGET_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VARDHASH_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)

set(CMAKE_C_FLAGS_INIT "-march=i686 -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mfpmath=387")
