// RunSettings: what the command line gave. Filled only by ClassifyToken,
// read by the derivation; process-wide and all zero until parsing.
#ifndef VARDHASH_FRONTEND_RUN_SETTINGS_H
#define VARDHASH_FRONTEND_RUN_SETTINGS_H

#include <cstdint>

// One bit for each kind of parameter given. A Flags byte of 0 after parsing
// means the command line held no parameter (usage text, ENTER prompt).
enum SettingsFlags : uint8_t {
  HavePassword = 0x01,
  HaveSalt = 0x02,
  HaveIterations = 0x04,
  HaveDuration = 0x08,
};

inline constexpr uint32_t PasswordCapacity = 512;
inline constexpr uint32_t SaltLength = 32;

struct RunSettings {
  uint8_t Flags;                    // SettingsFlags bits
  char Password[PasswordCapacity];  // NUL-terminated; empty when none given
  uint8_t Salt[SaltLength];         // meaningful only with HaveSalt
  uint32_t IterationCount;          // meaningful only with HaveIterations
  uint32_t DurationSeconds;         // meaningful only with HaveDuration
};

// The one instance of the process.
extern RunSettings Settings;

#endif  // VARDHASH_FRONTEND_RUN_SETTINGS_H
