/*
 * A mono distortion for a stereo pair. The channel average is upsampled four times through a
 * 16-tap polyphase low-pass, and each sub-sample is shaped by a hard clipper or an exponential
 * shaper. The sub-samples are then filtered back down to one wet sample, which is added to both
 * scaled dry channels. The soft-clip type hands the block to a separate processor instead.
 * SetParameter sets targets; drive, tone and mix glide towards them every sample, and every 128
 * samples the clipper's tone and gain are refreshed from the glided values.
 */
#include "effects/FxDistortionEngine.h"

#include <cmath>

#include "effects/FxDecibels.h"
#include "effects/FxPolyphase4x.h"

namespace orvel::effector {

namespace {

using pelm::synth::FxPolyphase16;

constexpr int32_t kControlPeriod = 128;
constexpr float kGlide = 0.00390625f;  // 1/256 per sample
constexpr float kShaperGain = 2.0f;
constexpr float kShaperHighPassHz = 1000.0f;
constexpr float kShaperLowPassHz = 400.0f;
constexpr float kShaperOutputGain = 15.0f;
constexpr float kWetScale = 0.15f;

// The eight distinct taps of the 16-tap polyphase low-pass.
constexpr float kTaps[8] = {0.012331509f, 0.038696982f, 0.087270096f, 0.1587942f,
                            0.24695508f,  0.33794636f,  0.41354582f,  0.45656443f};
constexpr FxPolyphase16 kPolyphase = pelm::synth::SymmetricPolyphase16(kTaps);

// A NaN state becomes 0, so one bad value cannot hold a glide at NaN for good.
float Sanitised(float v) { return std::isnan(v) ? 0.0f : v; }

// s + (target - s) / 256; a step too small to move s still moves it one float towards the target.
float Glide(float s, float target) {
    s = Sanitised(s);
    const float next = s + (target - s) * kGlide;
    // Near the target the step can round away; for example, s = 1.0 and target 1.00000012 give a
    // step of about 4.7e-10, below half an ulp. Without nextafter, s would stall short of the
    // target.
    if (next == s && s != target) return std::nextafter(s, target);
    return next;
}

}  // namespace

Distortion::Distortion() { Reset(); }

void Distortion::SetSampleRate(float rate) {
    Effector::SetSampleRate(rate);
    // Reset recomputes the one-pole coefficients and the clipper setup for the new rate.
    Reset();
}

void Distortion::SetParameter(int32_t id, float value) {
    switch (id) {
        case kType:
            // Truncation maps 0..1 onto types 0..2: 0.5 gives 1.33, so 1; 1.0 gives 2.83, so 2; 0
            // gives -0.17, which truncates to 0.
            m_type = static_cast<int32_t>(3.0f * value - 1.0f / 6.0f);
            break;
        case kDrive:
            // The drive target spans 0.1..1.0, so the shaper's k = 12 x drive stays within
            // 1.2..12.
            m_driveTarget = 0.9f * value + 0.1f;
            m_softClip.SetDrive(value);
            break;
        case kTone:
            m_toneTarget = value;
            m_softClip.SetTone(value);
            break;
        case kMix:
            m_mixTarget = value;
            m_softClip.SetMix(value);
            break;
        case kTrim:
            // Trim spans -12..+12 dB, with 0.5 at 0 dB (gain 1); it scales each sub-sample before
            // shaping.
            m_trimDb = 24.0f * value - 12.0f;
            m_trimGain = pelm::synth::DbToGainFloat(m_trimDb);
            break;
        default:
            break;
    }
}

void Distortion::Reset() {
    // Snapping the glides to their targets keeps the first block after a reset from sweeping.
    m_drive = m_driveTarget;
    m_tone = m_toneTarget;
    m_mix = m_mixTarget;
    m_clipper.Setup(m_sampleRate, m_toneTarget, m_mixTarget, m_driveTarget);
    m_x1 = m_x2 = m_x3 = 0.0f;
    m_d0 = m_d1 = m_d2 = 0.0f;
    m_cHighPass = OnePoleDecay(kShaperHighPassHz, m_sampleRate);
    m_cLowPass = OnePoleDecay(kShaperLowPassHz, m_sampleRate);
    m_controlCounter = 0;
    m_softClip.Reset();
}

void Distortion::Process(const float* const* inputs, float* const* outputs, int32_t frames) {
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    // Soft clip skips the oversampling path entirely; its parameters were forwarded in
    // SetParameter.
    if (m_type == kSoftClip) {
        for (int32_t i = 0; i < frames; ++i) m_softClip.Process(inL[i], inR[i], i, outL[i], outR[i]);
        return;
    }
    for (int32_t i = 0; i < frames; ++i) ProcessSample(inL[i], inR[i], outL[i], outR[i]);
}

// Positive peaks reach 0.755, negative ones -0.765; then a tone balance between a
// 400 Hz low-pass and a 1 kHz high-pass of the shaped signal.
float Distortion::Brennix(float v) {
    const float k = m_drive * kShaperGain * 6.0f;
    // Exponential saturation: v = 1 at drive 1 (k = 12) gives 0.755(1 - e^-12), about 0.755. The
    // larger negative ceiling makes the curve asymmetric.
    const float s = v > 0.0f ? (1.0f - std::exp(-k * v)) * 0.755f : -(1.0f - std::exp(k * v)) * 0.765f;
    m_shaperLowPass = FlushDenormal((m_shaperLowPass - s) * m_cLowPass + s);
    // A leaky differentiator that passes changes of s and forgets them at the 1 kHz decay, so it
    // needs the previous shaped value.
    m_shaperHighPass = FlushDenormal(m_cHighPass * m_shaperHighPass + (s - m_previousShaped));
    m_previousShaped = s;
    // Tone 0 is all low-pass and 1 all high-pass; this reads the target rather than the glided
    // m_tone.
    return ((1.0f - m_toneTarget) * m_shaperLowPass + m_toneTarget * m_shaperHighPass) * kShaperOutputGain;
}

void Distortion::ProcessSample(float inL, float inR, float& outL, float& outR) {
    const float x = (inL + inR) * 0.5f;
    float u[4];
    // Interpolate4 reads x with the three previous inputs, so the history shifts only after the
    // call.
    pelm::synth::Interpolate4(kPolyphase, x, m_x1, m_x2, m_x3, u);
    m_x3 = m_x2;
    m_x2 = m_x1;
    m_x1 = x;

    const float mix = m_mix;
    for (float& sub : u) {
        const float shaped = m_type == kHardClip ? m_clipper.Process(m_trimGain * sub) : Brennix(m_trimGain * sub);
        // Mix and wet scale are applied before decimation, so y is already the scaled wet part.
        sub = shaped * mix * kWetScale;
    }

    // Decimating sums over this sample's sub-samples and the previous sample's last three.
    const float* c = kTaps;
    const float a = c[6] * u[0] + c[2] * u[1] + c[5] * m_d0 + c[1] * m_d1;
    const float b = c[3] * u[0] + c[7] * m_d0 + c[4] * m_d1 + c[0] * m_d2;
    const float cc = c[6] * u[0] + c[5] * u[1] + c[1] * u[2] + c[2] * m_d0;
    const float d = c[3] * u[0] + c[7] * u[1] + c[4] * u[2] + c[0] * u[3];
    // The four tap sums over current and stored sub-samples are averaged into one output-rate
    // sample.
    const float y = 0.25f * (a + b + cc + d);
    // Keeps the last three sub-samples, newest in m_d0, for the next sample's sums.
    m_d0 = u[3];
    m_d1 = u[2];
    m_d2 = u[1];

    // The dry signal is scaled by 1 - mix, and the same mono wet y goes to both sides.
    outL = (1.0f - mix) * inL + y;
    outR = (1.0f - mix) * inR + y;

    ControlStep();
    SmoothTowardsTargets();
}

void Distortion::ControlStep() {
    // The body runs once every 128 calls: the counter reaches 128 on the 128th call and restarts
    // at 0.
    if (++m_controlCounter < kControlPeriod) return;
    m_controlCounter = 0;
    m_clipper.SetToneMix(m_tone);
    const float f = m_drive;
    // Piecewise-linear in drive and continuous at 0.5, where both branches give 0.1 (2 x 0.5 x
    // 0.09 + 0.01 and 0.9 - 0.8). Drive 0.1 gives 0.028, and drive 1.0 gives 1.0.
    m_clipper.SetGainB(f <= 0.5f ? 2.0f * f * 0.09f + 0.01f : 1.8f * f - 0.8f);
}

void Distortion::SmoothTowardsTargets() {
    // Runs every sample, so the clipper's refresh every 128 samples reads values up to 128 samples
    // old.
    m_tone = Glide(m_tone, m_toneTarget);
    m_mix = Glide(m_mix, m_mixTarget);
    m_drive = Glide(m_drive, m_driveTarget);
}

}  // namespace orvel::effector
