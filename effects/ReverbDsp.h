#pragma once
// The engine of the four reverb types (Hall, Smooth Hall, Wet Plate, Dry Plate).
// Both inputs are summed to one mono feed, coloured by a fixed two-section
// equaliser and the user's pre-EQ shelves, delayed by the pre-delay (plus a
// direct "thru" part), diffused by two all-passes in series and fed to four
// parallel damped combs; two sets of four comb taps pass one all-pass each to
// form the left and the right wet signal. The types differ only in their
// FxReverbType table; each type class (HallReverbDsp .. DryPlateReverbDsp) only names its table.

#include <array>
#include <cstdint>

#include "effects/FxAllPassDiffuser.h"
#include "effects/FxCombBank.h"
#include "effects/FxParamDescriptor.h"
#include "effects/FxReverbParams.h"
#include "effects/FxSection.h"
#include "effects/ReverbFrameDsp.h"

namespace pelm::synth {

enum class FxReverbSectionKind { kPass, kPeaking, kLowShelf, kHighShelf };

// One fixed equaliser section of a type (peaking sections have Q 2).
struct FxReverbFixedSection {
    FxReverbSectionKind kind;
    float frequency;
    float gain;  // linear
};

// Lengths in samples at 48 kHz; tau are the comb loop times (C - 1) / 48000 in seconds.
struct FxReverbType {
    std::array<FxParamDescriptor, kReverbOwnParamCount> params;
    int32_t allPassLength[kAllPassCount];
    float allPassCoefficient[kAllPassCount];
    int32_t combLength[kCombCount];
    float tau[kCombCount];
    int32_t tapA[kCombCount];  // left output taps on combs 0..3
    int32_t tapB[kCombCount];  // right output taps
    FxReverbFixedSection section[2];
};

// The seven parameter rows; only the Reverb Time default and the High Damp range
// and default differ between the types.
constexpr std::array<FxParamDescriptor, kReverbOwnParamCount> ReverbParamRows(float timeDefault, float dampMin,
                                                                             float dampDefault) {
    return {{
        {"Reverb Time", "s", 0.1f, 10.0f, timeDefault, FxDisplayKind::kFormat2x3},
        {"High Damp", "Hz", dampMin, 20001.0f, dampDefault, FxDisplayKind::kFrequencyThru},
        {"Pre Delay", "ms", 0.0f, 200.0f, 60.0f, FxDisplayKind::kFormat3x1},
        {"Pre Delay Thru", "%", 0.0f, 100.0f, 20.0f, FxDisplayKind::kFormat3x1},
        {"Pre EQ Trim", "dB", -24.0f, 0.0f, 0.0f, FxDisplayKind::kSigned2x2},
        {"Pre EQ Low Gain", "dB", -15.0f, 15.0f, 0.0f, FxDisplayKind::kSigned2x2},
        {"Pre EQ High Gain", "dB", -15.0f, 15.0f, 0.0f, FxDisplayKind::kSigned2x2},
    }};
}

// All-pass coefficients are 16-bit fractions.
constexpr float AllPassFraction(int32_t n) { return static_cast<float>(n) / 32768.0f; }

// The reverb's state at the start of the effect memory. The ring (1 MiB) follows it.
struct FxReverbState {
    float trim;
    // Equaliser: section 0 a biquad, sections 1-3 first order, in a one-sample pipeline
    // (section k takes section k - 1's output of the previous sample).
    FxSectionState eq[4];
    FilterCoefficients eqCoefficients[4];
    float damping[kCombCount];
    float combState[kCombCount];
    float feedback[kCombCount];
    int32_t combLength[kCombCount];
    int32_t tapA[kCombCount];
    int32_t tapB[kCombCount];
    int32_t allPassLength[kAllPassCount];
    float allPassCoefficient[kAllPassCount];
    float keptAllPass0;  // all-pass 0's output of the previous sample
    float tapSumA;
    float tapSumB;
    float allPassOutput[kAllPassCount];
    float thruGain;
    int32_t preDelayLength;
    uint32_t writeIndex;  // counts down; each line masks it
};

class ReverbDsp : public ReverbFrameDsp {
public:
    // Ring: the pre-delay line, then the four all-passes and the four combs, each
    // interleaved four to a frame so one index serves all four lines.
    static constexpr uint32_t kPreDelayMask = 65535;
    static constexpr uint32_t kAllPassMask = 16383;
    static constexpr uint32_t kCombMask = 32767;
    static constexpr size_t kRingOffset = 4096;
    static constexpr size_t kRingFloats = (kPreDelayMask + 1) + (kAllPassMask + 1) * 4 + (kCombMask + 1) * 4;

    ReverbDsp(FxWorkArea* area, int32_t capacity, const FxReverbType& type);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameter(int32_t index) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterLabel(int32_t index, char* text) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void GetParameterName(int32_t index, char* text) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;

    const FxReverbState& ReverbState() const { return *m_pState; }
    const FxReverbType& Type() const { return m_type; }

private:
    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);
    // One mono-in, stereo-out sample of the reverb from the gained inputs.
    void ReverbSample(float xL, float xR, float& wetL, float& wetR);

    void LocateState(FxWorkArea* area);
    void LoadObjectDefaults();
    void LoadStateTemplate();
    void UpdateReverbPreEq(int band, int32_t sampleOffset);
    void UpdateReverbDamping(int32_t sampleOffset);
    void UpdateReverbPreDelay(int32_t sampleOffset);
    void ComputeFixedSection(int section);
    const FxParamDescriptor& Row(int32_t index) const { return m_type.params[index - kFxParamOwnFirst]; }

    const FxReverbType& m_type;
    float m_values[kReverbOwnParamCount] = {};
    float m_preEqGainDb[2] = {};   // low, high
    float m_preDelayMs = 60.0f;
    float m_fixedGain[2] = {1.0f, 1.0f};
    float m_highDampHz = 0.0f;
    float m_preEqTangent[2] = {};  // low shelf at 500 Hz, high shelf at 1500 Hz
    FxReverbState* m_pState = nullptr;
    float* m_pRing = nullptr;
};

}  // namespace pelm::synth
