# Linux on big-endian s390x with Debian's s390x-linux-gnu cross compiler;
# the tests and the program run under qemu-s390x. It proves that the
# engine's bytes do not depend on the host's byte order.
set(VARDHASH_TARGET_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VARDHASH_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)
