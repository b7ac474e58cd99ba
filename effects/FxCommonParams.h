#pragma once
// The 32 common parameters every effect program carries (0..31; 32..63 belong
// to the effect type), the common gain table and the DMod source names.

#include <cstdint>

namespace pelm::synth {

inline constexpr int kFxParamCount = 64;
inline constexpr int kFxCommonParamCount = 32;

enum FxCommonParam : int {
    kFxParamOnOff = 0,          // 0.0 on, 1.0 bypassed ("Off")
    kFxParamDryWet = 1,
    kFxParamInputGain = 2,
    kFxParamOutputGain = 3,
    kFxParamDryWetDModSource = 4,
    kFxParamDryWetDModAmount = 5,
    kFxParamDryWetDModValue = 6,
    kFxParamEffectType = 15,    // n / 21, kept by the unit
    kFxParamDModFirst = 16,     // slot k: source 16 + 4k, amount 17 + 4k, value 18 + 4k
    kFxParamOwnFirst = 32,
};

inline constexpr int kFxDModSlotCount = 4;
inline constexpr int kFxDModSourceCount = 13;
inline constexpr int kFxCommonGainSteps = 55;
inline constexpr float kFxDefaultGainNorm = 42.0f / 54.0f;  // 0 dB

inline constexpr int DModSourceParam(int slot) { return kFxParamDModFirst + 4 * slot; }
inline constexpr int DModAmountParam(int slot) { return kFxParamDModFirst + 4 * slot + 1; }
inline constexpr int DModValueParam(int slot) { return kFxParamDModFirst + 4 * slot + 2; }
// Source, amount or value of the slot.
inline constexpr bool IsDModParamOf(int index, int slot) {
    return index >= DModSourceParam(slot) && index <= DModValueParam(slot);
}
// Slot (0..3) and field (0 source, 1 amount, 2 value, 3 unused) of an index in 16..31.
inline constexpr int DModSlotOf(int index) { return (index - kFxParamDModFirst) / 4; }
inline constexpr int DModFieldOf(int index) { return (index - kFxParamDModFirst) % 4; }
// Source, amount or value of any slot.
inline constexpr bool IsDModParam(int index) {
    return index >= kFxParamDModFirst && index < kFxParamOwnFirst && DModFieldOf(index) != 3;
}

// 10^(dB/20): step 0 silence, then -56..-40 dB in 4 dB, -36..-24 in 2 dB,
// -23..-6 in 1 dB and -5.5..+6 in 0.5 dB steps (step 42 is 0 dB).
extern const float CommonGainTable[kFxCommonGainSteps];
// Linear gain of a normalised gain parameter.
float CommonGainFromNorm(float normalised);

extern const char* const DModSourceNames[kFxDModSourceCount];

// Name and label of a common parameter; empty text outside 0..31, nothing for a null buffer.
void GetCommonParamName(int index, char* text);
void GetCommonParamLabel(int index, char* text);

// The common parameters a host may see and automate (the effect's own 32..63 always may).
bool IsHostExposedCommonParam(int index);

}  // namespace pelm::synth
