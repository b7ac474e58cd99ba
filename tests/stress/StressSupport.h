#pragma once
// What the race tests share: how long a race runs and a small deterministic
// generator, so a failing run can be repeated.

#include <cstdint>
#include <cstdlib>

namespace halvo::test {

// HALVO_STRESS_SECONDS, 2 s when unset.
inline double StressSeconds() {
  const char* text = std::getenv("HALVO_STRESS_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : 2.0;
}

class Sequence {
 public:
  explicit Sequence(uint32_t seed = 12345u) : m_state(seed) {}
  uint32_t Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state >> 8;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
  float Unit() { return static_cast<float>(Next() % 1001) / 1000.0f; }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

 private:
  uint32_t m_state;
};

}  // namespace halvo::test
