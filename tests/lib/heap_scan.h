// The heap as the library uses it, watched and searched. A test program
// linked with -Wl,--wrap=malloc,--wrap=free (GNU ld) has the library's
// malloc and free go through heap_scan.cpp, which searches every block the
// library gives back for the needles it was handed (the password, each
// run's output, the key), can refuse a chosen request, and counts what
// was taken and given back.
#ifndef VARDHASH_TESTS_LIB_HEAP_SCAN_H
#define VARDHASH_TESTS_LIB_HEAP_SCAN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A value that must not be found, and what it is.
struct Needle {
  std::string name;
  std::vector<uint8_t> bytes;
};

// What a scan saw: the requests granted and the blocks given back while
// scanning (of those granted while scanning), and which needle was found
// in which block as it went back.
struct HeapScanRecord {
  size_t granted = 0;
  size_t refused = 0;
  size_t given_back = 0;
  std::vector<std::string> findings;
};

// Starts a scan for needles, with an empty record; refused_request (from
// 1) names a request that gets null, 0 none. The needles must live until
// the scan stops. Everything the test itself allocates while scanning is
// watched too, so a test scans only around the library's calls.
void StartHeapScan(const std::vector<Needle>* needles, size_t refused_request = 0);
HeapScanRecord StopHeapScan();

#endif  // VARDHASH_TESTS_LIB_HEAP_SCAN_H
