#include "engine/Esp.h"

#include <algorithm>
#include <cmath>

#include "engine/HalvoDsp.h"

namespace pelm::z4410 {

namespace {

// Rounds to the float spacing next to 1, so decaying states reach 0 instead
// of lingering as denormals.
inline float Flush(float x) { return (x + 1.0f) - 1.0f; }

inline float Clamp1(float x) { return std::clamp(x, -1.0f, 1.0f); }

}  // namespace

ExtSignalProcessor::ExtSignalProcessor()
{
    for (int32_t s = 0; s < kSettingCount; ++s) {
        value_[s] = 1.0f;
        target_[s] = 0.01f;
    }
}

void ExtSignalProcessor::SettleSettings()
{
    for (int32_t s = 0; s < kSettingCount; ++s)
        value_[s] = target_[s] * 100.0f;
}

void ExtSignalProcessor::ResetLane(VoiceBlock& b, int32_t lane)
{
    b.espAmpOut[lane] = 0.0f;
    b.espBpfOut[lane] = 0.0f;
    b.espFvOut[lane] = 0.0f;
    b.espEnvOut[lane] = 0.0f;
    b.espTrigOut[lane] = kEspTriggerIdle;
    b.espHpInPrev[lane] = 0.0f;
    b.espHpOut[lane] = 0.0f;
    b.espPre[lane] = 0.0f;
    b.espFollower[lane] = 0.0f;
    b.espBpfHp1[lane] = 0.0f;
    b.espBpfIn1Prev[lane] = 0.0f;
    b.espBpfHp2[lane] = 0.0f;
    b.espBpfIn2Prev[lane] = 0.0f;
    b.espBpfLp1[lane] = 0.0f;
    b.espBpfLp2[lane] = 0.0f;
    b.espBpfLp3[lane] = 0.0f;
    b.espBpfLp4[lane] = 0.0f;
    b.espConvInt[lane] = 0.0f;
    b.espConvLp1[lane] = 0.0f;
    b.espConvLp2[lane] = 0.0f;
}

void ExtSignalProcessor::BeginSample()
{
    active_ = true;
    envelopeHigh_ = false;
    triggered_ = false;
    for (int32_t s = 0; s < kSettingCount; ++s)
        value_[s] = value_[s] * 0.99f + target_[s];
}

void ExtSignalProcessor::StepBlock(VoiceBlock& b, const float input[kLanesPerBlock], bool bandPass,
                                   bool converter)
{
    // Each stage runs over the four lanes in a branch-free loop, so the
    // compiler can keep a stage in one vector register.
    constexpr int32_t kN = kLanesPerBlock;
    const float gain = value_[Gain] - 1.0f;
    const float pole = value_[InputPole] - 1.0f;
    const float threshold = value_[Threshold] - 1.0f;
    const float c = constants_.inputHighPole;
    const float inputScale = (c + 1.0f) * 0.5f;
    const float attack = constants_.attack;
    const float release = constants_.release;

    float amp[kN];
    for (int32_t p = 0; p < kN; ++p) {
        // Input level plus a floor of noise, clipped, then a DC-blocking high-pass.
        const float x = Flush(input[p] * gain + 0.0001f * b.whiteNoise[p]);
        const float xc = Flush(Clamp1(x) * inputScale);
        const float hp = Flush(b.espHpOut[p] * c + (xc - b.espHpInPrev[p]));
        b.espHpOut[p] = hp;
        b.espHpInPrev[p] = xc;
        // Preamplifier bandwidth: more gain, less bandwidth.
        const float pre = Flush((b.espPre[p] - hp) * pole + hp);
        b.espPre[p] = pre;
        amp[p] = Clamp1(pre);
        b.espAmpOut[p] = 0.10931174f * amp[p];
    }

    int32_t envelopeHigh = 0, triggered = 0;
    for (int32_t p = 0; p < kN; ++p) {
        // Envelope follower on the positive half: fast attack, slow release.
        const float r = std::max(amp[p], 0.0f);
        const float f = b.espFollower[p];
        const float follower = Flush((f - r) * (r > f ? attack : release) + r);
        b.espFollower[p] = follower;
        const float e = Clamp1(2.0f * follower);
        b.espEnvOut[p] = 0.5f * e;
        envelopeHigh |= e > kEnvelopeStatusLevel ? 1 : 0;
        // Trigger, active low, with hysteresis around the threshold.
        const bool on = b.espTrigOut[p] == 0.0f ? e > threshold - kHysteresis : e >= threshold + kHysteresis;
        b.espTrigOut[p] = on ? 0.0f : kEspTriggerIdle;
        triggered |= on ? 1 : 0;
    }
    envelopeHigh_ = envelopeHigh_ || envelopeHigh != 0;
    triggered_ = triggered_ || triggered != 0;

    if (!bandPass)
        return;
    // Band-pass: two high-pass and four low-pass one-pole stages.
    const float lowCut = value_[LowCut] - 1.0f;
    const float bandScale = (lowCut + 1.0f) * 0.5f;
    const float highCutA = value_[HighCutA] - 1.0f;
    for (int32_t p = 0; p < kN; ++p) {
        const float u = Flush(amp[p] * 0.5952381f * bandScale);
        const float h1 = Flush(lowCut * b.espBpfHp1[p] + (u - b.espBpfIn1Prev[p]));
        b.espBpfHp1[p] = h1;
        b.espBpfIn1Prev[p] = u;
        const float v = Flush(bandScale * h1);
        b.espBpfHp2[p] = Flush(lowCut * b.espBpfHp2[p] + (v - b.espBpfIn2Prev[p]));
        b.espBpfIn2Prev[p] = v;
        const float h2 = b.espBpfHp2[p];
        const float l1 = Flush((b.espBpfLp1[p] - h2) * highCutA + h2);
        const float l2 = Flush((b.espBpfLp2[p] - l1) * highCutA + l1);
        const float l3 = Flush((b.espBpfLp3[p] - l2) * highCutA + l2);
        const float l4 = Flush((b.espBpfLp4[p] - l3) * highCutA + l3);
        b.espBpfLp1[p] = l1;
        b.espBpfLp2[p] = l2;
        b.espBpfLp3[p] = l3;
        b.espBpfLp4[p] = l4;
        b.espBpfOut[p] = 0.2125984f * l4;
    }

    if (!converter)
        return;
    // Frequency to voltage: whenever the band-pass input and output disagree
    // in sign the integrator restarts, and its rise makes a pulse; the
    // smoothed pulse density grows with the input frequency.
    const float highCutB = value_[HighCutB] - 1.0f;
    const float cvAdjust = value_[CvAdjust] - 1.0f;
    const float converterPole = constants_.converterPole;
    for (int32_t p = 0; p < kN; ++p) {
        const float q = Clamp1(1000000.0f * b.espBpfLp4[p]);
        const float start = b.espBpfHp2[p] * q < 0.0f ? 0.0f : b.espConvInt[p];
        const float z = Flush((start - q) * converterPole + q);
        b.espConvInt[p] = z;
        const float pulse = std::fabs(z) <= 0.69f ? 1.0f : 0.0f;
        const float m1 = Flush((b.espConvLp1[p] - pulse) * highCutB + pulse);
        const float m2 = Flush((b.espConvLp2[p] - m1) * highCutB + m1);
        b.espConvLp1[p] = m1;
        b.espConvLp2[p] = m2;
        b.espFvOut[p] = cvAdjust * m2;
    }
}

void ExtSignalProcessor::CleanupBlock(VoiceBlock& b)
{
    for (int32_t lane = 0; lane < kLanesPerBlock; ++lane)
        ResetLane(b, lane);
}

void ExtSignalProcessor::EndCleanup()
{
    active_ = false;
    envelopeHigh_ = false;
    triggered_ = false;
}

}  // namespace pelm::z4410

