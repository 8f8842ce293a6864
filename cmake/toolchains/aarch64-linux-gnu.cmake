# Linux on 64-bit ARM (aarch64) with Debian's aarch64-linux-gnu cross
# compiler; the tests and the program run under qemu-aarch64. The processor
# has no SSE2, so the engine runs its portable path.
set(VARDHASH_TARGET_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VARDHASH_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)
