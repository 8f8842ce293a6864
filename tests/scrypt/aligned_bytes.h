// A byte buffer whose data starts on a 64-byte boundary, as the engine
// hands its blocks to ROMix and BlockMix (the vector routines need 16).
#ifndef VARDHASH_TESTS_SCRYPT_ALIGNED_BYTES_H
#define VARDHASH_TESTS_SCRYPT_ALIGNED_BYTES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class AlignedBytes {
 public:
  static constexpr size_t kAlignment = 64;

  explicit AlignedBytes(size_t size) : storage_(size + kAlignment - 1), size_(size) {
    const auto address = reinterpret_cast<uintptr_t>(storage_.data());
    offset_ = static_cast<size_t>((kAlignment - address % kAlignment) % kAlignment);
  }
  explicit AlignedBytes(const std::vector<uint8_t>& bytes) : AlignedBytes(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), data());
  }

  // Copies would keep the offset of the original's storage; moves keep the
  // storage itself.
  AlignedBytes(const AlignedBytes&) = delete;
  AlignedBytes& operator=(const AlignedBytes&) = delete;
  AlignedBytes(AlignedBytes&&) = default;
  AlignedBytes& operator=(AlignedBytes&&) = default;

  uint8_t* data() { return storage_.data() + offset_; }
  const uint8_t* data() const { return storage_.data() + offset_; }
  size_t size() const { return size_; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data(), data() + size_); }

 private:
  std::vector<uint8_t> storage_;
  size_t size_;
  size_t offset_ = 0;
};

#endif  // VARDHASH_TESTS_SCRYPT_ALIGNED_BYTES_H
