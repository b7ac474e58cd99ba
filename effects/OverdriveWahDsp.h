#pragma once
// "Overdrive/High Gain + Wah": a mono guitar-amplifier chain. The two inputs are
// summed, a low cut removes rumble, an optional wah colours the signal, a hard
// clip and a cubic shaper drive it in one of two voicings, a three-band EQ
// shapes it, some undistorted signal can be mixed back and a fixed four-section
// cabinet ends the chain; both outputs carry the same signal. DMod slot 0
// switches the wah, slot 1 sweeps the pedal, slot 2 moves the output level.

#include <cstdint>

#include "effects/EffectDsp.h"
#include "effects/FxBandCoefficientMailbox.h"
#include "effects/FxSection.h"
#include "engine/DspMath.h"

namespace pelm::synth {

class OverdriveWahDsp : public EffectDsp {
public:
    static constexpr int kOwnParamCount = 17;
    static constexpr int kBandCount = 3;
    static constexpr int kCabinetCount = 4;
    static constexpr uint32_t kWahRingFrames = 4;

    OverdriveWahDsp(FxWorkArea* area, int32_t capacity);

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    float GetParameterDefault(int32_t index) override;
    void GetParameterDisplay(int32_t index, char* text, float value) override;
    void SetSampleRate(float rate) override;
    void Reset() override;
    void InitState() override;
    void AttachWorkArea(FxWorkArea* area) override;
    // Applies the block's queued writes and publishes the coefficients they leave.
    void EndBlock() override;

    // The coefficients a band runs (in the feedback-sign form of the sections), as last
    // published: after each block, parameter change and rate change. Any thread may read
    // them; all bands come from one published state. False while nothing is published.
    bool ReadBandCoefficients(FilterCoefficients (&out)[kBandCount]) const { return m_published.Read(out); }
    // One band of the same; all zero outside the range or before the first publication.
    FilterCoefficients GetBandCoefficients(int band) const;

private:
    struct State {
        // The wah's all-pass coefficients follow the pedal p: a = aSlope p + aOffset, b likewise.
        float wahASlope, wahBSlope, wahAOffset, wahBOffset;
        FilterCoefficients eq[kBandCount];
        FxSectionState eqHistory[kBandCount];
        FilterCoefficients cabinet[kCabinetCount];
        FxSectionState cabinetHistory[kCabinetCount];
        float preLowCut;          // one-pole high-pass coefficient
        float preLowCutX1, preLowCutY1;
        float shaperScale;
        float directMix;
        int32_t cabinetMask;      // all ones: cabinet on
        float driveFactor;
        float previousClipped;
        // The coupling after the clip and shaper: a first-order high-pass a few Hz up.
        float couplingPole, couplingGain;
        float couplingX1, couplingY1;
        uint32_t wahCounter;      // counts down
        uint32_t wahMask;
        uint32_t wahLag;          // 1..4 frames, by rate
    };
    struct WahEntry {
        float u, v;
    };

    template <bool Accumulate>
    void Run(float** inputs, float** outputs, int32_t frames);

    void LocateState(FxWorkArea* area);
    float SetOwnParameter(int32_t index, float value, int32_t sampleOffset);
    void PublishBands();
    void LoadObjectDefaults();
    void UpdateWahState(int32_t sampleOffset);
    void UpdatePedal(int32_t sampleOffset);
    void UpdateOutputLevel(int32_t sampleOffset);
    void UpdateBandPrewarp(int band);
    void UpdateBandCoefficients(int band, int32_t sampleOffset);
    void UpdateCabinet();
    void SelectCabinetVoicing();
    void PushDriveFactor(int32_t sampleOffset);
    void PushPreLowCut(int32_t sampleOffset);
    void UpdateCoupling();

    float m_values[kOwnParamCount];
    // Sections 3 and 4 of the cabinet for each voicing: 5 kHz +6 / +9 dB, 11.8 kHz -12 / -10 dB.
    FilterCoefficients m_cabinetPresence[2];
    FilterCoefficients m_cabinetTop[2];
    float m_wahSwitch = 0.0f;
    bool m_pedalFollows = true;   // false: each upward crossing of the source toggles the wah
    float m_previousWahDMod = 0.0f;
    float m_wahState = 0.0f;
    float m_sweepRange = -1.0f;   // -1..1
    float m_drive = 0.5f;         // Drive / 100
    bool m_hiGain = false;
    float m_outputLevel = 10.0f;
    int32_t m_bandType[kBandCount] = {1, 0, 0};  // 1: first-order low shelf
    float m_bandHz[kBandCount] = {};
    float m_bandQ[kBandCount] = {};
    float m_bandGain[kBandCount] = {};
    float m_bandK[kBandCount] = {};
    float m_bandW[kBandCount] = {};
    float m_preLowCutHz = 90.0f;
    State* m_pState = nullptr;
    FxBandCoefficientMailbox<kBandCount> m_published;
    WahEntry* m_pWahRing = nullptr;
};

}  // namespace pelm::synth
