#pragma once
// The "Hard Clip" character of the distortion engine: a band-limited pre-gain,
// two high-passed tanh saturator stages and a tone balance between a low-pass
// and a high-pass of the result. Runs on the 4x oversampled signal; its one-pole
// coefficients are set from the host rate.

#include <cstdint>

#include "effects/FxSmoothing.h"

namespace orvel::effector {

// A value that feeds nothing back, rounded to a grid of 2^-24 around 0.
inline float GuardDenormal(float v) { return (v + 1.0f) - 1.0f; }

// New state of a one-pole filter: tiny magnitudes become 0, so a filter whose
// input stops empties instead of holding in the dead band of a rounding grid.
using pelm::synth::FlushDenormal;

// One-pole coefficient exp(-2 pi f / rate).
float OnePoleDecay(float hz, float rate);

// A high-passed tanh stage mixed with its dry input.
struct DistortionSaturator {
    float previous = 0.0f;
    float highPass = 0.0f;
    float gain = 0.0f;         // k
    float coefficient = 0.0f;  // high-pass
    float dry = 0.0f;
    float normaliser = 1.0f;   // 1 / tanh(k)

    void Setup(float k, float highPassCoefficient, float dryAmount);
    float Process(float v);
};

class DistortionHardClip {
public:
    // Clears the states and derives the coefficients; gain b and the tone mix start at the
    // drive and tone targets until the engine's next control update.
    void Setup(float rate, float tone, float mix, float drive);
    float Process(float v);

    void SetGainB(float gain) { m_gainB = gain; }
    void SetToneMix(float tone) { m_toneMix = tone; }

private:
    float m_previousInput = 0.0f;
    float m_highPass1 = 0.0f;
    float m_lowPass1 = 0.0f;
    float m_previousB = 0.0f;
    float m_highPass2 = 0.0f;
    float m_previousStage1 = 0.0f;
    float m_highPass3 = 0.0f;
    float m_previousStage2 = 0.0f;
    float m_highPass4 = 0.0f;
    float m_lowPass2 = 0.0f;
    DistortionSaturator m_saturator1;
    DistortionSaturator m_saturator2;
    float m_cHighPass1 = 0.0f;
    float m_cLowPass1 = 0.0f;
    float m_cHighPass2 = 0.0f;
    float m_cHighPass3 = 0.0f;
    float m_cHighPass4 = 0.0f;
    float m_cLowPass2 = 0.0f;
    float m_rate = 44100.0f;
    float m_gainB = 0.0f;
    float m_toneMix = 0.0f;
};

}  // namespace orvel::effector
