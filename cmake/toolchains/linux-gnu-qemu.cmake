# What every Linux cross build run under qemu shares; included by the
# toolchain files of the targets, which set first:
#   VARDHASH_TARGET_TRIPLE   Debian's name of the target (s390x-linux-gnu)
#   CMAKE_SYSTEM_PROCESSOR   the target's processor (s390x)
#   VARDHASH_QEMU            qemu's user-mode emulator of it (qemu-s390x)
# The cross compiler is Debian's g++-<triple>. Programs are linked
# statically, so qemu needs no library root.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${VARDHASH_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VARDHASH_TARGET_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${VARDHASH_QEMU})

# Libraries, headers and packages from the target's root only, so that no
# host library (OpenSSL, GoogleTest) is taken for the target's; programs
# (Python for the program tests) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VARDHASH_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
