/*
 * Runs the "Soft Clip" circuit model. SetDrive and SetTone turn the knobs into gains, a
 * first-order clipping filter and three tone corners. Process smooths the corners toward their
 * targets and runs the left input through fixed pre-filters, a band-pass and the clipping filter.
 * It then hard clips, post-filters and tone-blends the result. The coefficients depend on the
 * smoothed state, so Reset rederives them.
 */
#include "effects/FxDistortionSoftClip.h"

#include <cmath>

#include "effects/FxDistortionHardClip.h"

namespace orvel::effector {

namespace {

const SoftClipSection kPre1 = {0.997159f, -0.997159f, 0.0f, -0.994317f, 0.0f};
const SoftClipSection kPre2 = {0.84451902f, -1.6669281f, 0.82240897f, -1.42082f, 0.460035f};
const SoftClipSection kPre3 = {1.0f, -1.973417f, 0.988841f, -1.976885f, 0.97696197f};
const SoftClipSection kPost1 = {0.316365f, -0.30146101f, 0.0f, -0.98509598f, 0.0f};
const SoftClipSection kPost2 = {0.39896199f, 0.166483f, -0.020901f, -1.0765311f, 0.62107402f};
const SoftClipSection kPost3 = {0.92567903f, -1.7866009f, 0.86418098f, -1.7866009f, 0.78986001f};
const SoftClipSection kOutputHighPass = {0.99786699f, -0.99786699f, 0.0f, -0.99573499f, 0.0f};
const SoftClipSection kTone1 = {0.34999782f, -0.16018119f, 0.0f, -0.81018341f, 0.0f};
const SoftClipSection kTone2 = {0.95927072f, -1.8806781f, 0.9215982f, -1.8806781f, 0.88086891f};

constexpr float kCornerScale = 0.01f;
// The smoothing s = (c + s) * 0.99 settles at 99 c; for c = 0.007 that is 0.693.
constexpr float kCornerSmoothing = 0.99f;

float Run(const SoftClipSection& c, SoftClipHistory& h, float x) {
    const float y = FlushDenormal(c.b0 * x + c.b1 * h.x1 + c.b2 * h.x2 - c.a1 * h.y1 - c.a2 * h.y2);
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void DistortionSoftClip::SetDrive(float v) {
    // Drive 0 gives offset 0.5, input gain 0.16 and output gain 1; drive 1 gives g 0.75, offset
    // 0.875, input gain about 0.544 and output gain 0.775.
    const float g = 0.75f * v;
    m_driveOffset = 0.5f * g + 0.5f;
    UpdateSetB();
    const float root = 0.6f * g * g + 0.4f;
    m_inputGain = root * root;
    m_outputGain = 1.0f - 0.3f * g;
}

void DistortionSoftClip::SetTone(float t) {
    m_corner[0] = (0.4f + 0.6f * t) * kCornerScale;
    m_corner[1] = (1.0f - 0.6f * t) * kCornerScale;
    m_corner[2] = 0.9f * t * kCornerScale;
    // The blends follow the smoothed corners, not the new targets, so a tone change only arrives
    // as Process smooths.
    UpdateBlends();
    UpdateSetA();
}

void DistortionSoftClip::Reset() {
    for (SoftClipHistory& h : m_pre) h = SoftClipHistory{};
    for (SoftClipHistory& h : m_post) h = SoftClipHistory{};
    for (SoftClipHistory& h : m_tone) h = SoftClipHistory{};
    m_outputHighPass = SoftClipHistory{};
    m_setA = SoftClipHistory{};
    m_setB = SoftClipHistory{};
    UpdateBlends();
    UpdateSetA();
    UpdateSetB();
}

void DistortionSoftClip::UpdateBlends() {
    // As s1 settles from 0.396 (tone 0) to 0.99 (tone 1), beta1 runs from 0.208 to -0.98; beta2
    // runs the other way.
    m_beta1 = 2.0f * (0.5f - m_smoothed[0]);
    m_beta2 = 2.0f * (0.5f - m_smoothed[1]);
}

// Band-pass around the third tone corner.
void DistortionSoftClip::UpdateSetA() {
    const double s3 = m_smoothed[2];
    const double d = 1037411563.0 * s3 - 1083408180.0;
    m_bA = static_cast<float>(-14797550.0 / d);
    m_fA1 = static_cast<float>((1794567359.0 * s3 - 1850610579.0) / d);
    m_fA2 = static_cast<float>((773557404.0 - 757155796.0 * s3) / d);
}

// First-order section of the clipping stage, from the drive offset.
void DistortionSoftClip::UpdateSetB() {
    const double x = m_driveOffset;
    const double d = 1204432472.0 * x - 1244178744.0;
    m_bB = static_cast<float>(-5368709.0 / d);
    m_fB1 = static_cast<float>((879056162.0 * x - 908065015.0) / d);
}

void DistortionSoftClip::Process(float left, float right, int32_t index, float& outLeft, float& outRight) {
    // Smoothing runs only while bit 7 of index is clear: indices 0 to 127 update, and 128 to 255
    // do not.
    if ((index & 0x80) == 0) {
        for (int k = 0; k < 3; ++k) m_smoothed[k] = (m_corner[k] + m_smoothed[k]) * kCornerSmoothing;
        UpdateBlends();
        UpdateSetA();
    }
    const float u = Clamp(m_inputGain * left, -0.5f, 0.5f);
    const float y = Run(kPre3, m_pre[2], Run(kPre2, m_pre[1], Run(kPre1, m_pre[0], u)));
    const float d = GuardDenormal(6.0f * y);

    // Band-pass form: the input enters as d minus its value from two samples back.
    const float a = FlushDenormal(m_bA * (d - m_setA.x2) + m_fA1 * m_setA.y1 + m_fA2 * m_setA.y2);
    m_setA.x2 = m_setA.x1;
    m_setA.x1 = d;
    m_setA.y2 = m_setA.y1;
    m_setA.y1 = a;

    const float e = GuardDenormal((31.6f * a + d) * 0.4f);
    const float b = FlushDenormal(m_bB * (e + m_setB.x1) + m_fB1 * m_setB.y1);
    m_setB.x1 = e;
    m_setB.y1 = b;

    // The clipping filter's output is amplified 100 times and clipped to ±1, added to d, then
    // clipped again.
    const float w = Clamp(Clamp(100.0f * b, -1.0f, 1.0f) + d, -1.0f, 1.0f);
    const float v = Run(kPost3, m_post[2], Run(kPost2, m_post[1], Run(kPost1, m_post[0], w))) * m_mix;

    const float h = Run(kOutputHighPass, m_outputHighPass, v);
    const float o1 = Run(kTone1, m_tone[0], h);
    const float k1 = m_beta1 * o1 + (1.0f - m_beta1) * h;
    const float o2 = Run(kTone2, m_tone[1], k1);
    const float k2 = m_beta2 * o2 + (1.0f - m_beta2) * k1;

    const float wet = k2 * m_outputGain;
    // Both channels get the same mono wet signal; mix has already scaled the post-filter output.
    outLeft = (1.0f - m_mix) * left + wet;
    outRight = (1.0f - m_mix) * right + wet;
}

}  // namespace orvel::effector
