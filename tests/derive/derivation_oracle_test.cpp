// The output key of the program's own engine against OpenSSL's scrypt,
// chained and XOR-ed as the derivation defines, for the command lines that
// implementations most often get wrong.
#include <optional>
#include <ostream>
#include <string>

#include "derivation_fixture.h"
#include "hex.h"
#include "openssl_chain.h"

namespace {

using Key = ChainedKey;

// Builds the expected key with OpenSSL's scrypt through OpenSslChainedKey, passing a null pointer
// and length 0 when there is no salt, then renders it as hex for comparison with the report.
std::string ChainedKeyHex(const std::string& password, const std::optional<Key>& salt,
                          int iterations) {
  const ChainedKey key = OpenSslChainedKey(reinterpret_cast<const uint8_t*>(password.data()),
                                           password.size(), salt ? salt->data() : nullptr,
                                           salt ? salt->size() : 0, static_cast<uint32_t>(iterations));
  return ToHex(key.data(), key.size());
}

// Reads exactly 32 digit pairs, so hex64 must hold at least 64 digits. std::stoi in base 16
// accepts both letter cases, so SaltHexUpper gives the same bytes as SaltHex.
Key SaltOf(const char* hex64) {
  Key salt{};
  for (size_t i = 0; i < 32; ++i) salt[i] = static_cast<uint8_t>(std::stoi(std::string(hex64 + 2 * i, 2), nullptr, 16));
  return salt;
}

constexpr char SaltHex[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr char SaltHexUpper[] = "00112233445566778899AABBCCDDEEFF0F1E2D3C4B5A69788796A5B4C3D2E1F0";
constexpr char ZeroSaltHex[] = "0000000000000000000000000000000000000000000000000000000000000000";

// arguments is what follows the program name on the command line. password, salt and iterations
// are the same inputs given to OpenSSL directly, so the two must be kept in step by hand.
struct OracleCase {
  const char* name;
  const char* arguments;
  std::string password;
  std::optional<Key> salt;
  int iterations;
};

// gtest finds PrintTo by argument-dependent lookup, so a failure shows the command line instead of
// the struct's raw bytes.
void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.arguments; }

class DerivationOracleTest : public DerivationTest,
                             public ::testing::WithParamInterface<OracleCase> {};

TEST_P(DerivationOracleTest, OutputKeyEqualsOpenSslChained) {
  const OracleCase& c = GetParam();
  const std::string raw = std::string("vardhash ") + c.arguments;
  // Report runs with its defaults: the engine scrypt_try_derive and a 1000 Hz counter reading 0.
  EXPECT_EQ(OutputKey(Report(raw.c_str())), ChainedKeyHex(c.password, c.salt, c.iterations)) << raw;
}

// The cases give the count before and after the password or salt, and quoting gives an empty
// password or one that holds a space.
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
      // Test names come from name, since gtest names must be identifiers and the arguments hold
      // spaces and quotes.
      return std::string(param_info.param.name);
    });

TEST_F(DerivationTest, AZeroSaltIsNotTheAbsentSalt) {
  const std::string zero = std::string("vardhash ") + ZeroSaltHex + " 1i";
  const std::string with_zero_salt = OutputKey(Report(zero.c_str()));
  // Resets the recording platform and the front-end state, so the second derivation starts from
  // the same state as the first.
  SetUp();
  const std::string without_salt = OutputKey(Report("vardhash 1i"));
  EXPECT_NE(with_zero_salt, without_salt);
}

}  // namespace
