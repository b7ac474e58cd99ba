#pragma once
// Band-limited oscillator tables, shared by every engine of the process and
// built before the first engine renders. Row r serves note r.

#include <array>
#include <cstdint>
#include <memory>

namespace pelm::synth {

struct HalvoWaveTables {
    static constexpr int32_t kRows = 128;
    static constexpr int32_t kLength = 2048;             // one cycle
    static constexpr int32_t kPulseOffsetLength = 1025;  // pulse widths 0..1

    using Row = std::array<float, kLength + 1>;  // entry 2048 repeats entry 0
    using PulseRow = std::array<float, kPulseOffsetLength>;

    std::array<Row, kRows> triangle;           // A: amplitude about 0.1
    std::array<Row, kRows> saw;                // B: amplitude about 1
    std::array<PulseRow, kRows> pulseOffset;   // C: level offset of a pulse of width j/1024

    // The process-wide tables, shared by their holders (every engine holds
    // them): a call while none are alive builds them (thread-safe), and the
    // last holder to let go frees them, so a host that unloads and loads the
    // plug-in again gets the memory back each time.
    static std::shared_ptr<const HalvoWaveTables> Acquire();
    // Number of builds so far in this process.
    static int32_t BuildCount();

    // Fills all three tables.
    void Build();
};

// Relative amplitude of harmonic k (2..1022) of the triangle table.
double TriangleHarmonicAmplitude(int32_t k);

}  // namespace pelm::synth
