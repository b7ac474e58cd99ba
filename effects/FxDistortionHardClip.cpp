/*
 * Runs the "Hard Clip" chain one sample at a time. Setup resets every state and derives all
 * one-pole coefficients from one rate. Process then passes the sample through a high-pass,
 * pre-gain, low-pass, drive gain, two high-passed tanh saturators and a tone crossfade. SetGainB
 * and SetToneMix change drive and tone without touching any state.
 */
#include "effects/FxDistortionHardClip.h"

#include <cmath>
#include <numbers>

namespace orvel::effector {

namespace {

constexpr float kOutputGain = 1.5f;
constexpr float kWetAmount = 0.9f;
constexpr float kHighPass1Hz = 20.0f;
constexpr float kLowPass1Hz = 1450.0f;
constexpr float kHighPass2Hz = 20.0f;
constexpr float kHighPass3Hz = 20.0f;
constexpr float kHighPass4Hz = 1000.0f;
constexpr float kLowPass2Hz = 400.0f;
constexpr float kSaturatorHighPassHz = 40.0f;
constexpr float kSaturatorDry = 0.3f;
// 10^0.75 is about 5.62 (+15 dB) and 10^1.2 is about 15.85 (+24 dB).
const float kPreGain = std::pow(10.0f, 0.75f);
const float kSaturatorGain = std::pow(10.0f, 1.2f);

// tanh through one exponential: the library's tanhf goes through expm1f and costs about
// twice as much here; the two differ by less than 2e-7.
float Tanh(float y) { return 1.0f - 2.0f / (std::exp(2.0f * y) + 1.0f); }

}  // namespace

// For example, 20 Hz at 44100 Hz gives exp(-0.00285), about 0.99715.
float OnePoleDecay(float hz, float rate) {
    return static_cast<float>(std::exp(-2.0 * std::numbers::pi * static_cast<double>(hz) / static_cast<double>(rate)));
}

void DistortionSaturator::Setup(float k, float highPassCoefficient, float dryAmount) {
    previous = 0.0f;
    highPass = 0.0f;
    gain = k;
    coefficient = highPassCoefficient;
    dry = dryAmount;
    normaliser = 1.0f / std::tanh(k);
}

float DistortionSaturator::Process(float v) {
    // A leaky differentiator that removes DC before the tanh; previous is updated only afterwards,
    // so the difference uses the last sample.
    highPass = FlushDenormal(coefficient * highPass + (v - previous));
    previous = v;
    return Tanh(gain * highPass) * normaliser * (1.0f - dry) + dry * v;
}

// Value-initialising *this clears every state first, so a second call starts from silence; mix is
// ignored.
void DistortionHardClip::Setup(float rate, float tone, float /*mix*/, float drive) {
    *this = DistortionHardClip{};
    m_rate = rate;
    m_cHighPass1 = OnePoleDecay(kHighPass1Hz, rate);
    m_cLowPass1 = OnePoleDecay(kLowPass1Hz, rate);
    m_cHighPass2 = OnePoleDecay(kHighPass2Hz, rate);
    m_cHighPass3 = OnePoleDecay(kHighPass3Hz, rate);
    m_cHighPass4 = OnePoleDecay(kHighPass4Hz, rate);
    m_cLowPass2 = OnePoleDecay(kLowPass2Hz, rate);
    const float saturatorHighPass = OnePoleDecay(kSaturatorHighPassHz, rate);
    m_saturator1.Setup(kSaturatorGain, saturatorHighPass, kSaturatorDry);
    m_saturator2.Setup(kSaturatorGain, saturatorHighPass, kSaturatorDry);
    m_gainB = drive;
    m_toneMix = tone;
}

float DistortionHardClip::Process(float v) {
    m_highPass1 = FlushDenormal(m_cHighPass1 * m_highPass1 + (v - m_previousInput));
    m_previousInput = v;

    const float a = m_highPass1 * kPreGain;
    // Equals c * state + (1 - c) * a, a one-pole low-pass toward the pre-gained input.
    m_lowPass1 = FlushDenormal((m_lowPass1 - a) * m_cLowPass1 + a);
    const float b = m_lowPass1 * m_gainB;

    m_highPass2 = FlushDenormal(m_cHighPass2 * m_highPass2 + (b - m_previousB));
    m_previousB = b;

    const float s1 = m_saturator1.Process(m_highPass2);
    m_highPass3 = FlushDenormal(m_cHighPass3 * m_highPass3 + (s1 - m_previousStage1));
    m_previousStage1 = s1;

    const float s2 = m_saturator2.Process(m_highPass3);
    m_lowPass2 = FlushDenormal((m_lowPass2 - s2) * m_cLowPass2 + s2);
    m_highPass4 = FlushDenormal(m_cHighPass4 * m_highPass4 + (s2 - m_previousStage2));
    m_previousStage2 = s2;

    // Tone 0 gives the 400 Hz low-pass and tone 1 the 1000 Hz high-pass; the blend is scaled by
    // 1.35, and the raw second saturator adds 0.1 of its output.
    return ((1.0f - m_toneMix) * m_lowPass2 + m_toneMix * m_highPass4) * kOutputGain * kWetAmount +
           (1.0f - kWetAmount) * s2;
}

}  // namespace orvel::effector
