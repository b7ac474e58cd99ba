#pragma once
// The Feedback Reverb engine: a reverb whose tail is fed back through a pitch
// shifter, so each repeat rises or falls in pitch. Mono feed (both inputs summed)
// through two shelves and a pre-delay, four diffusing all-passes, a four-line
// damped feedback network, and the shifted feedback of the output all-passes
// conditioned by a DC blocker and a soft limiter. Four character presets
// ("Space", "Riser", "Submarine", "Horror") set everything but time, tone and level.
//
// The engine keeps its parameters and filter states itself; its delay lines live in
// a buffer the owner provides (the effect's work area), zeroed and split by Clear.

#include <cstdint>

#include "effects/FxAllPassDiffuser.h"
#include "effects/FxCombBank.h"
#include "effects/FxFeedbackPitchShifter.h"

namespace pelm::plugin::effect {

inline constexpr int kFeedbackReverbLines = 4;

// One row of the engine's parameter descriptors.
struct FeedbackReverbParamInfo {
    uint32_t kind;                   // 1
    const char* name;
    const char* const* valueNames;   // the type names for id 0, else null
    const char* label;               // none
    uint32_t steps;
    float maximum;
    float defaultValue;
};

enum FeedbackReverbParamId : int32_t {
    kFeedbackReverbType = 0,
    kFeedbackReverbShiftLength = 1,  // "Shft Dly Time", not offered to the user
    kFeedbackReverbTime = 2,
    kFeedbackReverbTone = 3,
    kFeedbackReverbLevel = 4,
};

inline constexpr int kFeedbackReverbTypeCount = 4;
inline constexpr int kFeedbackReverbPresetFields = 17;
// One row per type; field meanings at ApplyTypePreset.
extern const float FeedbackReverbPresetTable[kFeedbackReverbTypeCount][kFeedbackReverbPresetFields];
extern const char* const FeedbackReverbTypeNames[kFeedbackReverbTypeCount];

// 40 Hz DC-blocking high-pass on the fed-back signal (the output state flushed around 1.0).
struct FeedbackDcBlocker {
    float a = 0.0f, b = 0.0f;
    float input = 0.0f, output = 0.0f;

    void Design(float sampleRate);
    float Process(float x);
};

// Soft limiter of the fed-back signal: a peak envelope that halves every sample; while
// it is above 0.8 the signal is scaled by 1 / (peak + 0.2), so it stays below 1.
struct FeedbackLimiter {
    float envelope = 0.0f;
    float gain = 5.0f;

    float Process(float x);
};

class FennikFeedbackReverb {
public:
    static constexpr uint32_t kBufferLength = 331776;
    static constexpr int32_t kParameterCount = 5;
    static constexpr uint32_t kPreDelayMask = 131071;
    static constexpr uint32_t kNetworkMask = 32767;
    static constexpr uint32_t kDiffusionMask = 16383;
    static constexpr int kDecaySteps = 128;
    static constexpr uint32_t kControlInterval = 64;

    // buffer: kBufferLength floats (or null until AttachBuffer). Runs Clear.
    explicit FennikFeedbackReverb(float* buffer);

    uint32_t GetBufferLength() const { return kBufferLength; }
    const char* GetName() const { return "Feedback Reverb"; }
    int32_t GetParameterCount() const { return kParameterCount; }
    // Descriptor of engine id 0..4, or null.
    static const FeedbackReverbParamInfo* GetParameterInfo(int32_t id);

    // Points the engine at another buffer; Clear must run before the next Process.
    void AttachBuffer(float* buffer);
    // Stored only: the delay lengths and the DC blocker follow at the next Clear, the
    // tone, pre-delay and shelves when they are next set.
    void SetSampleRate(float rate) { m_sampleRate = rate; }
    void SetParameter(int32_t id, float value);
    void Clear();

    // frames samples of `channels` channels (2: stereo; 1: left in, left out); may run in place.
    void Process(float** inputs, float** outputs, int32_t frames, int32_t channels);
    // One stereo frame in place.
    void ProcessFrame(float& left, float& right);

