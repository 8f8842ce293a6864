// The library's ROMix routine: chosen once a process at first use, the
// same for every call on every thread and in every form, one that this
// processor runs; while the engine's own entry point (the program's) keeps
// its fixed rule. In a process of its own, so that the first use is this
// test's.
#include "vardhash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/romix_choice.h"
#include "scrypt/cpu_features.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/scrypt.h"
#include "scrypt/select_romix.h"

namespace {

using Key = std::array<uint8_t, VARDHASH_KEY_BYTES>;

// One call of each form, one run each: the routine each call ran.
std::vector<RomixRoutine> RoutinesOfEachForm() {
  std::vector<RomixRoutine> ran;
  Key key{};
  EXPECT_EQ(vardhash_derive("pw", 2, nullptr, 1, key.data()), VARDHASH_OK);
  ran.push_back(romix_last_selected());
  EXPECT_EQ(vardhash_derive_timed("pw", 2, nullptr, 1, nullptr, nullptr, key.data(), nullptr,
                                  nullptr),
            VARDHASH_OK);
  ran.push_back(romix_last_selected());
  vardhash_derivation* derivation = nullptr;
  EXPECT_EQ(vardhash_begin(&derivation, "pw", 2, nullptr, 1), VARDHASH_OK);
  EXPECT_EQ(vardhash_next_run(derivation), 0);
  ran.push_back(romix_last_selected());
  EXPECT_EQ(vardhash_end(derivation, key.data(), nullptr, nullptr), VARDHASH_OK);
  return ran;
}

TEST(LibraryRomix, EveryCallOfTheProcessRunsTheOneChosenRoutine) {
  ASSERT_EQ(vardhash_self_test(), VARDHASH_OK);
  // The self-test ran what the library chose.
  const RomixRoutine chosen = library_romix();
  EXPECT_EQ(romix_last_selected(), chosen);
  const RomixRoutines here = romix_routines_here();
  EXPECT_NE(std::find(here.begin(), here.end(), chosen), here.end())
      << romix_name(chosen) << " is no routine of this processor";

  std::mutex guard;
  std::vector<RomixRoutine> ran = RoutinesOfEachForm();
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      const std::vector<RomixRoutine> own = RoutinesOfEachForm();
      const std::lock_guard<std::mutex> lock(guard);
      ran.insert(ran.end(), own.begin(), own.end());
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const RomixRoutine routine : ran) EXPECT_EQ(romix_name(routine), romix_name(chosen));
  for (const RomixRoutine routine : ran) EXPECT_EQ(routine, chosen);
}

TEST(LibraryRomix, TheEngineItselfKeepsTheProgramsRule) {
  ASSERT_EQ(vardhash_self_test(), VARDHASH_OK);
  uint8_t out[32];
  ASSERT_EQ(scrypt_try_derive(nullptr, 0, nullptr, 0, 16, 1, 1, out, sizeof out),
            ScryptStatus::Ok);
  EXPECT_EQ(romix_last_selected(), romix_for(detect_cpu_features()));
}

}  // namespace
