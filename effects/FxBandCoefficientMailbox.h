#pragma once
// A copy of an equaliser's band coefficients that another thread can read
// whole while the audio thread keeps changing them: the writer (one at a
// time: every writer holds the unit's lock) bumps a sequence counter to odd,
// stores the values and bumps it to even again; a reader retries while the
// counter is odd or has moved during its copy. The writer never waits or
// allocates; every value is an atomic, so no access races. The values are
// stored with release and loaded with acquire instead of fences around plain
// copies: a reader that sees any value of an update then sees the counter
// that update made odd, so it retries (the same plain moves on x86, and a
// form ThreadSanitizer follows, which it does not for fences).

#include <atomic>
#include <cstdint>

#include "engine/DspMath.h"

namespace pelm::synth {

template <int Bands>
class FxBandCoefficientMailbox {
public:
    static constexpr int kValues = 5;  // b0 b1 b2 a1 a2

    FxBandCoefficientMailbox()
    {
        for (auto& band : m_values)
            for (auto& v : band)
                v.store(0.0f, std::memory_order_relaxed);
    }

    // Writer: the coefficients as the algorithm runs them.
    void Publish(const FilterCoefficients (&bands)[Bands])
    {
        const uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(sequence + 1, std::memory_order_relaxed);
        for (int b = 0; b < Bands; ++b) {
            const float values[kValues] = {bands[b].b0, bands[b].b1, bands[b].b2, bands[b].a1, bands[b].a2};
            for (int k = 0; k < kValues; ++k)
                m_values[b][k].store(values[k], std::memory_order_release);
        }
        m_sequence.store(sequence + 2, std::memory_order_release);
    }

    // Reader: one published state of every band. False (out untouched) when
    // no whole copy could be made within a bounded number of tries, or
    // nothing was published yet.
    bool Read(FilterCoefficients (&out)[Bands]) const
    {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const uint32_t before = m_sequence.load(std::memory_order_acquire);
            if (before == 0)
                return false;
            if ((before & 1u) != 0)
                continue;
            FilterCoefficients copy[Bands];
            for (int b = 0; b < Bands; ++b) {
                copy[b].b0 = m_values[b][0].load(std::memory_order_acquire);
                copy[b].b1 = m_values[b][1].load(std::memory_order_acquire);
                copy[b].b2 = m_values[b][2].load(std::memory_order_acquire);
                copy[b].a1 = m_values[b][3].load(std::memory_order_acquire);
                copy[b].a2 = m_values[b][4].load(std::memory_order_acquire);
            }
            if (m_sequence.load(std::memory_order_relaxed) != before)
                continue;
            for (int b = 0; b < Bands; ++b)
                out[b] = copy[b];
            return true;
        }
        return false;
    }

private:
    static constexpr int kAttempts = 1000;

    std::atomic<uint32_t> m_sequence{0};
    std::atomic<float> m_values[Bands][kValues];
};

}  // namespace pelm::synth
