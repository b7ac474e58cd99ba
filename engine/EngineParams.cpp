// The parameter front door, the setter of every engine id and the values the
// engine starts with.

#include "engine/EngineParams.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineEdition.h"
#include "engine/VoiceEngine.h"

namespace pelm::synth::halvo {

namespace {

// Four-position switches: 0 below 0.25, 1 below 0.5, 2 below 0.75, else 3.
int32_t FourWaySwitch(float v) {
    // For example, 0.5 gives 2 and 0.2499 gives 0.
    if (v >= 0.75f) return 3;
    if (v >= 0.5f) return 2;
    if (v >= 0.25f) return 1;
    return 0;
}

// The offsets that each switch position of FourWaySwitch selects; the two oscillators' ranges are
// one step apart.
constexpr float kVco1Scales[4] = {-24.0f, -12.0f, 0.0f, 12.0f};
constexpr float kVco2Scales[4] = {-12.0f, 0.0f, 12.0f, 24.0f};

// Ids whose setters read a rate-dependent table; a new rate re-applies them.
constexpr int32_t kRateDependentIds[] = {
    kParamPortamentoTime, kParamMgFrequency, kParamEg1Delay, kParamEg1Attack, kParamEg1Release,
    kParamEg2Hold, kParamEg2Attack, kParamEg2Decay, kParamEg2Release, kParamEspSignalLevel,
    kParamEspLowCut, kParamEspHighCut,
};

}  // namespace

// Indexed by parameter id, so the order must match EngineParamId. nullptr marks ids that have no
// enum entry, and SetParameter skips them. Id 40 has an entry, but it does nothing.
const std::array<VoiceEngine::Setter, kEngineParamCount> VoiceEngine::DspParamSetterTable = {
    &VoiceEngine::SetVco1Waveform,     // 0
    &VoiceEngine::SetVco1PulseWidth,   // 1
    &VoiceEngine::SetVco1Scale,        // 2
    &VoiceEngine::SetPortamentoTime,   // 3
    &VoiceEngine::SetVco2Waveform,     // 4
    &VoiceEngine::SetVco2Tune,         // 5
    &VoiceEngine::SetVco2Scale,        // 6
    &VoiceEngine::SetFineTune,         // 7
    &VoiceEngine::SetVco1Level,        // 8
    &VoiceEngine::SetVco2Level,        // 9
    &VoiceEngine::SetPitchMgDepth,     // 10
    &VoiceEngine::SetPitchEgDepth,     // 11
    &VoiceEngine::SetHpfCutoff,        // 12
    &VoiceEngine::SetHpfPeak,          // 13
    &VoiceEngine::SetHpfMgDepth,       // 14
    &VoiceEngine::SetHpfEgDepth,       // 15
    &VoiceEngine::SetLpfCutoff,        // 16
    &VoiceEngine::SetLpfPeak,          // 17
    &VoiceEngine::SetLpfMgDepth,       // 18
    &VoiceEngine::SetLpfEgDepth,       // 19
    &VoiceEngine::SetMgWaveform,       // 20
    &VoiceEngine::SetMgFrequency,      // 21
    &VoiceEngine::SetEg1Delay,         // 22
    &VoiceEngine::SetEg1Attack,        // 23
    &VoiceEngine::SetEg1Release,       // 24
    &VoiceEngine::SetEg2Hold,          // 25
    &VoiceEngine::SetEg2Attack,        // 26
    &VoiceEngine::SetEg2Decay,         // 27
    &VoiceEngine::SetEg2Sustain,       // 28
    &VoiceEngine::SetEg2Release,       // 29
    &VoiceEngine::SetEspSignalLevel,   // 30
    &VoiceEngine::SetEspLowCut,        // 31
    &VoiceEngine::SetEspHighCut,       // 32
    &VoiceEngine::SetEspCvAdjust,      // 33
    &VoiceEngine::SetEspThreshold,     // 34
    &VoiceEngine::SetVolume,           // 35
    &VoiceEngine::SetWheel,            // 36
    &VoiceEngine::SetMomentarySwitch,  // 37
    &VoiceEngine::SetVoiceMode,        // 38
    &VoiceEngine::SetTriggerMode,      // 39
    &VoiceEngine::SetNothing,          // 40
    &VoiceEngine::SetPan,              // 41
    &VoiceEngine::SetTranspose,        // 42
    &VoiceEngine::SetPitchBendRange,   // 43
    &VoiceEngine::SetAnalog,           // 44
    &VoiceEngine::SetUnisonDetune,     // 45
    &VoiceEngine::SetExt1PulseWidth,   // 46
    &VoiceEngine::SetExt1Vco2Pitch,    // 47
    nullptr,                         // 48
    &VoiceEngine::SetExt1HpfCutoff,    // 49
    nullptr,                         // 50
    &VoiceEngine::SetExt1LpfCutoff,    // 51
    nullptr,                         // 52
    &VoiceEngine::SetExt1Amplifier,    // 53
    nullptr,                         // 54
    nullptr,                         // 55
    &VoiceEngine::SetExt2Fm,           // 56
    &VoiceEngine::SetExt2HpfCutoff,    // 57
    &VoiceEngine::SetExt2HpfMgDepth,   // 58
    &VoiceEngine::SetExt2LpfCutoff,    // 59
    &VoiceEngine::SetExt2LpfMgDepth,   // 60
    nullptr,                         // 61
    &VoiceEngine::SetPolyVoices,       // 62
    &VoiceEngine::SetUnisonVoices,     // 63
    &VoiceEngine::SetUnisonSpread,     // 64
    &VoiceEngine::SetExtAudioIn,       // 65
    &VoiceEngine::SetEspAudioIn,       // 66
    &VoiceEngine::SetExtAudioInputGain,   // 67
    &VoiceEngine::SetExtAudioOutputGain,  // 68
};

void VoiceEngine::SetParameter(int32_t /*time*/, int32_t id, float value) {
    // The unsigned cast also rejects negative ids: −1 becomes 4294967295, which is not below 69.
    if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kEngineParamCount)) return;
    // A non-finite value would reach the curve tables as an index.
    if (!std::isfinite(value)) value = 0.0f;
    // Adding and subtracting 1 drops magnitudes too small to show against 1. Everything at or
    // below 0.00001, negatives included, then becomes 0, and anything above 1 becomes 1, so every
    // setter sees 0..1.
    float v = (value + 1.0f) - 1.0f;
    v = v <= 0.00001f ? 0.0f : std::min(v, 1.0f);
    // Stored before the setter runs, because SetSampleRate re-applies setters from these stored
    // values. Ids with no setter are still stored, and WakeEnvelopes is still called for them.
    paramValues_[id] = v;
    WakeEnvelopes();
    if (const Setter setter = DspParamSetterTable[id]) (this->*setter)(v);
}

