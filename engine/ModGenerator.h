#pragma once
// The modulation generator: one for all voices. Its triangle rises for the
// share s of each cycle (the shape point) and falls for the rest; the pulse is
// high while it falls. The phase runs downward from 1 to 0.

#include <cmath>

namespace pelm::synth {

class ModGenerator {
public:
    // Jack levels: the triangle (-0.5..0.5) is scaled to a third of a volt.
    static constexpr float kTriangleScale = 0.3333f;
    static constexpr float kPulseHigh = 0.3333f;

    ModGenerator();

    // Shape point s with its reciprocals 1/s and 1/(1 - s), taken from the
    // shape table. Applies at once; the next step keeps the output continuous.
    void SetShape(float shape, float inverseShape, float inverseRest);
    // Free-running increment in cycles per sample.
    void SetRate(float cyclesPerSample) { rate_ = cyclesPerSample; }
    void SetTempoSync(bool on) { tempoSync_ = on; }
    // Tempo-synchronised increment in cycles per sample; values outside
    // -0.5..0.5 (NaN included) are ignored.
    void SetSyncRate(float cyclesPerSample);
    // Restarts the cycle at the triangle's lowest point.
    void ApplyWaveformNow();

    // Advances one sample.
    void Step();

    // Jack values of the current sample.
    float TriangleOut() const { return triangleOut_; }
    float PulseOut() const { return pulseOut_; }
    // True while the triangle rises (status value 0).
    bool Rising() const { return rising_; }

    double Phase() const { return phase_; }
    float Shape() const { return shape_; }
    float Increment() const { return tempoSync_ ? syncRate_ : rate_; }
    float Rate() const { return rate_; }
    bool TempoSync() const { return tempoSync_; }

private:
    void WriteOutputs();

    // Double precision: a float phase drifts by about 0.05 % per cycle at
    // slow rates, which a tempo-synchronised generator would audibly lose.
    double phase_ = 0.0;
    float shape_ = 0.5f;
    float inverseShape_ = 2.0f;
    float inverseRest_ = 2.0f;
    float previousShape_ = 0.5f;
    float rate_ = 0.0f;
    float syncRate_ = 0.0f;
    bool tempoSync_ = false;
    float triangleOut_ = 0.0f;
    float pulseOut_ = 0.0f;
    bool rising_ = false;
};

inline void ModGenerator::Step()
{
    const float increment = tempoSync_ ? syncRate_ : rate_;

    // A changed shape point moves the phase so that the triangle keeps its
    // level: the position inside the rising or falling part is preserved.
    const float delta = previousShape_ - shape_;
    previousShape_ = shape_;
    const float compensation = (1.0f - (3.0003f * triangleOut_ + 0.5f)) * delta;

    double phase = phase_ - increment;
    if (phase < 0.0)
        phase += 1.0;
    phase -= compensation;
    // The compensation is relative to the phase before the wrap, so a shape
    // change at the wrap (or a negative sync rate) can leave [0, 1). Both ends
    // give the same triangle level, so wrapping again keeps it continuous.
    if (phase < 0.0 || phase >= 1.0) {
        phase -= std::floor(phase);
        if (phase >= 1.0)
            phase = 0.0;
    }
    phase_ = phase;
    WriteOutputs();
}

inline void ModGenerator::WriteOutputs()
{
    float triangle;
    if (phase_ >= shape_) {
        const float phase = static_cast<float>(phase_);
        triangle = (phase - shape_) * inverseRest_ - 0.5f;
        pulseOut_ = kPulseHigh;
        rising_ = false;
    } else {
        triangle = 0.5f - static_cast<float>(phase_) * inverseShape_;
        pulseOut_ = 0.0f;
        rising_ = true;
    }
    triangleOut_ = triangle * kTriangleScale;
}

}  // namespace pelm::synth
