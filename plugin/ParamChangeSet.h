#pragma once
// Sets of bits in atomic words, marked from any thread (audio thread included)
// without a lock and taken whole by the editor's refresh tick. The set of host
// parameters changed since the editor last looked is one of them.

#include <array>
#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace pelm::synth {

template <size_t N>
class AtomicBitSet {
 public:
  static constexpr int32_t kSize = static_cast<int32_t>(N);

  // Indexes outside 0..N-1 are ignored.
  void Mark(int32_t index) {
    if (IsIndex(index)) Word(index).fetch_or(Bit(index), std::memory_order_release);
  }
  void Clear(int32_t index) {
    if (IsIndex(index)) Word(index).fetch_and(~Bit(index), std::memory_order_release);
  }
  void MarkAll() {
    for (size_t w = 0; w < kWords; ++w) m_words[w].store(WordMask(w), std::memory_order_release);
  }
  void ClearAll() {
    for (auto& word : m_words) word.store(0, std::memory_order_release);
  }
  // Clears the set and calls visit(index) for each index that was marked.
  template <class Visit>
  void TakeAll(Visit&& visit) {
    for (size_t w = 0; w < kWords; ++w) Visit32(m_words[w].exchange(0, std::memory_order_acquire), w, visit);
  }
  void TakeInto(std::bitset<N>& out) {
    TakeAll([&out](int32_t index) { out.set(static_cast<size_t>(index)); });
  }
  // Reads the set without clearing it.
  void ReadInto(std::bitset<N>& out) const {
    for (size_t w = 0; w < kWords; ++w)
      Visit32(m_words[w].load(std::memory_order_acquire), w, [&out](int32_t index) { out.set(static_cast<size_t>(index)); });
  }
  bool Any() const {
    for (const auto& word : m_words)
      if (word.load(std::memory_order_relaxed)) return true;
    return false;
  }

 private:
  static constexpr size_t kWords = (N + 31) / 32;

  static bool IsIndex(int32_t index) { return index >= 0 && index < kSize; }
  static uint32_t Bit(int32_t index) { return 1u << (index % 32); }
  static uint32_t WordMask(size_t word) {
    const size_t bits = N - word * 32;
    return bits >= 32 ? ~0u : (1u << bits) - 1u;
  }
  std::atomic<uint32_t>& Word(int32_t index) { return m_words[static_cast<size_t>(index) / 32]; }
  template <class Visit>
  static void Visit32(uint32_t bits, size_t word, Visit&& visit) {
    for (; bits; bits &= bits - 1) visit(static_cast<int32_t>(word * 32 + static_cast<size_t>(__builtin_ctz(bits))));
  }

  std::array<std::atomic<uint32_t>, kWords> m_words{};
};

using ParamChangeSet = AtomicBitSet<224>;

}  // namespace pelm::synth
