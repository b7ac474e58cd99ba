#pragma once
// The external signal processor: turns the signal patched into "ESP SIGNAL IN"
// into control signals, per lane: an amplified copy, an envelope, a trigger
// with hysteresis, a band-passed copy and a frequency-to-voltage converter.
// It runs only while its input has a cable; the band-pass part only while
// "ESP BPF OUT" or "ESP FV CONV CV OUT" has one, the converter only while the
// latter has. Lane state and outputs live in the voice blocks; this object
// holds the smoothed settings and the two status values.

#include <cstdint>

#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

class ExtSignalProcessor {
public:
    static constexpr float kHysteresis = 0.047133334f;
    static constexpr float kEnvelopeStatusLevel = 0.8f;

    // Each setting settles at its curve value + 1.
    enum Setting : int32_t { Gain, InputPole, Threshold, LowCut, HighCutA, HighCutB, CvAdjust, kSettingCount };

    // Rate-dependent constants, from the engine's rate tables.
    struct Constants {
        float inputHighPole = 0.0f;  // HighPole(23.31 Hz)
        float attack = 0.0f;         // 1 - 1/(0.001 fs)
        float release = 0.0f;        // 1 - 1/(0.022 fs)
        float converterPole = 0.0f;  // LowPole(350 Hz)
    };

    ExtSignalProcessor();

    void SetConstants(const Constants& c) { constants_ = c; }
    // Where a setting settles (curve value + 1); it glides there while the
    // processor runs.
    void SetSetting(Setting s, float settled) { target_[s] = settled * 0.01f; }
    // Jumps every setting to where it settles.
    void SettleSettings();
    float SettingValue(Setting s) const { return value_[s]; }

    // One sample while the input has a cable: BeginSample, then StepBlock for
    // every block in use with the block's input lanes (0 where it has none).
    void BeginSample();
    template <class L = NativeLanes>
    void StepBlock(VoiceBlock& block, const float input[kLanesPerBlock], bool bandPass, bool converter);

    // One sample without an input cable: after a cable was removed, every lane
    // of the blocks in use goes idle (CleanupBlock), then EndCleanup. Lanes
    // that are silent at that moment are cleared too: a note started on them
    // later would otherwise read stale processor outputs through a cable.
    bool NeedsCleanup() const { return active_; }
    static void CleanupBlock(VoiceBlock& block);
    void EndCleanup();

    // Idle state of one lane: state and outputs 0, trigger released.
    static void ResetLane(VoiceBlock& block, int32_t lane);

    bool Active() const { return active_; }
    // Status value 2: an envelope above 0.8 in the last sample.
    bool EnvelopeHigh() const { return envelopeHigh_; }
    // Status value 3: a trigger active in the last sample.
    bool Triggered() const { return triggered_; }

private:
    Constants constants_;
    float value_[kSettingCount] = {};
    float target_[kSettingCount] = {};
    bool active_ = false;
    bool envelopeHigh_ = false;
    bool triggered_ = false;
};

}  // namespace pelm::synth
