/*
 * Wraps malloc and free. While no scan runs, both pass straight through. During a scan, every
 * malloc request is numbered, and the one whose number equals refused_request gets null. Granted
 * blocks are recorded in a fixed table, and each recorded block is searched for every needle as it
 * is freed, before the real free. Findings are stored as a needle index and a block size, and
 * turned into text only in StopHeapScan, after scanning has stopped.
 */
#include "heap_scan.h"

#include <algorithm>
#include <atomic>

extern "C" void* __real_malloc(size_t size);
extern "C" void __real_free(void* block);

namespace {

// The scan allocates nothing while it watches: fixed tables.
constexpr size_t MaxBlocks = 64;
constexpr size_t MaxFindings = 64;

struct Block {
  void* address;
  size_t size;
};

std::atomic<bool> scanning{false};
const std::vector<Needle>* scanned_for = nullptr;
size_t refused_request = 0;
size_t requests = 0;
HeapScanRecord counts;
Block blocks[MaxBlocks];
size_t block_count = 0;
// (needle index, block size) of each finding, named after the scan.
struct Finding {
  size_t needle;
  size_t block_size;
};
Finding findings[MaxFindings];
size_t finding_count = 0;

bool Holds(const uint8_t* data, size_t size, const std::vector<uint8_t>& needle) {
  return std::search(data, data + size, needle.begin(), needle.end()) != data + size;
}

void Search(const Block& block) {
  const auto* data = static_cast<const uint8_t*>(block.address);
  for (size_t i = 0; i < scanned_for->size(); ++i) {
    if (Holds(data, block.size, (*scanned_for)[i].bytes) && finding_count < MaxFindings)
      findings[finding_count++] = Finding{i, block.size};
  }
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size) {
  if (!scanning) return __real_malloc(size);
  // requests is at least 1 once incremented, so a refused_request of 0 never matches.
  if (++requests == refused_request) {
    ++counts.refused;
    return nullptr;
  }
  void* block = __real_malloc(size);
  if (block != nullptr) {
    ++counts.granted;
    // A block past the first 64 is counted as granted but not recorded, so its free is neither
    // searched nor counted as given back.
    if (block_count < MaxBlocks) blocks[block_count++] = Block{block, size};
  }
  return block;
}

extern "C" void __wrap_free(void* block) {
  if (scanning && block != nullptr) {
    for (size_t i = 0; i < block_count; ++i) {
      if (blocks[i].address != block) continue;
      Search(blocks[i]);
      ++counts.given_back;
      // The last entry moves into the freed slot, so the table stays packed without shifting.
      blocks[i] = blocks[--block_count];
      break;
    }
  }
  __real_free(block);
}

void StartHeapScan(const std::vector<Needle>* needles, size_t refused) {
  scanned_for = needles;
  refused_request = refused;
  requests = 0;
  counts = HeapScanRecord{};
  block_count = 0;
  finding_count = 0;
  // The flag is set last, so the resets above are done before the wrappers start watching.
  scanning = true;
}

HeapScanRecord StopHeapScan() {
  // Scanning stops before the finding strings are built, so their allocations are not watched.
  scanning = false;
  HeapScanRecord record = counts;
  for (size_t i = 0; i < finding_count; ++i) {
    record.findings.push_back((*scanned_for)[findings[i].needle].name + " in a block of " +
                              std::to_string(findings[i].block_size) + " bytes");
  }
  return record;
}
