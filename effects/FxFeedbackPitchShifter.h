#pragma once
// Granular two-tap pitch shifter of the Feedback Reverb's feedback path. The
// input is band-limited (1600 Hz low-pass, 20 Hz high-pass) into a 4096-sample
// ring; two taps half a period apart sweep its delay at the rate that gives the
// wanted pitch ratio, each faded by a raised-sine window that is zero where its
// delay jumps back. The filters are designed once for 44.1 kHz.

#include <cstdint>

namespace pelm::plugin::effect {

class FeedbackPitchShifter {
public:
    static constexpr uint32_t kMaxLength = 4096;
    static constexpr uint32_t kMask = kMaxLength - 1;

    FeedbackPitchShifter();

    // buffer: kMaxLength floats, or null (nothing is processed then).
    void AttachBuffer(float* buffer) { m_buffer = buffer; }
    // Zeroes the ring, the filter states, the taps and the phase; the length becomes 4096.
    void Clear();
    // Window length n (1..4096 samples); shorter windows are played softer (from 0.5 up
    // to 1.0 at 3/4 of the ring). The sweep rate follows at the next SetPitch.
    void SetLength(uint32_t n);
    // Shift in octaves (positive up). Cheap when nothing changed, so it may run every sample.
    void SetPitch(float octaves);
    float Process(float x);

    float Pitch() const { return m_pitch; }
    uint32_t Length() const { return m_length; }
    float OutputGain() const { return m_outputGain; }

private:
    float Tap(float tapPhase, float& previous);

    float m_pitch = 0.0f;
    float m_phaseStep = 0.0f;
    float m_inverseLength = 1.0f / static_cast<float>(kMaxLength);
    uint32_t m_length = kMaxLength;
    uint32_t m_writeIndex = 0;
    float m_phase = 0.0f;  // [-1, 1)
    float m_lowPassCoefficient;
    float m_lowPass = 0.0f;
    float m_highPassA;
    float m_highPassB;
    float m_highPass = 0.0f;
    float m_lowPassPrevious = 0.0f;
    float m_previousA = 0.0f;
    float m_previousB = 0.0f;
    float m_outputGain = 1.0f;
    float* m_buffer = nullptr;
    // SetPitch's inputs of the current phase step.
    float m_stepPitch = 0.0f;
    uint32_t m_stepLength = 0;
};

}  // namespace pelm::plugin::effect
