/*
 * Stands between the engine and the heap: through the linker's wrapping, every malloc and free
 * comes here first. While Watching is set, each request size, each granted block and each block
 * handed back goes into fixed tables that the read functions copy out. A watch clears its counts
 * before it sets Watching; stop and resume only flip the flag, so records build up across a
 * resumed watch.
 */
#include "tests/scrypt/heap_watch.h"

#include <algorithm>
#include <atomic>

extern "C" void* __real_malloc(size_t size);
extern "C" void __real_free(void* block);

namespace {

// The watch allocates nothing itself: fixed tables, filled only while
// watching. One thread at a time may allocate while watching; a test that
// starts another orders their calls (start and join).
constexpr size_t MaxWatched = 16;
struct Allocation {
  void* block;
  size_t size;
};
std::atomic<bool> Watching{false};
size_t RequestCount = 0;
size_t RefusedRequest = 0;
size_t Requests[MaxWatched];
Allocation Allocations[MaxWatched];
size_t AllocationCount = 0;
FreedRegion Freed[MaxWatched];
size_t FreedCount = 0;

size_t NonzeroBytes(const uint8_t* bytes, size_t len) {
  return static_cast<size_t>(std::count_if(bytes, bytes + len, [](uint8_t b) { return b != 0; }));
}

void Inspect(const Allocation& allocation) {
  auto* base = static_cast<uint8_t*>(allocation.block);
  const size_t misalignment = reinterpret_cast<uintptr_t>(base) % 64;
  const size_t offset = misalignment == 0 ? 0 : 64 - misalignment;
  // The engine asks for 63 bytes of slack beyond what it uses. A 1063-byte block at an address 16
  // past a boundary gives offset 48 and 1000 usable bytes, read from base+48 to base+1048, which
  // is inside the block.
  const size_t usable = allocation.size > 63 ? allocation.size - 63 : 0;
  if (FreedCount < MaxWatched)
    Freed[FreedCount++] = {allocation.block, usable, NonzeroBytes(base + offset, usable)};
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size) {
  if (Watching) {
    if (RequestCount < MaxWatched) Requests[RequestCount] = size;
    // The count goes on past the table, so a refusal can fall beyond the sixteenth request. A
    // refused_request of 0 never matches, because the count is at least 1 here.
    if (++RequestCount == RefusedRequest) return nullptr;
  }
  void* block = __real_malloc(size);
  if (Watching && block != nullptr && AllocationCount < MaxWatched)
    Allocations[AllocationCount++] = {block, size};
  return block;
}

extern "C" void __wrap_free(void* block) {
  if (Watching && block != nullptr) {
    // A block goes back once; the heap may hand its address out again.
    for (size_t i = 0; i < AllocationCount; ++i) {
      if (Allocations[i].block == block) {
        // Inspects before the real free, while the bytes are still the engine's and the heap has
        // not yet reused them.
        Inspect(Allocations[i]);
        Allocations[i].block = nullptr;
        break;
      }
    }
  }
  __real_free(block);
}

void StartHeapWatch(size_t refused_request) {
  RequestCount = 0;
  RefusedRequest = refused_request;
  AllocationCount = 0;
  FreedCount = 0;
  Watching = true;
}

void StopHeapWatch() { Watching = false; }

void ResumeHeapWatch() { Watching = true; }

std::vector<size_t> WatchedRequests() {
  // RequestCount can pass the table's size, so it is clamped to the entries that were actually
  // stored.
  return std::vector<size_t>(Requests, Requests + std::min(RequestCount, MaxWatched));
}

size_t WatchedAllocationCount() { return AllocationCount; }

std::vector<FreedRegion> WatchedFrees() { return std::vector<FreedRegion>(Freed, Freed + FreedCount); }
