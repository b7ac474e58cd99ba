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
    const float gain = value_[Gain] - 1.0f;
    const float pole = value_[InputPole] - 1.0f;
    const float threshold = value_[Threshold] - 1.0f;
    const float lowCut = value_[LowCut] - 1.0f;
    const float bandScale = (lowCut + 1.0f) * 0.5f;
    const float highCutA = value_[HighCutA] - 1.0f;
    const float highCutB = value_[HighCutB] - 1.0f;
    const float cvAdjust = value_[CvAdjust] - 1.0f;
    const float c = constants_.inputHighPole;
    const float inputScale = (c + 1.0f) * 0.5f;

    for (int32_t lane = 0; lane < kLanesPerBlock; ++lane) {
        // Input level plus a floor of noise, clipped, then a DC-blocking high-pass.
        const float x = Flush(input[lane] * gain + 0.0001f * b.whiteNoise[lane]);
        const float xc = Flush(Clamp1(x) * inputScale);
        b.espHpOut[lane] = Flush(b.espHpOut[lane] * c + (xc - b.espHpInPrev[lane]));
        b.espHpInPrev[lane] = xc;
        // Preamplifier bandwidth: more gain, less bandwidth.
        b.espPre[lane] = Flush((b.espPre[lane] - b.espHpOut[lane]) * pole + b.espHpOut[lane]);
        const float amp = Clamp1(b.espPre[lane]);
        b.espAmpOut[lane] = 0.10931174f * amp;

        // Envelope follower on the positive half: fast attack, slow release.
        const float r = std::max(amp, 0.0f);
        const float k = r > b.espFollower[lane] ? constants_.attack : constants_.release;
        b.espFollower[lane] = Flush((b.espFollower[lane] - r) * k + r);
        const float e = Clamp1(2.0f * b.espFollower[lane]);
        b.espEnvOut[lane] = 0.5f * e;
        if (e > kEnvelopeStatusLevel)
            envelopeHigh_ = true;

        // Trigger, active low, with hysteresis around the threshold.
        float& trigger = b.espTrigOut[lane];
        if (trigger == 0.0f)
            trigger = e > threshold - kHysteresis ? 0.0f : kEspTriggerIdle;
        else if (e >= threshold + kHysteresis)
            trigger = 0.0f;
        if (trigger == 0.0f)
            triggered_ = true;

        if (!bandPass)
            continue;
        // Band-pass: two high-pass and four low-pass one-pole stages.
        const float u = Flush(amp * 0.5952381f * bandScale);
        b.espBpfHp1[lane] = Flush(lowCut * b.espBpfHp1[lane] + (u - b.espBpfIn1Prev[lane]));
        b.espBpfIn1Prev[lane] = u;
        const float v = Flush(bandScale * b.espBpfHp1[lane]);
        b.espBpfHp2[lane] = Flush(lowCut * b.espBpfHp2[lane] + (v - b.espBpfIn2Prev[lane]));
        b.espBpfIn2Prev[lane] = v;
        const float h2 = b.espBpfHp2[lane];
        b.espBpfLp1[lane] = Flush((b.espBpfLp1[lane] - h2) * highCutA + h2);
        b.espBpfLp2[lane] = Flush((b.espBpfLp2[lane] - b.espBpfLp1[lane]) * highCutA + b.espBpfLp1[lane]);
        b.espBpfLp3[lane] = Flush((b.espBpfLp3[lane] - b.espBpfLp2[lane]) * highCutA + b.espBpfLp2[lane]);
        b.espBpfLp4[lane] = Flush((b.espBpfLp4[lane] - b.espBpfLp3[lane]) * highCutA + b.espBpfLp3[lane]);
        b.espBpfOut[lane] = 0.2125984f * b.espBpfLp4[lane];

        if (!converter)
            continue;
        // Frequency to voltage: whenever the band-pass input and output
        // disagree in sign the integrator restarts, and its rise makes a
        // pulse; the smoothed pulse density grows with the input frequency.
        const float q = Clamp1(1000000.0f * b.espBpfLp4[lane]);
        if (h2 * q < 0.0f)
            b.espConvInt[lane] = 0.0f;
        b.espConvInt[lane] = Flush((b.espConvInt[lane] - q) * constants_.converterPole + q);
        const float pulse = std::fabs(b.espConvInt[lane]) <= 0.69f ? 1.0f : 0.0f;
        b.espConvLp1[lane] = Flush((b.espConvLp1[lane] - pulse) * highCutB + pulse);
        b.espConvLp2[lane] = Flush((b.espConvLp2[lane] - b.espConvLp1[lane]) * highCutB + b.espConvLp1[lane]);
        b.espFvOut[lane] = cvAdjust * b.espConvLp2[lane];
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
