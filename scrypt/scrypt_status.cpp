// The engine's messages, one for each way a derivation can fail.
#include "scrypt/scrypt.h"

const char* scrypt_status_message(ScryptStatus status) {
  switch (status) {
    case ScryptStatus::Ok:
      break;
    case ScryptStatus::InvalidCost:
      return "scrypt: N and r must be at least 1";
    case ScryptStatus::TooLarge:
      return "scrypt: not enough address space on this CPU to allocate required memory";
    case ScryptStatus::OutOfMemory:
      return "scrypt: out of memory";
  }
  return nullptr;
}
