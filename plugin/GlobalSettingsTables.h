#pragma once
// Texts, quantisations and tuning data of the 32 global settings (master tune,
// scale and key, receive switches, the four assignable controller slots) and of
// the controller map, as pure tables and functions. The plug-in object owns the
// global block and calls these with the values stored in it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pelm::synth {

inline constexpr int kGlobalParamCount = 32;
inline constexpr int kScaleCount = 16;
inline constexpr int kScaleNoteCount = 12;
inline constexpr int kModControllerSlotCount = 4;
// Controller numbers 0-95 can be assigned; 127 stands for none.
inline constexpr int kMaxAssignableController = 95;
inline constexpr int kNoController = 127;
// Controller-map entry of a controller that drives no parameter.
inline constexpr int kNoMappedParam = 255;

inline constexpr float kMinTempo = 20.0f;
inline constexpr float kMaxTempo = 400.0f;

enum class GlobalParamKind : uint8_t {
    MasterTune,     // 0: 420..460 Hz
    Scale,          // 1: 16 scales
    ScaleOffset,    // 2-13: cents of note C..B in the current scale
    Switch,         // 14-21: receive switches (14-16) and five stored switches
    ModController,  // 22-25: controller number of slot 0-3
    ModBipolar,     // 26-29: polarity of slot 0-3
    ScaleKey,       // 30: key of the pure scales
    Unused,         // 31, and any index outside 0-31
};

GlobalParamKind GlobalParamKindOf(int index);

// 16 rows: "Equal Temp", "Pure Major", "Pure Minor", "User 1" ... "User 13".
extern const char ScaleNameTable[kScaleCount][32];
// "C ", "C#", ... "B ".
extern const char KeyNameTable[kScaleNoteCount][4];
// Long controller names ("CC 7:Volume", "CC31", "No Assign" for 127) and short
// ones ("Volume", "CC31", "Damper", "No Assign").
using ControlChangeNameRows = std::array<std::array<char, 32>, 128>;
extern const ControlChangeNameRows ControlChangeNameTable;
extern const ControlChangeNameRows ControlChangeShortNameTable;
// Receive switches: "ENA" below 0.5, "DIS" from 0.5.
extern const char SwitchTexts[2][8];
// Controller slot polarity: "+ " unipolar, "+-" bipolar.
extern const char PolarityTexts[2][16];
// Scale offsets of the default global block, in cents, per scale and note C..B:
// the two pure scales tuned on C, every other scale flat.
extern const int8_t DefaultScaleOffsets[kScaleCount][kScaleNoteCount];
// Length of each MG base note (rows of parameter 58) in 24ths of a quarter note.
extern const int32_t NoteLengthTicks[10];

// Controller numbers of the four assignable slots, as stored in the global block
// (0-95, or 127 for none). Slot n feeds external modulation source 5 + n.
using ModControllerNumbers = std::array<int32_t, kModControllerSlotCount>;
inline constexpr ModControllerNumbers kDefaultModControllers = {1, 2, 16, 17};

// Text copies into a buffer of maxLen bytes: at most maxLen - 1 characters and
// always a terminator. GetScaleName leaves text untouched for an index above 15;
// the controller names take row (controller & 127).
void GetScaleName(uint32_t index, char* text, int maxLen);
void GetControlChangeName(int controller, char* text, int maxLen);
void GetControlChangeShortName(int controller, char* text, int maxLen);

// The display text of global parameter index at its stored value (the value its
// getter returns), in a buffer of maxLen bytes. Controller slots show the short
// name when maxLen is below 16, the long one otherwise. Index 31 and indexes
// outside 0-31 write nothing.
// The plug-in's display hook: every number a value text shows passes through it.
using DisplayAdjust = std::function<double(double)>;

void FormatGlobalParamValue(int index, float value, char* text, int maxLen, const DisplayAdjust& adjust = {});

// Quantisations of the global setters and getters.
int32_t ScaleFromNorm(float scaleValue);          // 0-15
bool IsUserScale(int32_t scale);                  // the scales whose offsets can be edited (3-15)
bool IsPureScale(int32_t scale);                  // 1 and 2: tuned on the key
int32_t ScaleKeyFromNorm(float keyValue);         // 0-11
float QuantiseScaleKey(float keyValue);           // stored key: on the 12-step grid
int32_t ScaleOffsetFromNorm(float value);         // -99..+99 cents
float ScaleOffsetToNorm(int32_t cents);
// The controller a slot setter stores: the 128-step value masked to 0-127, and
// numbers above 95 become 127 (none).
int32_t ModControllerFromNorm(float value);
float ModControllerToNorm(int32_t controller);

// Cents sent to the engine for note 0-11 (C..B) of the given scale: the scale's
// own row, except that the pure scales read their row rotated by the key, so
// the pure interval pattern starts on the key note.
int32_t ScaleNoteOffset(const int8_t offsets[kScaleCount][kScaleNoteCount], int32_t scale, int32_t key,
                        int32_t note);

// Tempo in beats per minute clamped to [20, 400]; a NaN tempo gives 20.
float ClampTempo(float bpm);
// The internal tempo of a program's tempo field: 20 + 380 * value.
float InternalTempoFromNorm(float tempoValue);
// Length in samples of one modulation-generator cycle under tempo sync, from the
// values of parameters 58 (MG Base Note) and 59 (MG Times).
float MgSyncPeriodSamples(float sampleRate, float baseNoteValue, float timesValue, float bpm);

}  // namespace pelm::synth
