#include "scrypt/secure_zero.h"

// Each store goes through a volatile pointer, which the compiler must carry
// out one by one; the empty asm statement that follows claims to read the
// buffer through its address, so even a compiler that looked past the
// volatile could not treat the zeros as never observed.
void secure_zero(void* buf, uint32_t len) {
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(buf);
  for (uint32_t i = 0; i < len; ++i) bytes[i] = 0;
#if defined(__GNUC__) || defined(__clang__)
  __asm__ __volatile__("" : : "r"(buf) : "memory");
#endif
}
