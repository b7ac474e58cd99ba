#include "effects/FxFennikFeedbackReverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/FxDelayRing.h"
#include "effects/FxSmoothing.h"
#include "engine/DspMath.h"

namespace pelm::plugin::effect {

using pelm::synth::Clamp;
using pelm::synth::FlushDenormal;
using pelm::synth::RingCapLength;

// Fields: 0 unused; 1 initial input gain (halved); 2 high-shelf gain; 3 low-shelf gain;
// 4 high-shelf frequency; 5 low-shelf frequency; 6 direct send into diffusion line 0;
// 7 pre-delay; 8 feedback gain; 9 pitch in semitones; 10 pitch in cents; 11, 13, 15
// modulator rates and 12, 14 modulation depths (the modulators are never advanced, so
// these stay without effect); 16 diffusion offset.
const float FeedbackReverbPresetTable[kFeedbackReverbTypeCount][kFeedbackReverbPresetFields] = {
    {1, 0.5f, 0.503937f, 1, 0.503937f, 0.708661f, 0, 1, 0, 0, 0, 0, 0.787402f, 0.23622f, 0.362205f, 0.503937f,
     0.787402f},
    {1, 0.5f, 0.299213f, 0.503937f, 0.740157f, 0.503937f, 0.511811f, 0.984252f, 1, 12, 0, 0.503937f, 0, 0.503937f, 0,
     0.748031f, 0.566929f},
    {1, 0.5f, 0.15748f, 0.96063f, 0.80315f, 0.787402f, 0.629921f, 0.866142f, 1, -12, 0, 0.19685f, 0.0866142f,
     0.110236f, 0.19685f, 0.748031f, 0.850394f},
    {1, 0.5f, 0.480315f, 0.629921f, 0.637795f, 0.818898f, 0.779528f, 0.84252f, 1, 2, 10, 0.362205f, 0.929134f,
     0.913386f, 0.291339f, 0.748031f, 0.716535f},
};

// Indexed by the type number; the type parameter maps 0..1 onto these four entries.
const char* const FeedbackReverbTypeNames[kFeedbackReverbTypeCount] = {"Space", "Riser", "Submarine", "Horror"};

namespace {

const FeedbackReverbParamInfo kParamInfo[FennikFeedbackReverb::kParameterCount] = {
    {1, "Type", FeedbackReverbTypeNames, nullptr, 4, 1.0f, 0.333333f},
    {1, "Shft Dly Time", nullptr, nullptr, 1001, 1.0f, 1.0f},
    {1, "Time", nullptr, nullptr, 1001, 1.0f, 0.5f},
    {1, "Tone", nullptr, nullptr, 1001, 1.0f, 0.81f},
    {1, "Level", nullptr, nullptr, 1001, 1.0f, 1.0f},
};

// Loop times of the four network lines (their 48 kHz lengths minus one, in seconds).
constexpr float kNetworkTau[pelm::synth::kCombCount] = {0.14795834f, 0.13795833f, 0.123958334f, 0.11495833f};
constexpr float kDiffusionCoefficients[pelm::synth::kAllPassCount] = {-0.5570068f, -0.5169983f, -0.5369873f,
                                                                      -0.5390015f};
constexpr uint32_t kDiffusionTaps48k[4] = {1395, 2603, 1850, 1135};
constexpr uint32_t kNetworkLengths48k[4] = {7103, 6623, 5951, 5519};
constexpr uint32_t kOutputTapsA48k[4] = {2778, 2634, 1914, 1194};
constexpr uint32_t kOutputTapsB48k[4] = {3594, 1674, 1434, 714};

constexpr float kLevelSmoothing = 0.003112887f;  // per control tick: about 20,500 samples
constexpr float kNetworkInputGain = 0.666f;
constexpr float kFeedbackSend = 0.25f;
constexpr float kLimiterThreshold = 0.8f;

constexpr uint32_t kPreDelayFloats = FennikFeedbackReverb::kPreDelayMask + 1;
constexpr uint32_t kNetworkFloats = (FennikFeedbackReverb::kNetworkMask + 1) * 4;
constexpr uint32_t kDiffusionFloats = (FennikFeedbackReverb::kDiffusionMask + 1) * 4;
// The four regions must tile the buffer exactly, so changing a mask or the shifter length without
// the buffer size stops compilation.
static_assert(kPreDelayFloats + kNetworkFloats + kDiffusionFloats + FeedbackPitchShifter::kMaxLength ==
              FennikFeedbackReverb::kBufferLength);

// Evaluated in double and rounded once to float.
float Tan(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }

// Corners stay below Nyquist: at low host rates a corner above it would give a
// negative tangent and an unstable shelf.
float DesignFrequency(float hz, float sampleRate) { return std::min(hz, 0.49f * sampleRate); }

// Preset shelf gain: +3 dB at the top of the knob, -24 dB (squared) at the bottom.
float PresetShelfGain(float x) {
    // For example, x = 1 gives +3 dB (about 1.41), x = 0.5 gives 0 dB (1.0) and x = 0 gives -24 dB
    // (about 0.063).
    const float d = 2.0f * (x - 0.5f);
    const float db = d >= 0.0f ? 3.0f * d : -24.0f * d * d;
    return static_cast<float>(std::pow(10.0, static_cast<double>(db / 20.0f)));
}

// x = 0 gives 100 Hz and x = 1 gives 9900 Hz; 0.503937 gives about 2589 Hz.
float PresetShelfFrequency(float x) { return x * x * 9800.0f + 100.0f; }

uint32_t ScaledLength(float r, uint32_t length, uint32_t mask) {
    // The truncated product goes through RingCapLength with the line's mask; at 44100 Hz, r is
    // 0.91875, so 7103 becomes 6525.
    return RingCapLength(static_cast<uint32_t>(r * static_cast<float>(length)), mask);
}

}  // namespace

// --- feedback conditioning ---

void FeedbackDcBlocker::Design(float sampleRate) {
    // A 40 Hz one-pole high-pass, designed at the host rate.
    pelm::synth::FilterCoefficients c;
    pelm::synth::OnePoleHighPassCoefficients(40.0f, c, sampleRate);
    a = c.a1;
    b = c.b0;
}

float FeedbackDcBlocker::Process(float x) {
    // The input difference removes DC, while a decays the previous output.
    output = FlushDenormal(a * output + b * (x - input));
    input = x;
    return output;
}

float FeedbackLimiter::Process(float x) {
    // The held level halves every sample, so a peak is soon forgotten, and the gain is recomputed
    // at the next sample louder than the held level.
    envelope *= 0.5f;
    const float magnitude = std::fabs(x);
    if (magnitude > envelope) {
        envelope = magnitude;
        // For example, a peak of 1.2 gives 1 / 1.4, so it comes out at about 0.857; while the held
        // level is at or below 0.8, samples pass unchanged.
        gain = 1.0f / (magnitude - kLimiterThreshold + 1.0f);
    }
    return envelope > kLimiterThreshold ? x * gain : x;
}

// --- engine ---

FennikFeedbackReverb::FennikFeedbackReverb(float* buffer) {
    m_buffer = buffer;
    // Every parameter gets its default before Clear, and Clear applies the type preset again once
    // the taps are scaled.
    for (int32_t id = 0; id < kParameterCount; ++id) SetParameter(id, kParamInfo[id].defaultValue);
    Clear();
}

const FeedbackReverbParamInfo* FennikFeedbackReverb::GetParameterInfo(int32_t id) {
    return id >= 0 && id < kParameterCount ? &kParamInfo[id] : nullptr;
}

void FennikFeedbackReverb::AttachBuffer(float* buffer) {
    m_buffer = buffer;
    // Dropping the old pointers makes ProcessFrame output silence until Clear lays out the new
    // buffer.
    m_predelayLine = nullptr;
    m_networkLines = nullptr;
    m_diffusionLines = nullptr;
    m_shifter.AttachBuffer(nullptr);
}

void FennikFeedbackReverb::SetParameter(int32_t id, float value) {
    switch (id) {
        case kFeedbackReverbType:
            // Rounds value * 3 to the nearest type; the default 0.333333 gives 1.4999, which is
            // type 1.
            m_type = std::clamp(static_cast<int32_t>(value * 3.0f + 0.5f), 0, kFeedbackReverbTypeCount - 1);
            ApplyTypePreset();
            break;
        case kFeedbackReverbShiftLength:
            // Value 0 gives 0.25 of the ring (1024 samples); value 1 gives all 4096.
            m_shiftLength = value * 0.75f + 0.25f;
            m_shifter.SetLength(static_cast<uint32_t>(static_cast<float>(FeedbackPitchShifter::kMaxLength) *
                                                      std::clamp(m_shiftLength, 0.0f, 1.0f)));
            break;
        case kFeedbackReverbTime:
            m_timeValue = value;
            // Value 0..1 becomes 0.1..127.0, which ControlTick truncates into a decay-table step;
            // the default 0.5 gives 63.55, step 63.
            m_time = value * 126.9f + 0.1f;
            break;
        case kFeedbackReverbTone: {
            // Value 0 gives 100 Hz and 1 gives 20000 Hz; the default 0.81 gives 16219 Hz,
            // truncated to whole hertz and converted at the current rate.
            const auto hz = static_cast<int32_t>(value * 19900.0f + 100.0f);
            m_toneCoefficient = pelm::synth::CombDampingCoefficient(static_cast<float>(hz), m_sampleRate);
            if (m_networkLength[0] != 0) m_inverseNetworkLength0 = 1.0f / static_cast<float>(m_networkLength[0]);
            break;
        }
        case kFeedbackReverbLevel:
            m_levelTarget = value;
            break;
        default:
            break;
    }
}

void FennikFeedbackReverb::BuildDecayTables() {
    for (int i = 0; i < kDecaySteps; ++i) {
        // Step i maps to a decay time starting at 0.1 s, rising in 9.9/127 s steps; step 63 is
        // about 5.01 s.
        const float seconds = static_cast<float>(i) / 127.0f * 9.9f + 0.1f;
        float gains[pelm::synth::kCombCount];
        pelm::synth::CombDecayGains(kNetworkTau, seconds, gains);
        // Clamping each gain to ±1 keeps a line's feedback at or below unity.
        for (int k = 0; k < pelm::synth::kCombCount; ++k) m_decay[k][i] = Clamp(gains[k], -1.0f, 1.0f);
    }
}

void FennikFeedbackReverb::Clear() {
    m_writeIndex = 0;
    BuildDecayTables();
    for (int k = 0; k < 4; ++k) m_diffusionCoefficient[k] = kDiffusionCoefficients[k];

    // All lengths are given for 48 kHz and are scaled here by the rate ratio.
    const float r = m_sampleRate / 48000.0f;
    for (int k = 0; k < 4; ++k) {
        m_diffusionTap[k] = ScaledLength(r, kDiffusionTaps48k[k], kDiffusionMask);
        m_networkLength[k] = ScaledLength(r, kNetworkLengths48k[k], kNetworkMask);
        m_outputTapA[k] = ScaledLength(r, kOutputTapsA48k[k], kNetworkMask);
        m_outputTapB[k] = ScaledLength(r, kOutputTapsB48k[k], kNetworkMask);
    }
    // The line-length ratios of the damping follow the lengths now in use.
    m_inverseNetworkLength0 = m_networkLength[0] != 0 ? 1.0f / static_cast<float>(m_networkLength[0]) : 0.0f;
    m_dcBlocker.Design(m_sampleRate);

    if (m_buffer != nullptr) {
        // Zeroes the whole buffer and carves it into regions in the order the static_assert sums
        // them.
        std::memset(m_buffer, 0, kBufferLength * sizeof(float));
        m_predelayLine = m_buffer;
        m_networkLines = m_predelayLine + kPreDelayFloats;
        m_diffusionLines = m_networkLines + kNetworkFloats;
        m_shifter.AttachBuffer(m_diffusionLines + kDiffusionFloats);
    }
    // Runs even without a buffer; in that case the shifter skips its ring and outputs 0.
    m_shifter.Clear();

    // Must come after the tap scaling, because UpdateDiffusionReads adds the preset's offset to
    // the new taps.
    ApplyTypePreset();
    m_dcBlocker.input = 0.0f;
    m_dcBlocker.output = 0.0f;
    m_feedback = 0.0f;
    m_shelfInput1 = 0.0f;
    m_shelfOutput1[0] = 0.0f;
    m_shelfOutput1[1] = 0.0f;
    m_outputSumA = 0.0f;
    m_outputSumB = 0.0f;
    for (int k = 0; k < 4; ++k) {
        m_diffusionOutput[k] = 0.0f;
        m_dampingState[k] = 0.0f;
    }
}

void FennikFeedbackReverb::ApplyTypePreset() {
    const float* row = FeedbackReverbPresetTable[m_type];
    m_inputGain = row[1] * 0.5f;
    m_shelfGain[1] = PresetShelfGain(row[2]);
    m_shelfGain[0] = PresetShelfGain(row[3]);
    m_shelfFrequency[1] = PresetShelfFrequency(row[4]);
    m_shelfFrequency[0] = PresetShelfFrequency(row[5]);
    UpdateToneFilters();
    m_directSend = row[6];
    // Row 7 squared times 0.2 s; Space (row 7 = 1) at 48 kHz gives 9601 samples before
    // RingCapLength.
    m_predelayLength =
        RingCapLength(static_cast<uint32_t>(row[7] * row[7] * 0.2f * m_sampleRate + 1.5f), kPreDelayMask);
    m_feedbackGain = row[8];
    // Converts to octaves: Riser's 12 semitones is one octave up, and Submarine's -12 is one
    // octave down.
    m_feedbackPitch = row[9] / 12.0f + row[10] / 1200.0f;
    // The offset runs from 30 to 100 samples; Space's 0.787402 gives 85.1, which is truncated to
    // 85 where it is used.
    m_diffusionOffset = row[16] * 70.0f + 30.0f;
    UpdateDiffusionReads();
}

void FennikFeedbackReverb::UpdateToneFilters() {
    const float fs = m_sampleRate;
    {
        // Low shelf: gain g at 0 Hz, 1 at Nyquist.
        const float g = m_shelfGain[0];
        const float k = Tan(3.1415927f * DesignFrequency(m_shelfFrequency[0], fs) / fs);
        Shelf& s = m_shelf[0];
        // The boost branch has DC gain (b0 + b1) / (1 - a1) = m / k = g and Nyquist gain 1; the
        // cut branch uses m = k / g, so its DC gain k / m is also g.
        if (g >= 1.0f) {
            const float m = k * g;
            s = {(m + 1.0f) / (k + 1.0f), (m - 1.0f) / (k + 1.0f), (1.0f - k) / (k + 1.0f)};
        } else {
            const float m = k / g;
            s = {(k + 1.0f) / (m + 1.0f), (k - 1.0f) / (m + 1.0f), (1.0f - m) / (m + 1.0f)};
        }
    }
    {
        // High shelf: 1 at 0 Hz, gain g at Nyquist.
        const float g = m_shelfGain[1];
        // The cotangent and the flipped signs of b1 and a1 mirror the low shelf, putting gain 1 at
        // DC and g at Nyquist.
        const float k = Tan(1.5707964f - 3.1415927f * DesignFrequency(m_shelfFrequency[1], fs) / fs);
        Shelf& s = m_shelf[1];
        if (g >= 1.0f) {
            const float m = k * g;
            s = {(m + 1.0f) / (k + 1.0f), (1.0f - m) / (k + 1.0f), (k - 1.0f) / (k + 1.0f)};
        } else {
            const float m = k / g;
            s = {(k + 1.0f) / (m + 1.0f), (1.0f - k) / (m + 1.0f), (m - 1.0f) / (m + 1.0f)};
        }
    }
}

void FennikFeedbackReverb::UpdateDiffusionReads() {
    const uint32_t offset = static_cast<uint32_t>(m_diffusionOffset) & 0xFFFFu;
    m_diffusionRead[0] = RingCapLength(m_diffusionTap[0] + offset, kDiffusionMask);
    m_diffusionRead[1] = RingCapLength(m_diffusionTap[1] + offset, kDiffusionMask);
    m_diffusionRead[2] = m_diffusionTap[2];
    m_diffusionRead[3] = m_diffusionTap[3];
}

void FennikFeedbackReverb::ControlTick() {
    // Truncates the time value to a table step, clamped to the table's range.
    const int index = std::clamp(static_cast<int>(m_time), 0, kDecaySteps - 1);
    for (int k = 0; k < 4; ++k) m_lineFeedback[k] = m_decay[k][index];
    m_damping[0] = Clamp(m_toneCoefficient, -1.0f, 1.0f);
    for (int k = 1; k < 4; ++k) {
        m_damping[k] =
            Clamp(m_toneCoefficient * static_cast<float>(m_networkLength[k]) * m_inverseNetworkLength0, -1.0f, 1.0f);
    }
    m_inputGain = 1.0f;
    // One one-pole step toward the level target per tick.
    m_smoothedLevel += kLevelSmoothing * (m_levelTarget - m_smoothedLevel);
}

void FennikFeedbackReverb::Process(float** inputs, float** outputs, int32_t frames, int32_t channels) {
    // Mono runs with a silent right input and writes only the left output; each frame's inputs are
    // read before its outputs are written, so in-place buffers work.
    if (channels < 1) return;
    for (int32_t i = 0; i < frames; ++i) {
        float left = inputs[0][i];
        float right = channels >= 2 ? inputs[1][i] : 0.0f;
        ProcessFrame(left, right);
        outputs[0][i] = left;
        if (channels >= 2) outputs[1][i] = right;
    }
}

void FennikFeedbackReverb::ProcessFrame(float& left, float& right) {
    if (m_predelayLine == nullptr) {
        left = 0.0f;
        right = 0.0f;
        return;
    }
    // The counter starts a tick on the first frame and again every kControlInterval frames.
    if (m_controlCounter % kControlInterval == 0) ControlTick();
    ++m_controlCounter;
    const uint32_t w = m_writeIndex;

    const float x = m_inputGain * m_smoothedLevel * (left + right);

    // The previous sample's shifted feedback, without DC and held below 1.
    const float h = m_limiter.Process(m_dcBlocker.Process(m_feedback));

    // Tone: low shelf, then high shelf.
    const float low = FlushDenormal(m_shelf[0].b0 * x + m_shelf[0].b1 * m_shelfInput1 + m_shelf[0].a1 * m_shelfOutput1[0]);
    // The high shelf's previous input is the low shelf's previous output, so it keeps no input
    // history of its own.
    const float xf =
        FlushDenormal(m_shelf[1].b0 * low + m_shelf[1].b1 * m_shelfOutput1[0] + m_shelf[1].a1 * m_shelfOutput1[1]);
    m_shelfInput1 = x;
    m_shelfOutput1[0] = low;
    m_shelfOutput1[1] = xf;

    m_predelayLine[w & kPreDelayMask] = xf + kFeedbackSend * h;
    // The rings are written at a falling index, so w plus a length reads the sample written that
    // many frames ago; the same holds for every line below.
    const float p = m_predelayLine[(w + m_predelayLength) & kPreDelayMask];

    // Diffusion: line 0 takes the feed, 1 the output of 0, 2 and 3 the network's tap sums.
    const float inputs[4] = {xf * m_directSend + p, m_diffusionOutput[0], m_outputSumA, m_outputSumB};
    float o[4];
    for (int k = 0; k < 4; ++k) {
        // The four lines are interleaved: slot times 4 plus the line number.
        const float d = m_diffusionLines[((w + m_diffusionRead[k]) & kDiffusionMask) * 4 + k];
        const pelm::synth::FxAllPassStep step = pelm::synth::AllPassStep(inputs[k], m_diffusionCoefficient[k], d);
        m_diffusionLines[(w & kDiffusionMask) * 4 + k] = step.stored;
        o[k] = Clamp(step.output, -1.0f, 1.0f);
        m_diffusionOutput[k] = o[k];
    }

    m_shifter.SetPitch(m_feedbackPitch);
    const float shifted = m_shifter.Process(o[2] + o[3]);
    // A longer time raises the feedback by up to 1.2x; Space's feedback gain of 0 removes it.
    m_feedback = (1.0f + 0.2f * m_timeValue) * m_feedbackGain * shifted;

    const float c = kNetworkInputGain * o[1];
    for (int k = 0; k < 4; ++k) {
        const float z = m_networkLines[((w + m_networkLength[k]) & kNetworkMask) * 4 + k] * m_lineFeedback[k] + c;
        m_networkLines[(w & kNetworkMask) * 4 + k] = pelm::synth::DampedCombStep(m_damping[k], z, m_dampingState[k]);
    }

    auto tap = [&](int k, uint32_t offset) { return m_networkLines[((w + offset) & kNetworkMask) * 4 + k]; };
    m_outputSumA = 0.5f * (tap(0, m_outputTapA[0]) + tap(1, m_outputTapA[1]) + tap(2, m_outputTapA[2]) +
                           tap(3, m_outputTapA[3]));
    m_outputSumB = 0.5f * (tap(0, m_outputTapB[0]) + tap(1, m_outputTapB[1]) + tap(2, m_outputTapB[2]) +
                           tap(3, m_outputTapB[3]));

    left = o[2];
    right = o[3];
    // The unsigned index wraps from 0 to the maximum, and each ring masks it on use.
    m_writeIndex = w - 1u;
}

}  // namespace pelm::plugin::effect