void VoiceEngine::SetSampleRate(float rate) {
    // A non-finite or non-positive rate leaves the previous rate and tables in place.
    if (!std::isfinite(rate) || rate <= 0.0f) return;
    sampleRate_ = rate;
    // The tables have to be rebuilt before the loop below, because those setters look their values
    // up in rates_.
    rates_.Build(rate, masterTuneFactor_);
    fade_.SetStep(rates_.fadeStep);
    esp_.SetConstants({rates_.espInputHighPole, rates_.espFollowerAttack, rates_.espFollowerRelease,
                       rates_.espConverterPole});
    controlCounter_ = 0;
    // Every id listed in kRateDependentIds has a non-null setter, so this loop does not check for
    // null.
    for (const int32_t id : kRateDependentIds) (this->*DspParamSetterTable[id])(paramValues_[id]);
}

void VoiceEngine::ApplyDefaults() {
    // Every default goes through SetParameter, so it is clamped, stored and applied like host
    // input. Id 40 and ids 65–68 are not in these lists.
    for (int32_t id : {0, 1, 2, 3, 4, 6, 10, 11, 12, 13, 14, 15, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27,
                       29, 30, 31, 32, 33, 34, 37, 38, 39, 44, 45, 62, 63, 64})
        SetParameter(0, id, 0.0f);
    for (int32_t id : {5, 7, 20, 36, 41, 42, 46, 47, 49, 51, 53, 56, 57, 58, 59, 60}) SetParameter(0, id, 0.5f);
    for (int32_t id : {8, 9, 16, 28, 35, 43}) SetParameter(0, id, 1.0f);
    // The input-path parameters are assigned directly from the edition constants and not through
    // SetParameter, so their paramValues_ entries are not written here.
    extAudioInOn_ = engine_edition::kInitialExtAudioIn;
    espAudioInOn_ = engine_edition::kInitialEspAudioIn;
    extInputGain_ = engine_edition::kInitialInputGain;
    extOutputGain_ = engine_edition::kInitialOutputGain;
    for (int32_t which = 0; which < 2; ++which) SetExtModSource(which, 0);
    mg_.SetTempoSync(false);
    control_.SetTarget(kBankPitchBend, 0.0f);

    // Smoothed values start where their consumers read 0.
    constexpr float kControlStart[kControlBankSize] = {
        3.0f, 207.0f, 207.0f, 1.0f, 36.0f, 1.0f, 1.0f,
        128.0f, 0.0f, kFilterModScale, kFilterModScale,
        128.0f, 0.0f, kFilterModScale, kFilterModScale,
        1.0f, 2.0f, 2.0f, 256.0f, 256.0f, 414.0f, 256.0f, kExtFilterModOffset, 256.0f, kExtFilterModOffset,
        1.5f, 1.5f, 0.0f,
    };
    // Each start value equals the offset that the header gives for its entry. For example, fine
    // tune starts at 3 and Ext2 FM starts at 414, so consumers read 0 before the first step.
    for (int32_t i = 0; i < kControlBankSize; ++i) control_.SetValue(i, kControlStart[i]);
    // Wheel offset 0.6666, volume 1, pan 1 (its centre), spread 1, and Ext1 amplifier 2.
    constexpr float kSampleStart[kSampleBankSize] = {0.6666f, 1.0f, 1.0f, 1.0f, 2.0f};
    for (int32_t i = 0; i < kSampleBankSize; ++i) perSample_.SetValue(i, kSampleStart[i]);
    // The processor's settings glide only while it runs; start them settled so
    // that the first cable does not sweep them up from 0.
    esp_.SettleSettings();
}

