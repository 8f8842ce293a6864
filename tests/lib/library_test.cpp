// The C interface of vardhash.h as users link it (the static library, on
// the real counter): its keys against the known-answer file and OpenSSL's
// scrypt, its three forms against one another, its statuses, and the
// promises of its header (a key all zero on failure, nothing kept on the
// calling thread between calls).
#include "vardhash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "known_answers_file.h"
#include "openssl_chain.h"
#include "scrypt/region.h"

namespace {

using Key = std::array<uint8_t, VARDHASH_KEY_BYTES>;

std::string Hex(const Key& key) { return ToHex(key.data(), key.size()); }

// An input of the derivation: the password's bytes and the salt, if any.
struct Input {
  std::string password;
  std::vector<uint8_t> salt;  // empty: no salt
  const uint8_t* salt_bytes() const { return salt.empty() ? nullptr : salt.data(); }
};

Key Oracle(const Input& input, uint32_t runs) {
  return OpenSslChainedKey(reinterpret_cast<const uint8_t*>(input.password.data()),
                           input.password.size(), input.salt_bytes(), input.salt.size(), runs);
}

// The duration of a timed derivation that its callback stops: long enough
// for the runs before the stop, short enough that a stop ignored ends the
// test in seconds (with too many runs) rather than hanging it.
constexpr uint64_t kStoppedDurationMs = 30'000;

const std::vector<uint8_t> kSalt = [] {
  std::vector<uint8_t> salt(VARDHASH_SALT_BYTES);
  for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(0xF0 - 7 * i);
  return salt;
}();

// The inputs the forms are compared on: no salt and a salt, the empty
// password, one with zero bytes, and one longer than a SHA-256 block.
const Input kInputs[] = {
    {"hunter2", {}},
    {"hunter2", kSalt},
    {"", {}},
    {std::string("a\0b\0", 4), kSalt},
    {std::string(100, 'x') + "y", kSalt},
};

// Every known answer, through the one-call form.
class LibraryKnownAnswer : public testing::TestWithParam<known_answers::KnownAnswer> {};

TEST_P(LibraryKnownAnswer, VardhashDeriveGivesTheKey) {
  const known_answers::KnownAnswer& known = GetParam();
  Key key{};
  ASSERT_EQ(vardhash_derive(known.password.data(), known.password.size(),
                            known.salt ? known.salt->data() : nullptr, known.runs, key.data()),
            VARDHASH_OK);
  EXPECT_EQ(Hex(key), ToHex(known.key.data(), known.key.size()))
      << "line " << known.line << " of the known-answer file";
}

INSTANTIATE_TEST_SUITE_P(File, LibraryKnownAnswer,
                         testing::ValuesIn(known_answers::ProjectKnownAnswers().cases),
                         known_answers::CaseNamer());

// The key of n runs is the same whichever form made them: the one call,
// the steps (each on a thread of its own), and a timed derivation stopped
// by its callback after n runs.
TEST(LibraryForms, AllThreeGiveOpenSslsKey) {
  constexpr uint32_t kRuns = 2;
  for (const Input& input : kInputs) {
    SCOPED_TRACE(testing::Message() << input.password.size() << "-byte password, "
                                    << (input.salt.empty() ? "no salt" : "salt"));
    const Key expected = Oracle(input, kRuns);

    Key whole{};
    ASSERT_EQ(vardhash_derive(input.password.data(), input.password.size(), input.salt_bytes(),
                              kRuns, whole.data()),
              VARDHASH_OK);
    EXPECT_EQ(Hex(whole), Hex(expected));

    vardhash_derivation* derivation = nullptr;
    ASSERT_EQ(vardhash_begin(&derivation, input.password.data(), input.password.size(),
                             input.salt_bytes(), kRuns),
              VARDHASH_OK);
    std::vector<int> steps;
    for (uint32_t run = 0; run < kRuns; ++run)
      std::thread([&] { steps.push_back(vardhash_next_run(derivation)); }).join();
    EXPECT_EQ(steps, (std::vector<int>{1, 0}));
    Key stepped{};
    uint32_t runs = 0;
    ASSERT_EQ(vardhash_end(derivation, stepped.data(), &runs, nullptr), VARDHASH_OK);
    EXPECT_EQ(runs, kRuns);
    EXPECT_EQ(Hex(stepped), Hex(expected));

    struct StopAt {
      uint32_t runs;
      std::vector<uint32_t> seen;
    } stop{kRuns, {}};
    Key timed{};
    runs = 0;
    ASSERT_EQ(vardhash_derive_timed(
                  input.password.data(), input.password.size(), input.salt_bytes(), kStoppedDurationMs,
                  [](void* context, uint32_t runs_done, uint64_t) -> int {
                    auto* at = static_cast<StopAt*>(context);
                    at->seen.push_back(runs_done);
                    return runs_done >= at->runs ? 1 : 0;
                  },
                  &stop, timed.data(), &runs, nullptr),
              VARDHASH_OK);
    EXPECT_EQ(stop.seen, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(runs, kRuns);
    EXPECT_EQ(Hex(timed), Hex(expected));
  }
}

// A salt of 32 zero bytes is a salt; no salt is the empty one.
TEST(LibraryForms, NoSaltIsNotThirtyTwoZeroBytes) {
  const std::vector<uint8_t> zeros(VARDHASH_SALT_BYTES, 0);
  Key unsalted{}, zero_salted{};
  ASSERT_EQ(vardhash_derive("pw", 2, nullptr, 1, unsalted.data()), VARDHASH_OK);
  ASSERT_EQ(vardhash_derive("pw", 2, zeros.data(), 1, zero_salted.data()), VARDHASH_OK);
  EXPECT_EQ(Hex(unsalted), Hex(Oracle({"pw", {}}, 1)));
  EXPECT_EQ(Hex(zero_salted), Hex(Oracle({"pw", zeros}, 1)));
  EXPECT_NE(Hex(unsalted), Hex(zero_salted));
}

// The key may be written over the salt it was derived with.
TEST(LibraryForms, TheKeyMayBeTheSaltsBuffer) {
  Key buffer{};
  std::copy(kSalt.begin(), kSalt.end(), buffer.begin());
  ASSERT_EQ(vardhash_derive("pw", 2, buffer.data(), 2, buffer.data()), VARDHASH_OK);
  EXPECT_EQ(Hex(buffer), Hex(Oracle({"pw", kSalt}, 2)));
}

// A duration derivation makes at least one run, starts another only while
// the duration has not passed, and completes the one in progress: it
// takes at least the duration. Its key is that of the runs it reports.
TEST(LibraryTimed, RunsUntilTheDurationHasPassedAndCountsTheLastRun) {
  for (const uint64_t duration_ms : {uint64_t{1}, uint64_t{150}}) {
    Key key{};
    uint32_t runs = 0;
    uint64_t elapsed_ms = 0;
    std::vector<uint64_t> progress_ms;
    ASSERT_EQ(vardhash_derive_timed(
                  "pw", 2, nullptr, duration_ms,
                  [](void* context, uint32_t, uint64_t elapsed) -> int {
                    static_cast<std::vector<uint64_t>*>(context)->push_back(elapsed);
                    return 0;
                  },
                  &progress_ms, key.data(), &runs, &elapsed_ms),
              VARDHASH_OK);
    EXPECT_GE(runs, 1u);
    EXPECT_EQ(progress_ms.size(), runs);
    EXPECT_GE(elapsed_ms, duration_ms > 1 ? duration_ms : 0);
    EXPECT_GE(elapsed_ms, progress_ms.back());
    EXPECT_EQ(Hex(key), Hex(Oracle({"pw", {}}, runs))) << runs << " runs";
  }
}

// A status for every mistake, and the key left all zero.
TEST(LibraryStatuses, EachMistakeHasItsOwnStatusAndLeavesTheKeyZero) {
  struct Case {
    const char* name;
    const void* password;
    size_t password_len;
    uint32_t iterations;
    int status;
  };
  const Case cases[] = {
      {"null password with a length", nullptr, 3, 1, VARDHASH_ERROR_NULL_POINTER},
      {"no iterations", "pw", 2, 0, VARDHASH_ERROR_ZERO_ITERATIONS},
#if SIZE_MAX > UINT32_MAX
      {"a password past 32 bits", "pw", size_t{1} << 32, 1, VARDHASH_ERROR_PASSWORD_TOO_LONG},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Key key;
    key.fill(0xA5);
    EXPECT_EQ(vardhash_derive(c.password, c.password_len, nullptr, c.iterations, key.data()),
              c.status);
    EXPECT_EQ(Hex(key), Hex(Key{}));
    key.fill(0xA5);
    uint32_t runs = 7;
    EXPECT_EQ(vardhash_derive_timed(c.password, c.password_len, nullptr,
                                    c.iterations == 0 ? 0 : 1000, nullptr, nullptr, key.data(),
                                    &runs, nullptr),
              c.iterations == 0 ? VARDHASH_ERROR_ZERO_DURATION : c.status);
    EXPECT_EQ(Hex(key), Hex(Key{}));
    EXPECT_EQ(runs, 0u);
    vardhash_derivation* derivation = reinterpret_cast<vardhash_derivation*>(&key);
    EXPECT_EQ(vardhash_begin(&derivation, c.password, c.password_len, nullptr, c.iterations),
              c.status);
    EXPECT_EQ(derivation, nullptr);
  }
  EXPECT_EQ(vardhash_derive("pw", 2, nullptr, 1, nullptr), VARDHASH_ERROR_NULL_POINTER);
  EXPECT_EQ(vardhash_begin(nullptr, "pw", 2, nullptr, 1), VARDHASH_ERROR_NULL_POINTER);
  EXPECT_EQ(vardhash_begin_timed(nullptr, "pw", 2, nullptr, 1), VARDHASH_ERROR_NULL_POINTER);
  EXPECT_EQ(vardhash_next_run(nullptr), VARDHASH_ERROR_NULL_POINTER);
  Key key;
  key.fill(0xA5);
  EXPECT_EQ(vardhash_end(nullptr, key.data(), nullptr, nullptr), VARDHASH_ERROR_NULL_POINTER);
  EXPECT_EQ(Hex(key), Hex(Key{}));
  EXPECT_EQ(vardhash_runs(nullptr), 0u);
  EXPECT_EQ(vardhash_elapsed_ms(nullptr), 0u);
  // The empty password may be given as null.
  EXPECT_EQ(vardhash_derive(nullptr, 0, nullptr, 1, key.data()), VARDHASH_OK);
  EXPECT_EQ(Hex(key), Hex(Oracle({"", {}}, 1)));
}

// Each status's own message, word for word: the header documents them,
// and a caller may show them.
TEST(LibraryStatuses, EveryStatusHasItsOwnMessage) {
  const std::pair<int, std::string> messages[] = {
      {VARDHASH_OK, "success"},
      {VARDHASH_ERROR_NULL_POINTER, "a pointer that may not be null is null"},
      {VARDHASH_ERROR_ZERO_ITERATIONS, "the iteration count is 0: it must be at least 1"},
      {VARDHASH_ERROR_ZERO_DURATION, "the duration is 0: it must be at least 1 millisecond"},
      {VARDHASH_ERROR_PASSWORD_TOO_LONG, "the password is longer than 4,294,967,295 bytes"},
      {VARDHASH_ERROR_OUT_OF_MEMORY, "out of memory"},
      {VARDHASH_ERROR_SELF_TEST, "the self-test of the scrypt engine failed: nothing is derived"},
  };
  for (const auto& [status, message] : messages) EXPECT_EQ(vardhash_strerror(status), message);
  for (const int other : {1, -7, 42, -1000}) EXPECT_STREQ(vardhash_strerror(other), "unknown status");
}

// No run starts once the duration has passed, however long the progress
// callback takes: one that outlasts the duration after run k ends the
// derivation at k runs, its key that of k runs.
constexpr uint64_t kSlowDurationMs = 1000;

// Sleeps until the duration has surely passed, elapsed_ms after the start.
void SleepPastTheDuration(uint64_t elapsed_ms) {
  const uint64_t left = kSlowDurationMs - std::min(kSlowDurationMs, elapsed_ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(left + 50));
}

TEST(LibraryTimed, NoRunStartsAfterASlowCallback) {
  for (const uint32_t slow_after : {1u, 2u}) {
    SCOPED_TRACE(slow_after);
    struct Calls {
      uint32_t slow_after;
      uint32_t made;
    } calls{slow_after, 0};
    Key key{};
    uint32_t runs = 0;
    ASSERT_EQ(vardhash_derive_timed(
                  "pw", 2, nullptr, kSlowDurationMs,
                  [](void* context, uint32_t runs_done, uint64_t elapsed_ms) -> int {
                    auto* seen = static_cast<Calls*>(context);
                    ++seen->made;
                    if (runs_done == seen->slow_after) SleepPastTheDuration(elapsed_ms);
                    return 0;
                  },
                  &calls, key.data(), &runs, nullptr),
              VARDHASH_OK);
    EXPECT_EQ(runs, slow_after);
    EXPECT_EQ(calls.made, slow_after);
    EXPECT_EQ(Hex(key), Hex(Oracle({"pw", {}}, runs)));
  }
}

// The same for a caller that takes its time between two steps: the next
// step makes no run once the duration has passed, and says so (0). The
// first run is made however late the first step comes (0: before it).
TEST(LibraryTimed, NoStepRunsAfterASlowCaller) {
  for (const uint32_t slow_after : {0u, 1u, 2u}) {
    SCOPED_TRACE(slow_after);
    vardhash_derivation* derivation = nullptr;
    ASSERT_EQ(vardhash_begin_timed(&derivation, "pw", 2, nullptr, kSlowDurationMs), VARDHASH_OK);
    if (slow_after == 0) SleepPastTheDuration(0);
    std::vector<int> steps;
    for (;;) {
      steps.push_back(vardhash_next_run(derivation));
      if (steps.back() != 1) break;
      if (vardhash_runs(derivation) == slow_after)
        SleepPastTheDuration(vardhash_elapsed_ms(derivation));
    }
    const uint32_t expected = std::max(slow_after, 1u);
    Key key{};
    uint32_t runs = 0;
    ASSERT_EQ(vardhash_end(derivation, key.data(), &runs, nullptr), VARDHASH_OK);
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(steps.back(), 0);
    EXPECT_EQ(Hex(key), Hex(Oracle({"pw", {}}, runs)));
  }
}

// The stepwise form: a finished derivation makes no further run, one ended
// early gives the key of the runs made, and none holds anything on a thread.
TEST(LibraryStepwise, StopsWhereItIsToldAndKeepsNothingOnTheThread) {
  vardhash_derivation* derivation = nullptr;
  ASSERT_EQ(vardhash_begin(&derivation, "pw", 2, kSalt.data(), 1), VARDHASH_OK);
  EXPECT_EQ(vardhash_runs(derivation), 0u);
  EXPECT_EQ(vardhash_elapsed_ms(derivation), 0u);
  EXPECT_EQ(vardhash_next_run(derivation), 0);
  EXPECT_EQ(region_kept_bytes(), 0u);
  EXPECT_EQ(vardhash_next_run(derivation), 0);
  EXPECT_EQ(vardhash_runs(derivation), 1u);
  Key key{};
  ASSERT_EQ(vardhash_end(derivation, key.data(), nullptr, nullptr), VARDHASH_OK);
  EXPECT_EQ(Hex(key), Hex(Oracle({"pw", kSalt}, 1)));

  // Ended after two of five runs, or before any.
  ASSERT_EQ(vardhash_begin(&derivation, "pw", 2, kSalt.data(), 5), VARDHASH_OK);
  EXPECT_EQ(vardhash_next_run(derivation), 1);
  EXPECT_EQ(vardhash_next_run(derivation), 1);
  uint32_t runs = 0;
  ASSERT_EQ(vardhash_end(derivation, key.data(), &runs, nullptr), VARDHASH_OK);
  EXPECT_EQ(runs, 2u);
  EXPECT_EQ(Hex(key), Hex(Oracle({"pw", kSalt}, 2)));
  ASSERT_EQ(vardhash_begin_timed(&derivation, "pw", 2, nullptr, 1000), VARDHASH_OK);
  key.fill(0xA5);
  ASSERT_EQ(vardhash_end(derivation, key.data(), &runs, nullptr), VARDHASH_OK);
  EXPECT_EQ(runs, 0u);
  EXPECT_EQ(Hex(key), Hex(Key{}));
  EXPECT_EQ(region_kept_bytes(), 0u);
}

TEST(LibraryInfo, TheVersionIsTheProgramsAndTheSelfTestPasses) {
  EXPECT_STREQ(vardhash_version(), VARDHASH_VERSION_STRING);
  EXPECT_EQ(std::string(VARDHASH_VERSION_STRING), VARDHASH_EXPECTED_VERSION);
  EXPECT_EQ(std::to_string(VARDHASH_VERSION_MAJOR) + "." + std::to_string(VARDHASH_VERSION_MINOR) +
                "." + std::to_string(VARDHASH_VERSION_PATCH) + "." +
                std::to_string(VARDHASH_VERSION_BUILD),
            VARDHASH_VERSION_STRING);
  EXPECT_EQ(vardhash_self_test(), VARDHASH_OK);
  EXPECT_EQ(vardhash_self_test(), VARDHASH_OK);
  EXPECT_EQ(region_kept_bytes(), 0u);
}

}  // namespace
