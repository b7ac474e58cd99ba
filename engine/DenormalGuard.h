#pragma once
// Flush-to-zero and denormals-are-zero for the duration of a render call:
// the recursive states that decay toward 0 without a (x + 1) − 1 flush
// (pan smoother, sample and hold) would otherwise slow down on denormals.

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace pelm::synth {

class ScopedDenormalFlush {
public:
#if defined(__SSE__)
    ScopedDenormalFlush() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
    ~ScopedDenormalFlush() { _mm_setcsr(saved_); }
#else
    ScopedDenormalFlush() = default;
#endif
    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
#if defined(__SSE__)
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_;
#endif
};

}  // namespace pelm::synth