void VoiceEngine::StepControlSmoothing() { control_.Step(); }

void VoiceEngine::StepSampleSmoothing() { perSample_.Step(); }

// --- Setters ---

void VoiceEngine::SetVco1Waveform(float v) {
    vco1Waveform_ = FourWaySwitch(v);
    SelectOscillatorStages();
}
// v + 1 against offset 1, so v = 0 reads as 0.
void VoiceEngine::SetVco1PulseWidth(float v) { control_.SetTarget(kBankPulseWidth, v + 1.0f); }
void VoiceEngine::SetVco1Scale(float v) { vco1Scale_ = kVco1Scales[FourWaySwitch(v)]; }
void VoiceEngine::SetPortamentoTime(float v) { portamentoCoefficient_ = CurveLookup(rates_.portamento, v); }
void VoiceEngine::SetVco2Waveform(float v) {
    vco2Waveform_ = FourWaySwitch(v);
    SelectOscillatorStages();
}
// v = 0.5 gives 36, the entry's offset, so the centre of the knob is no detune.
void VoiceEngine::SetVco2Tune(float v) { control_.SetTarget(kBankVco2Tune, 24.0f * (v + 1.0f)); }
void VoiceEngine::SetVco2Scale(float v) { vco2Scale_ = kVco2Scales[FourWaySwitch(v)]; }
// v = 0.5 gives 3, the entry's offset, so the centre of the knob is neutral.
void VoiceEngine::SetFineTune(float v) { control_.SetTarget(kBankFineTune, 2.0f * v + 2.0f); }
void VoiceEngine::SetVco1Level(float v) { control_.SetTarget(kBankVco1Level, CurveLookup(curves_.pot, v) + 1.0f); }
void VoiceEngine::SetVco2Level(float v) { control_.SetTarget(kBankVco2Level, CurveLookup(curves_.pot, v) + 1.0f); }
void VoiceEngine::SetPitchMgDepth(float v) {
    control_.SetTarget(kBankPitchMgDepth, kMgDepthScale * (CurveLookup(curves_.pot, v) + 1.0f));
}
void VoiceEngine::SetPitchEgDepth(float v) {
    control_.SetTarget(kBankPitchEgDepth, kMgDepthScale * (CurveLookup(curves_.pot, v) + 1.0f));
}
// 128·(v + 1) against offset 128, so v = 0 is a cutoff offset of 0 and v = 1 is 128.
void VoiceEngine::SetHpfCutoff(float v) { control_.SetTarget(kBankHpfCutoff, 128.0f * (v + 1.0f)); }
void VoiceEngine::SetHpfPeak(float v) { control_.SetTarget(kBankHpfPeak, CurveLookup(curves_.peak, v)); }
void VoiceEngine::SetHpfMgDepth(float v) {
    control_.SetTarget(kBankHpfMgDepth, kFilterModScale * (CurveLookup(curves_.pot, v) + 1.0f));
}
void VoiceEngine::SetHpfEgDepth(float v) {
    control_.SetTarget(kBankHpfEgDepth, kFilterModScale * (CurveLookup(curves_.pot, v) + 1.0f));
}
void VoiceEngine::SetLpfCutoff(float v) { control_.SetTarget(kBankLpfCutoff, 128.0f * (v + 1.0f)); }
void VoiceEngine::SetLpfPeak(float v) { control_.SetTarget(kBankLpfPeak, CurveLookup(curves_.peak, v)); }
void VoiceEngine::SetLpfMgDepth(float v) {
    control_.SetTarget(kBankLpfMgDepth, kFilterModScale * (CurveLookup(curves_.pot, v) + 1.0f));
}
void VoiceEngine::SetLpfEgDepth(float v) {
    control_.SetTarget(kBankLpfEgDepth, kFilterModScale * (CurveLookup(curves_.pot, v) + 1.0f));
}
void VoiceEngine::SetMgWaveform(float v) {
    // 1280·v picks the shape row; v = 0.5 gives row 640, and the clamp keeps v = 1 inside the
    // table.
    const int32_t k = std::clamp(static_cast<int32_t>(1280.0f * v), 0, kMgShapeSize - 1);
    mg_.SetShape(curves_.mgShape[k], curves_.mgShapeInv[k], curves_.mgShapeInvRest[k]);
}
void VoiceEngine::SetMgFrequency(float v) { mg_.SetRate(CurveLookup(rates_.mgRate, v)); }
void VoiceEngine::SetEg1Delay(float v) { eg1Delay_ = CurveLookup(rates_.eg1Delay, v); }
void VoiceEngine::SetEg1Attack(float v) { eg1Attack_ = CurveLookup(rates_.eg1Attack, v); }
void VoiceEngine::SetEg1Release(float v) { eg1Release_ = CurveLookup(rates_.eg1Release, v); }
void VoiceEngine::SetEg2Hold(float v) { eg2Hold_ = CurveLookup(rates_.eg2Hold, v); }
void VoiceEngine::SetEg2Attack(float v) { eg2Attack_ = CurveLookup(rates_.eg2Attack, v); }
void VoiceEngine::SetEg2Decay(float v) { eg2Decay_ = CurveLookup(rates_.eg2Decay, v); }
void VoiceEngine::SetEg2Sustain(float v) { control_.SetTarget(kBankSustain, CurveLookup(curves_.sustain, v) + 1.0f); }
void VoiceEngine::SetEg2Release(float v) { eg2Release_ = CurveLookup(rates_.eg2Release, v); }
void VoiceEngine::SetEspSignalLevel(float v) {
    // One knob drives two processor settings, the gain and the input pole.
    esp_.SetSetting(ExtSignalProcessor::Gain, CurveLookup(curves_.espGain, v) + 1.0f);
    esp_.SetSetting(ExtSignalProcessor::InputPole, CurveLookup(rates_.espInputPole, v) + 1.0f);
}
void VoiceEngine::SetEspLowCut(float v) { esp_.SetSetting(ExtSignalProcessor::LowCut, CurveLookup(rates_.espLowCut, v) + 1.0f); }
void VoiceEngine::SetEspHighCut(float v) {
    esp_.SetSetting(ExtSignalProcessor::HighCutA, CurveLookup(rates_.espHighCutA, v) + 1.0f);
    esp_.SetSetting(ExtSignalProcessor::HighCutB, CurveLookup(rates_.espHighCutB, v) + 1.0f);
}
void VoiceEngine::SetEspCvAdjust(float v) {
    esp_.SetSetting(ExtSignalProcessor::CvAdjust, CurveLookup(curves_.espCvAdjust, v) + 1.0f);
}
void VoiceEngine::SetEspThreshold(float v) {
    esp_.SetSetting(ExtSignalProcessor::Threshold, CurveLookup(curves_.espThreshold, v) + 1.0f);
}
void VoiceEngine::SetVolume(float v) {
    // Below 0.1 the target is 1, the entry's offset, so the volume glides to silence. Only exactly
    // 0 stops the engine; v = 0.05 stays running but silent.
    if (v < 0.1f) {
        perSample_.SetTarget(kSmoothVolume, 1.0f);
        if (v == 0.0f && Running()) Stop();
    } else {
        perSample_.SetTarget(kSmoothVolume, v + 1.0f);
        // Any volume of 0.1 or more restarts a stopped engine.
        if (!Running()) Start();
    }
}
// v = 0 gives 0.3333, v = 0.5 gives 0.6666 (the offset, so the wheel is at rest), and v = 1 gives
// 0.9999.
void VoiceEngine::SetWheel(float v) { perSample_.SetTarget(kSmoothWheel, (2.0f * v + 1.0f) * 0.3333f); }
void VoiceEngine::SetMomentarySwitch(float v) {
    // Any positive value counts as pressed. The state written to every block is 0 while the switch
    // is pressed and 1 while it is released.
    switchPressed_ = v > 0.0f;
    const float state = switchPressed_ ? 0.0f : 1.0f;
    for (VoiceBlock& b : blocks_) std::fill(std::begin(b.switchState), std::end(b.switchState), state);
}
void VoiceEngine::SetVoiceMode(float v) {
    // Poly from 0.5 up; the layout is rebuilt at once.
    polyMode_ = v >= 0.5f;
    ApplyLayout();
}
void VoiceEngine::SetTriggerMode(float v) { multiTrigger_ = v >= 0.5f; }
void VoiceEngine::SetNothing(float) {}
void VoiceEngine::SetPan(float v) { perSample_.SetTarget(kSmoothPan, 2.0f * v); }
void VoiceEngine::SetTranspose(float v) {
    // The first k whose threshold (2k + 1)/96 lies above v, accumulated in float.
    float threshold = 0.010416667f;
    // If no threshold lies above v, the loop ends without a match and the transpose stays 24. For
    // example, v = 1 passes the last threshold, 95/96.
    transpose_ = 24;
    for (int32_t k = 0; k < 48; ++k) {
        // v = 0 stops at k = 0, giving −24. v = 0.5 stops at k = 24, where 49/96 > 0.5, giving 0.
        if (threshold > v) {
            transpose_ = k - 24;
            break;
        }
        threshold += 0.020833334f;
    }
}
// The range runs from 0 to 12 across the knob.
void VoiceEngine::SetPitchBendRange(float v) { bendRange_ = 12.0f * v; }
void VoiceEngine::SetAnalog(float v) { analog_ = v; }
void VoiceEngine::SetUnisonDetune(float v) {
    unisonDetune_ = v;
    ApplyUnisonDetune();
}
// 2v + 1 against the header's offset of 2, so v = 0.5 is neutral; the other Ext setters below
// follow the same rule with their own scales.
void VoiceEngine::SetExt1PulseWidth(float v) { control_.SetTarget(kBankExt1PulseWidth, 2.0f * v + 1.0f); }
void VoiceEngine::SetExt1Vco2Pitch(float v) { control_.SetTarget(kBankExt1Vco2Pitch, 2.0f * v + 1.0f); }
void VoiceEngine::SetExt1HpfCutoff(float v) { control_.SetTarget(kBankExt1HpfCutoff, 128.0f * (2.0f * v + 1.0f)); }
void VoiceEngine::SetExt1LpfCutoff(float v) { control_.SetTarget(kBankExt1LpfCutoff, 128.0f * (2.0f * v + 1.0f)); }
void VoiceEngine::SetExt1Amplifier(float v) { perSample_.SetTarget(kSmoothExt1Amplifier, 2.0f * v + 1.0f); }
void VoiceEngine::SetExt2Fm(float v) { control_.SetTarget(kBankExt2Fm, kMgDepthScale * (2.0f * v + 1.0f)); }
void VoiceEngine::SetExt2HpfCutoff(float v) { control_.SetTarget(kBankExt2HpfCutoff, 128.0f * (2.0f * v + 1.0f)); }
void VoiceEngine::SetExt2HpfMgDepth(float v) {
    control_.SetTarget(kBankExt2HpfMgDepth, kFilterModScale * (2.0f * v + 1.0f));
}
void VoiceEngine::SetExt2LpfCutoff(float v) { control_.SetTarget(kBankExt2LpfCutoff, 128.0f * (2.0f * v + 1.0f)); }
void VoiceEngine::SetExt2LpfMgDepth(float v) {
    control_.SetTarget(kBankExt2LpfMgDepth, kFilterModScale * (2.0f * v + 1.0f));
}
void VoiceEngine::SetPolyVoices(float v) {
    // The cast truncates: v = 0 gives 1 voice, v = 0.5 gives 17, and v = 1 gives 33.
    polyVoices_ = static_cast<int32_t>(32.0f * v + 1.0f);
    ApplyLayout();
}
void VoiceEngine::SetUnisonVoices(float v) {
    // v = 0 gives 1, and v = 1 gives 17.
    unisonVoices_ = static_cast<int32_t>(16.0f * v + 1.0f);
    ApplyLayout();
}
void VoiceEngine::SetUnisonSpread(float v) { perSample_.SetTarget(kSmoothSpread, v + 1.0f); }
// The input switches are on from 0.5 up.
void VoiceEngine::SetExtAudioIn(float v) { extAudioInOn_ = v >= 0.5f ? 1 : 0; }
void VoiceEngine::SetEspAudioIn(float v) { espAudioInOn_ = v >= 0.5f ? 1 : 0; }
void VoiceEngine::SetExtAudioInputGain(float v) {
    // The gain runs from −48 dB at v = 0 (about 0.00398) through 0 dB at v = 0.8 to +12 dB at v =
    // 1 (about 3.98). It is computed in double and stored as float.
    extInputGain_ = static_cast<float>(std::pow(10.0, (60.0 * v - 48.0) / 20.0));
}
void VoiceEngine::SetExtAudioOutputGain(float v) {
    // Same curve as the input gain.
    extOutputGain_ = static_cast<float>(std::pow(10.0, (60.0 * v - 48.0) / 20.0));
}

}  // namespace pelm::synth::halvo
