#pragma once
// The set of host parameters changed since the editor last looked: one bit per
// parameter in atomic words, marked from any thread (audio thread included)
// without a lock and taken whole by the editor's refresh tick.

#include <array>
#include <atomic>
#include <cstdint>

namespace pelm::z4410 {

class ParamChangeSet {
 public:
  static constexpr int32_t kSize = 224;

  // Indexes outside 0..223 are ignored.
  void Mark(int32_t index) {
    if (index < 0 || index >= kSize) return;
    m_words[static_cast<size_t>(index) / 32].fetch_or(1u << (index % 32), std::memory_order_release);
  }
  // Clears the set and calls visit(index) for each index that was marked.
  template <class Visit>
  void TakeAll(Visit&& visit) {
    for (size_t w = 0; w < kWords; ++w) {
      uint32_t bits = m_words[w].exchange(0, std::memory_order_acquire);
      while (bits) {
        const int bit = __builtin_ctz(bits);
        bits &= bits - 1;
        visit(static_cast<int32_t>(w * 32 + bit));
      }
    }
  }
  bool Any() const {
    for (const auto& word : m_words)
      if (word.load(std::memory_order_relaxed)) return true;
    return false;
  }

 private:
  static constexpr size_t kWords = kSize / 32;
  std::array<std::atomic<uint32_t>, kWords> m_words{};
};

}  // namespace pelm::z4410
