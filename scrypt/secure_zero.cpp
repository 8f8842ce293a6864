#include "scrypt/secure_zero.h"

#include <cstring>

void secure_zero(void* buf, uint32_t len) {
  if (len == 0) return;  // buf may then be null, which memset must not see
#if defined(__GNUC__) || defined(__clang__)
  // memset clears at the processor's full store width (the engine wipes
  // 64 KiB and more per derivation). On its own it would be a dead store
  // before a free or a return; the empty asm statement that follows claims
  // to read the memory behind buf, so the compiler has to carry the zeros
  // out before it, whatever it knows about the buffer's later life.
  std::memset(buf, 0, len);
  __asm__ __volatile__("" : : "r"(buf) : "memory");
#else
  // Without that barrier, each store goes through a volatile pointer, which
  // the compiler must carry out one by one.
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(buf);
  for (uint32_t i = 0; i < len; ++i) bytes[i] = 0;
#endif
}
