// The iterated key computed with OpenSSL's scrypt, nobody's code here: the
// oracle the derivation and the known-answer file are checked against.
#ifndef VARDHASH_TESTS_SUPPORT_OPENSSL_CHAIN_H
#define VARDHASH_TESTS_SUPPORT_OPENSSL_CHAIN_H

#include <array>
#include <cstddef>
#include <cstdint>

using ChainedKey = std::array<uint8_t, 32>;

// D1 = scrypt(P, S), D(k+1) = scrypt(P, Dk), with N = 512, r = 256, p = 1
// and 32-byte outputs; the key is D1 xor ... xor D(runs). A salt of length
// 0 (salt may then be null) is the empty string, not 32 zero bytes. runs
// is at least 1. A failing OpenSSL call is a test failure.
ChainedKey OpenSslChainedKey(const uint8_t* password, size_t password_len, const uint8_t* salt,
                             size_t salt_len, uint32_t runs);

#endif  // VARDHASH_TESTS_SUPPORT_OPENSSL_CHAIN_H
