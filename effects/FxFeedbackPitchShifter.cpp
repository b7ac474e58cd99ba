/*
 * The constructor designs the filters at 44.1 kHz. SetLength and SetPitch set the window length,
 * output gain and phase step. Process filters each sample into the ring, advances the shared phase
 * and crossfades two taps read by Tap. Nothing is produced until a buffer is attached.
 */
#include "effects/FxFeedbackPitchShifter.h"

#include <cmath>
#include <cstring>

#include "effects/FxSmoothing.h"
#include "engine/DspMath.h"

namespace pelm::plugin::effect {

namespace {

constexpr float kDesignRate = 44100.0f;

// Raised-sine window of a phase in [-1, 1): 0 at -0.5, 1 at 0.5 (a parabolic sine).
float Window(float q) { return 1.0f - ((std::fabs(q) - 1.0f) * 2.0f * q + 0.5f); }

// The phase step is never negative, so one subtraction of 2 wraps the phase back into [-1, 1).
float Wrap(float phase) { return phase >= 1.0f ? phase - 2.0f : phase; }

}  // namespace

FeedbackPitchShifter::FeedbackPitchShifter() {
    m_lowPassCoefficient = static_cast<float>(std::exp(-2.0 * M_PI * 1600.0 / 44100.0));
    pelm::synth::FilterCoefficients hp;
    pelm::synth::OnePoleHighPassCoefficients(20.0f, hp, kDesignRate);
    m_highPassA = hp.a1;
    m_highPassB = hp.b0;
}

void FeedbackPitchShifter::Clear() {
    if (m_buffer != nullptr) std::memset(m_buffer, 0, kMaxLength * sizeof(float));
    SetLength(kMaxLength);
    m_writeIndex = 0;
    m_phase = 0.0f;
    m_lowPass = 0.0f;
    m_highPass = 0.0f;
    m_lowPassPrevious = 0.0f;
    m_previousA = 0.0f;
    m_previousB = 0.0f;
}

void FeedbackPitchShifter::SetLength(uint32_t n) {
    n = n < 1u ? 1u : (n > kMaxLength ? kMaxLength : n);
    m_length = n;
    m_inverseLength = 1.0f / static_cast<float>(n);
    const float share = static_cast<float>(n) / static_cast<float>(kMaxLength);
    // For example, n = 2048 gives share 0.5 and gain 0.5 / 0.75 * 0.5 + 0.5, about 0.833.
    m_outputGain = share >= 0.75f ? 1.0f : share / 0.75f * 0.5f + 0.5f;
}

void FeedbackPitchShifter::SetPitch(float octaves) {
    m_pitch = octaves;
    if (octaves == m_stepPitch && m_length == m_stepLength) return;
    m_stepPitch = octaves;
    m_stepLength = m_length;
    const auto r = static_cast<float>(std::exp2(static_cast<double>(std::fabs(octaves))));
    // One octave up gives r = 2 and a step of 1/length, so the delay shrinks by one sample per
    // sample and reads twice as fast. One octave down gives 0.5/length and half speed.
    const float step = (octaves >= 0.0f ? r - 1.0f : (r - 1.0f) / r) * m_inverseLength;
    m_phaseStep = 2.0f * step;
}

float FeedbackPitchShifter::Tap(float tapPhase, float& previous) {
    float f = tapPhase * 0.5f + 0.5f;
    if (m_pitch > 0.0f) f = 1.0f - f;  // rising pitch: the delay shrinks
    const float delay = f * static_cast<float>(m_length);
    const auto whole = static_cast<uint32_t>(delay);
    const float fraction = delay - static_cast<float>(whole);
    const float v = m_buffer[(whole + m_writeIndex) & kMask];
    // Blends this tap's read from the previous sample with the current read, weighted by the
    // fractional delay.
    const float out = (1.0f - fraction) * previous + fraction * v;
    previous = v;
    return out;
}

float FeedbackPitchShifter::Process(float x) {
    if (m_buffer == nullptr) return 0.0f;
    m_lowPass = pelm::synth::FlushDenormal(m_lowPassCoefficient * m_lowPass + (1.0f - m_lowPassCoefficient) * x);
    m_highPass = pelm::synth::FlushDenormal(m_highPassA * m_highPass + m_highPassB * (m_lowPass - m_lowPassPrevious));
    m_lowPassPrevious = m_lowPass;
    m_buffer[m_writeIndex] = m_highPass * m_outputGain;
    m_writeIndex = (m_writeIndex - 1u) & kMask;

    m_phase = Wrap(m_phase + m_phaseStep);
    const float phaseB = Wrap(m_phase + 1.0f);
    const float outA = Tap(m_phase, m_previousA);
    const float outB = Tap(phaseB, m_previousB);
    const float qA = Wrap(m_phase + 0.5f);
    const float qB = Wrap(m_phase + 1.5f);
    // Each tap's window is zero when its own phase wraps from 1 to -1, which is where its delay
    // jumps.
    return Window(qB) * outB + Window(qA) * outA;
}

}  // namespace pelm::plugin::effect
