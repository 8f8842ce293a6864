// The usage text embedded at build time from resources/usage.txt: 35 lines,
// each ending in CR LF, with no terminating NUL.
#ifndef VARDHASH_RESOURCES_USAGE_TEXT_H
#define VARDHASH_RESOURCES_USAGE_TEXT_H

#include <cstdint>

namespace resources {
extern const uint8_t UsageText[];
extern const uint32_t UsageTextLength;
}  // namespace resources

#endif  // VARDHASH_RESOURCES_USAGE_TEXT_H