    // Read-only views for meters and tests.
    float SampleRate() const { return m_sampleRate; }
    int32_t Type() const { return m_type; }
    uint32_t NetworkLength(int k) const { return m_networkLength[k]; }
    uint32_t PredelayLength() const { return m_predelayLength; }
    float FeedbackPitch() const { return m_feedbackPitch; }
    float FeedbackGain() const { return m_feedbackGain; }
    float DiffusionOffset() const { return m_diffusionOffset; }
    float DirectSend() const { return m_directSend; }
    float InputGain() const { return m_inputGain; }
    float SmoothedLevel() const { return m_smoothedLevel; }
    float LineFeedbackGain(int k) const { return m_lineFeedback[k]; }
    float LineDamping(int k) const { return m_damping[k]; }
    float DecayGain(int table, int index) const { return m_decay[table][index]; }
    float ToneCoefficient() const { return m_toneCoefficient; }
    float ShelfGain(int band) const { return m_shelfGain[band]; }          // 0 low, 1 high
    float ShelfFrequency(int band) const { return m_shelfFrequency[band]; }
    const FeedbackPitchShifter& Shifter() const { return m_shifter; }

private:
    struct Shelf {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    };

    void BuildDecayTables();
    void ApplyTypePreset();
    void UpdateToneFilters();
    void UpdateDiffusionReads();
    void ControlTick();

    float m_sampleRate = 44100.0f;
    int32_t m_type = 1;
    uint32_t m_writeIndex = 0;
    uint32_t m_controlCounter = 0;

    // Parameter targets.
    float m_time = 63.55f;   // 0.1 .. 127: the decay-table index
    float m_toneCoefficient = 0.0f;
    float m_inverseNetworkLength0 = 0.0f;
    float m_levelTarget = 1.0f;
    float m_timeValue = 0.5f;
    float m_feedbackPitch = 0.0f;  // octaves
    float m_shiftLength = 1.0f;

    float m_smoothedLevel = 0.0f;
    float m_inputGain = 0.0f;

    float* m_buffer = nullptr;
    float* m_predelayLine = nullptr;
    float* m_networkLines = nullptr;   // 4 interleaved
    float* m_diffusionLines = nullptr; // 4 interleaved

    float m_decay[kFeedbackReverbLines][kDecaySteps] = {};
    float m_diffusionCoefficient[kFeedbackReverbLines] = {};
    uint32_t m_diffusionTap[kFeedbackReverbLines] = {};
    uint32_t m_diffusionRead[kFeedbackReverbLines] = {};  // taps plus the diffusion offset, capped
    uint32_t m_networkLength[kFeedbackReverbLines] = {};
    uint32_t m_outputTapA[kFeedbackReverbLines] = {};
    uint32_t m_outputTapB[kFeedbackReverbLines] = {};
    float m_damping[kFeedbackReverbLines] = {};
    float m_lineFeedback[kFeedbackReverbLines] = {};
    float m_dampingState[kFeedbackReverbLines] = {};
    float m_diffusionOutput[kFeedbackReverbLines] = {};
    float m_outputSumA = 0.0f;  // the previous sample's network tap sums, fed to all-passes 2 and 3
    float m_outputSumB = 0.0f;

    // Tone: low shelf then high shelf, first order.
    float m_shelfGain[2] = {1.0f, 1.0f};
    float m_shelfFrequency[2] = {100.0f, 100.0f};
    Shelf m_shelf[2];
    float m_shelfInput1 = 0.0f;
    float m_shelfOutput1[2] = {};

    FeedbackDcBlocker m_dcBlocker;
    FeedbackLimiter m_limiter;
    float m_feedback = 0.0f;  // the shifter's output of the previous sample, scaled
    uint32_t m_predelayLength = 1;
    float m_diffusionOffset = 30.0f;
    float m_directSend = 0.0f;
    float m_feedbackGain = 0.0f;
    FeedbackPitchShifter m_shifter;
};

}  // namespace pelm::plugin::effect