namespace pelm::z4410::halvo {

void CHalvoDsp::StepEsp()
{
    // Voice block 0's input decides for all: every block is patched alike.
    if (signals_.Input(0, kJackEspSignalIn) == nullptr) {
        if (esp_.NeedsCleanup()) {
            for (int32_t b = 0; b < layout_.blocksInUse; ++b)
                esp_.CleanupBlock(blocks_[b]);
            esp_.EndCleanup();
            SetStatus(kStatusEspEnvelope, 0);
            SetStatus(kStatusEspTrigger, 0);
        }
        return;
    }

    esp_.BeginSample();
    const bool converter = patch_.OutputConnected(kJackEspFvConvCvOut);
    const bool bandPass = converter || patch_.OutputConnected(kJackEspBpfOut);
    for (int32_t b = 0; b < layout_.blocksInUse; ++b) {
        const float* source = signals_.Input(b, kJackEspSignalIn);
        alignas(16) float input[kLanesPerBlock] = {};
        if (source != nullptr)
            std::copy(source, source + kLanesPerBlock, input);
        // The effect-input edition adds its routed stereo input to `input` here.
        esp_.StepBlock(blocks_[b], input, bandPass, converter);
    }
    SetStatus(kStatusEspEnvelope, esp_.EnvelopeHigh() ? 1 : 0);
    SetStatus(kStatusEspTrigger, esp_.Triggered() ? 1 : 0);
}

}  // namespace pelm::z4410::halvo
