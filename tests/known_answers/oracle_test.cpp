// Every line of the known-answer file, recomputed with OpenSSL's scrypt
// chained as the iterated key is defined: a wrong line cannot stand, and
// the file cannot drift from the definition, whoever regenerates it.
#include <gtest/gtest.h>

#include "known_answers_file.h"
#include "openssl_chain.h"

namespace known_answers {
namespace {

Key IteratedKey(const KnownAnswer& known) {
  return OpenSslChainedKey(known.password.data(), known.password.size(),
                           known.salt ? known.salt->data() : nullptr,
                           known.salt ? known.salt->size() : 0, known.runs);
}

class KnownAnswerOracle : public testing::TestWithParam<KnownAnswer> {};

TEST_P(KnownAnswerOracle, OpenSslAgrees) {
  const KnownAnswer& known = GetParam();
  const Key expected = IteratedKey(known);
  EXPECT_EQ(ToHex(known.key.data(), known.key.size()), ToHex(expected.data(), expected.size()))
      << "line " << known.line << " of the known-answer file";
}

INSTANTIATE_TEST_SUITE_P(File, KnownAnswerOracle,
                         testing::ValuesIn(ProjectKnownAnswers().cases), CaseNamer());
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KnownAnswerOracle);

}  // namespace
}  // namespace known_answers
