// The output key of the program's own engine against OpenSSL's scrypt,
// chained and XOR-ed as the derivation defines, for the command lines that
// implementations most often get wrong.
#include <openssl/evp.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "derivation_fixture.h"

namespace {

using Key = std::array<uint8_t, 32>;

Key OpenSslScrypt(const std::string& password, const uint8_t* salt, size_t salt_len) {
  Key out{};
  const int ok = EVP_PBE_scrypt(password.data(), password.size(), salt, salt_len, 512, 256, 1,
                                64u << 20, out.data(), out.size());
  EXPECT_EQ(ok, 1);
  return out;
}

// D1 = scrypt(P, S), D(k+1) = scrypt(P, Dk); the key is their XOR. No salt
// means the empty string, not 32 zero bytes.
std::string ChainedKey(const std::string& password, const std::optional<Key>& salt,
                       int iterations) {
  Key accumulator{};
  Key previous = salt.value_or(Key{});
  size_t salt_len = salt ? 32 : 0;
  for (int i = 0; i < iterations; ++i) {
    previous = OpenSslScrypt(password, previous.data(), salt_len);
    salt_len = 32;
    for (size_t b = 0; b < 32; ++b) accumulator[b] ^= previous[b];
  }
  static const char Digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : accumulator) {
    hex += Digits[b >> 4];
    hex += Digits[b & 15];
  }
  return hex;
}

Key SaltOf(const char* hex64) {
  Key salt{};
  for (size_t i = 0; i < 32; ++i) salt[i] = static_cast<uint8_t>(std::stoi(std::string(hex64 + 2 * i, 2), nullptr, 16));
  return salt;
}

constexpr char SaltHex[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr char SaltHexUpper[] = "00112233445566778899AABBCCDDEEFF0F1E2D3C4B5A69788796A5B4C3D2E1F0";
constexpr char ZeroSaltHex[] = "0000000000000000000000000000000000000000000000000000000000000000";

struct OracleCase {
  const char* name;
  const char* arguments;
  std::string password;
  std::optional<Key> salt;
  int iterations;
};

void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.arguments; }

class DerivationOracleTest : public DerivationTest,
                             public ::testing::WithParamInterface<OracleCase> {};

TEST_P(DerivationOracleTest, OutputKeyEqualsOpenSslChained) {
  const OracleCase& c = GetParam();
  const std::string raw = std::string("vardhash ") + c.arguments;
  EXPECT_EQ(OutputKey(Report(raw.c_str())), ChainedKey(c.password, c.salt, c.iterations)) << raw;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, DerivationOracleTest,
    ::testing::Values(
        OracleCase{"NoPasswordNoSaltOnce", "1i", "", std::nullopt, 1},
        OracleCase{"NoPasswordNoSaltTwice", "2i", "", std::nullopt, 2},
        OracleCase{"NoPasswordNoSaltThrice", "3i", "", std::nullopt, 3},
        OracleCase{"PasswordOnce", "password 1i", "password", std::nullopt, 1},
        OracleCase{"PasswordThrice", "password 3i", "password", std::nullopt, 3},
        OracleCase{"PasswordAndSaltTwice", "2i password 00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0",
                   "password", SaltOf(SaltHex), 2},
        OracleCase{"UppercaseSalt", "00112233445566778899AABBCCDDEEFF0F1E2D3C4B5A69788796A5B4C3D2E1F0 1i", "",
                   SaltOf(SaltHexUpper), 1},
        OracleCase{"ZeroSalt", "0000000000000000000000000000000000000000000000000000000000000000 1i", "",
                   SaltOf(ZeroSaltHex), 1},
        OracleCase{"EmptyQuotedPassword", "\"\" 1i", "", std::nullopt, 1},
        OracleCase{"QuotedPasswordWithSpace", "'a b' 1i", "a b", std::nullopt, 1}),
    [](const ::testing::TestParamInfo<OracleCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(DerivationTest, AZeroSaltIsNotTheAbsentSalt) {
  const std::string zero = std::string("vardhash ") + ZeroSaltHex + " 1i";
  const std::string with_zero_salt = OutputKey(Report(zero.c_str()));
  SetUp();
  const std::string without_salt = OutputKey(Report("vardhash 1i"));
  EXPECT_NE(with_zero_salt, without_salt);
}

}  // namespace
