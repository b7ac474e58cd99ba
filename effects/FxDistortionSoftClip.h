#pragma once
// The "Soft Clip" character of the distortion engine: a circuit model with fixed
// filter sections at the host rate (no oversampling) around a drive-dependent
// clipping stage, then a two-section tone blend. Only the left input enters
// the distortion path; the wet signal is added to both channels.

#include <cstdint>

namespace orvel::effector {

// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct SoftClipSection {
    float b0, b1, b2, a1, a2;
};

struct SoftClipHistory {
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

class DistortionSoftClip {
public:
    // Drive parameter v (0..1): the model's drive g = 0.75 v.
    void SetDrive(float v);
    void SetTone(float t);
    void SetMix(float m) { m_mix = m; }
    // Clears the section histories (the smoothed tone corners survive) and rederives the coefficients.
    void Reset();
    // One stereo sample; index is the sample's position in its processing call.
    void Process(float left, float right, int32_t index, float& outLeft, float& outRight);

    float Blend1() const { return m_beta1; }
    float Blend2() const { return m_beta2; }

private:
    void UpdateBlends();
    void UpdateSetA();
    void UpdateSetB();

    float m_inputGain = 1.0f;
    float m_outputGain = 0.0f;  // silent until the drive is first set
    float m_mix = 1.0f;
    float m_driveOffset = 0.0f;  // x_B
    float m_corner[3] = {};      // tone corner targets c1..c3
    float m_smoothed[3] = {};    // s1..s3
    SoftClipHistory m_pre[3];
    SoftClipHistory m_post[3];
    SoftClipHistory m_outputHighPass;
    SoftClipHistory m_tone[2];
    SoftClipHistory m_setA;
    SoftClipHistory m_setB;
    float m_bA = 0.0f, m_fA1 = 0.0f, m_fA2 = 0.0f;
    float m_bB = 0.0f, m_fB1 = 0.0f;
    float m_beta1 = 0.0f, m_beta2 = 0.0f;
};

}  // namespace orvel::effector
