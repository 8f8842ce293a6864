// SHA-256 digests that every test of the hash checks against: FIPS 180-4's
// example messages and 'a' repeated across the padding boundaries.
#ifndef VARDHASH_TESTS_SCRYPT_SHA256_DIGEST_CASES_H
#define VARDHASH_TESTS_SCRYPT_SHA256_DIGEST_CASES_H

#include <string>

struct DigestCase {
  const char* name;
  std::string message;
  const char* digest;
};

// FIPS 180-4 examples (NIST's SHA-256 example documents), plus 'a' repeated
// across the padding boundaries, whose digests were taken from OpenSSL.
inline const DigestCase kDigestCases[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448_bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"896_bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"million_a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"a55_one_padding_block", std::string(55, 'a'),
     "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"a56_two_padding_blocks", std::string(56, 'a'),
     "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {"a63", std::string(63, 'a'),
     "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
    {"a64_whole_block", std::string(64, 'a'),
     "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
};


#endif  // VARDHASH_TESTS_SCRYPT_SHA256_DIGEST_CASES_H
