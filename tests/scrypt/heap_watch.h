// The heap as the engine uses it, watched. A test program linked with
// -Wl,--wrap=malloc,--wrap=free (GNU ld) has the engine's malloc and free
// go through heap_watch.cpp, which sees every block as it is requested and
// as it goes back, and can refuse any one request, with no hook in the
// engine.
#ifndef VARDHASH_TESTS_SCRYPT_HEAP_WATCH_H
#define VARDHASH_TESTS_SCRYPT_HEAP_WATCH_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A block granted while watching, as it was when it went back to the heap
// while watching: where it was, its usable size (the request less the
// engine's 63 bytes of alignment slack) and how many of its usable bytes,
// from the first 64-byte boundary on, were not zero.
struct FreedRegion {
  const void* block;
  size_t usable;
  size_t nonzero_bytes;
};

// Starts a watch with an empty record; refused_request (from 1) names the
// request that gets null, 0 none. Everything the test program itself takes
// from the heap while watching is recorded too (GoogleTest's own blocks
// among them), so a test watches only the engine's calls: it stops the
// watch around its checks and resumes it, record kept, for more calls.
void StartHeapWatch(size_t refused_request = 0);
void StopHeapWatch();
void ResumeHeapWatch();

// What the current or last watch saw: the size of every request, granted
// or not; how many were granted; the granted blocks that went back, in the
// order they went back.
std::vector<size_t> WatchedRequests();
size_t WatchedAllocationCount();
std::vector<FreedRegion> WatchedFrees();

#endif  // VARDHASH_TESTS_SCRYPT_HEAP_WATCH_H
