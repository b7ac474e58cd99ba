/*
 * Gives each patch-panel jack an engine id and translates panel ids to engine ids. Output ids run
 * 100..119 and input ids 120..134 with no gaps, so the range helpers decide the direction of a
 * jack by its number alone. JackDspIdTable lists, in panel order, the engine id of each of the 35
 * panel jacks, and each engine id appears exactly once.
 */
#pragma once
// Patch-panel jack numbering: the editor numbers the 35 jacks 0..34 on the
// panel, the engine numbers them 100..134 (outputs 100..119, inputs 120..134).

#include <array>
#include <cstdint>

namespace pelm::synth {

// The ranges below depend on these values staying contiguous; a new jack must extend a range and
// its constants.
enum EngineJackId : int32_t {
    // Outputs: per-lane signals written by the stages.
    kJackSignalOut = 100,
    kJackPhonesOut = 101,
    kJackMgTriOut = 102,
    kJackMgPwOut = 103,
    kJackEg1Out = 104,
    kJackEg2RevOut = 105,
    kJackKbdCvOut = 106,
    kJackEg1RevOut = 107,
    kJackKbdTrigOut = 108,
    kJackSampleHoldOut = 109,
    kJackVcaOut = 110,
    kJackPinkNoiseOut = 111,
    kJackWhiteNoiseOut = 112,
    kJackWheelOut = 113,
    kJackMomentarySwOut = 114,
    kJackEspAmpOut = 115,
    kJackEspBpfOut = 116,
    kJackEspFvConvCvOut = 117,
    kJackEspEnvOut = 118,
    kJackEspTrigOut = 119,
    // Inputs: each reads a source reference per voice block.
    kJackTotalIn = 120,
    kJackVcoFreqIn = 121,
    kJackExtSignalIn = 122,
    kJackHpfCutoffIn = 123,
    kJackLpfCutoffIn = 124,
    kJackVcaIniGainIn = 125,
    kJackVcoCvIn = 126,
    kJackVco2CvIn = 127,
    kJackSampleHoldClockIn = 128,
    kJackVcaControlIn = 129,
    kJackEg1TrigIn = 130,
    kJackKbdTrigIn = 131,
    kJackSampleHoldIn = 132,
    kJackVcaIn = 133,
    kJackEspSignalIn = 134,
};

inline constexpr int32_t kFirstOutputJack = 100;
inline constexpr int32_t kLastOutputJack = 119;
inline constexpr int32_t kFirstInputJack = 120;
inline constexpr int32_t kLastInputJack = 134;
inline constexpr int32_t kOutputJackCount = kLastOutputJack - kFirstOutputJack + 1;  // 20
inline constexpr int32_t kInputJackCount = kLastInputJack - kFirstInputJack + 1;     // 15
// Equals kOutputJackCount + kInputJackCount, 20 + 15, because every engine jack is on the panel
// once.
inline constexpr int32_t kPanelJackCount = 35;

// Bounds are inclusive: 119 is an output and 120 is not.
constexpr bool IsOutputJack(int32_t id) { return id >= kFirstOutputJack && id <= kLastOutputJack; }
constexpr bool IsInputJack(int32_t id) { return id >= kFirstInputJack && id <= kLastInputJack; }

// Engine id of each panel jack, indexed by panel id 0..34.
inline constexpr std::array<int32_t, kPanelJackCount> JackDspIdTable = {
    kJackTotalIn,        kJackMgTriOut,       kJackSampleHoldIn,   kJackEspSignalIn,     // 0-3
    kJackSampleHoldClockIn, kJackVcoFreqIn,   kJackMgPwOut,        kJackSampleHoldOut,   // 4-7
    kJackEspAmpOut,      kJackExtSignalIn,    kJackEg1Out,         kJackEg1RevOut,       // 8-11
    kJackVcaIn,          kJackHpfCutoffIn,    kJackVcaControlIn,   kJackEspBpfOut,       // 12-15
    kJackVcaOut,         kJackLpfCutoffIn,    kJackEg1TrigIn,      kJackPinkNoiseOut,    // 16-19
    kJackEspFvConvCvOut, kJackVcaIniGainIn,   kJackEg2RevOut,      kJackWhiteNoiseOut,   // 20-23
    kJackVco2CvIn,       kJackVcoCvIn,        kJackKbdTrigIn,      kJackWheelOut,        // 24-27
    kJackEspEnvOut,      kJackSignalOut,      kJackPhonesOut,      kJackKbdCvOut,        // 28-31
    kJackKbdTrigOut,     kJackMomentarySwOut, kJackEspTrigOut,                           // 32-34
};

}  // namespace pelm::synth
