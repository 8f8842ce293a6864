// Writing a whole buffer to a POSIX descriptor: the one loop behind every
// write of the POSIX platform layer. The write call is a parameter so that
// a test can hand it a descriptor that misbehaves.
#ifndef VARDHASH_PLATFORM_POSIX_WRITE_H
#define VARDHASH_PLATFORM_POSIX_WRITE_H

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace platform {

using WriteCall = ssize_t (*)(int fd, const void* bytes, size_t len);

// Writes all len bytes to fd, retrying short writes and interruptions.
// Gives up silently when the descriptor fails, or when it accepts nothing:
// a write of 0 bytes would only be repeated for ever.
void WriteAll(int fd, const char* bytes, size_t len, WriteCall write_call = ::write);

}  // namespace platform

#endif  // VARDHASH_PLATFORM_POSIX_WRITE_H
