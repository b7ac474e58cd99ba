#pragma once
// The 96 synthesizer host parameters as one row table: name, label, record
// field, how the setter quantises and where the value goes, how it is shown,
// the init program's value and whether the host may automate it.
//
// The plug-in object uses it like this:
//   - getParameter / GetSynthParamValue: GetSynthParamFromFields on the chosen
//     record's parameter fields;
//   - setter of row i (SetSynthParam, after clamping with ClampParamValue and the
//     modified check): RunSynthParamSetter with the plug-in as SynthParamHost;
//     rows that need an engine operation other than SetParameter (external
//     modulation sources, MG tempo sync, patch reload, tempo) call it through
//     that interface;
//   - getParameterDisplay / FormatSynthParam: FormatSynthParamValue;
//   - getParameterName / getParameterLabel / Z4410GetParameterName:
//     CopySynthParamName, CopySynthParamLabel, CopySynthParamExportName;
//   - the setParameter gate: IsSynthParamGateOpen; what the host is told:
//     IsSynthParamReportedAutomatable.
// Every text is at most 24 characters plus a terminator, made in the "C" locale.

#include <array>
#include <cstdint>

#include "engine/EngineParams.h"
#include "plugin/GlobalSettingsTables.h"
#include "plugin/PanelScaleText.h"
#include "plugin/StateRecords.h"  // kProgramFieldCount

namespace pelm::synth {

inline constexpr int kSynthParamCount = 96;
// Loading a program re-applies parameters 0-93; 94 and 95 are commands.
inline constexpr int kLoadedSynthParamCount = 94;
// Longest name, label or value text, without the terminator.
inline constexpr int kSynthParamTextMax = 24;
inline constexpr int kNoField = -1;
inline constexpr int kNoEngineParam = -1;

// How a setter turns the value into the stored value q.
enum class SynthQuantKind : uint8_t {
    None,     // no field: nothing is stored
    Plain,    // the value unchanged
    Step,     // StepToNorm(NormToStep(value, steps, offset), steps, offset)
    Reverse,  // 1 - Step of (1 - value): steps counted from the top
    Bool,     // 1.0 from 0.5 on, else 0.0
    Centre,   // always 0.5
    Off,      // always 0.0 (this edition has no external audio input)
};

// Extra work of a setter, done in this order after storing q.
enum SynthSetterAction : uint8_t {
    kActionReload = 1,  // BeginPatchReload before the engine value is sent
    kActionTempo = 2,   // ApplyMgTempo(GetEffectiveTempo()) before reporting
};

// Rows whose setter does more than quantise, store, send and report.
enum class SynthParamSpecial : uint8_t {
    None,
    ExtModSource0,    // 42: engine SetExtModSource(0, step); never the same source as 43
    ExtModSource1,    // 43: likewise for source 1
    PolyVoices,       // 48: lowers Unison Voices to the new count
    UnisonVoices,     // 49: limited to the Poly Voices count
    InternalTempo,    // 54: applies the tempo only while the host tempo is off
    MgTempoSync,      // 56: engine SetMgTempoSync at once
    StoreProgram,     // 94: Tandrel only: the edit buffer becomes the compare copy
    ReservedChannel,  // 95: Tandrel only: the reserved MIDI channel -1..15
};

// Value text of a row.
enum class SynthTextKind : uint8_t {
    Knob,          // "%5.2f" of 10 v
    Bipolar,       // " 0.00", "+%5.2f" / "-%5.2f" of 10 v - 5
    Semitones,     // " %5.2f" of 0, "+%5.2f" / "-%5.2f" of 24 v - 12
    Pan,           // "CENTER", "R%3.2f" / "L%3.2f" of 10 v - 5
    BendRange,     // "%4.2f" of 12 v
    Transpose,     // "+%2d" / "-%2d" of the 49-step value -24..24
    Voices32,      // "%02d" of 32 steps from 1
    Voices16,      // "%02d" of 16 steps from 1
    Times,         // "%2d" of 16 steps from 1, counted from the top
    Tempo,         // "%3d.%01d" of 20..400 bpm
    Decibels,      // "  0.0", "+%2d.%1d" / "-%2d.%1d" of -48..12 dB
    Vco1Waveform,  // list rows
    Vco1Scale,
    Vco2Waveform,
    Vco2Scale,
    BaseNote,
    OnOff,
    VoiceMode,
    TriggerMode,
    ExtModSource,  // source name, or the name of the controller feeding sources 5-8
    Unknown,       // "?"
    Empty,         // empty text
};

enum class SynthParamAutomation : uint8_t {
    No,        // refused by setParameter, reported not automatable
    Yes,       // accepted and reported automatable
    GateOnly,  // accepted by setParameter, reported not automatable
};

struct SynthParamRow {
    const char* name;  // "" for an empty row
    bool hidden;       // the host gets an empty name
    int8_t field;      // kN of the program record, or kNoField
    SynthQuantKind quant;
    uint8_t steps;
    int8_t stepOffset;
    int8_t engineId;  // engine parameter sent through SendParamToEngine, or kNoEngineParam
    uint8_t actions;  // SynthSetterAction bits
    SynthParamSpecial special;
    SynthTextKind text;
    float defaultValue;  // the init program's field value (0 for rows without a field)
    SynthParamAutomation automation;
    const char* label;
};

namespace synth_param_rows {

struct Setter {
    SynthQuantKind quant;
    uint8_t steps;
    int8_t stepOffset;
    int8_t engineId;
    uint8_t actions;
    SynthParamSpecial special;

    constexpr Setter Reload() const { return {quant, steps, stepOffset, engineId, uint8_t(actions | kActionReload), special}; }
    constexpr Setter Tempo() const { return {quant, steps, stepOffset, engineId, uint8_t(actions | kActionTempo), special}; }
    constexpr Setter As(SynthParamSpecial s) const { return {quant, steps, stepOffset, engineId, actions, s}; }
};

constexpr Setter NoSetter() { return {SynthQuantKind::None, 0, 0, kNoEngineParam, 0, SynthParamSpecial::None}; }
constexpr Setter Plain(int id) { return {SynthQuantKind::Plain, 0, 0, int8_t(id), 0, SynthParamSpecial::None}; }
constexpr Setter Step(int n, int id) { return {SynthQuantKind::Step, uint8_t(n), 0, int8_t(id), 0, SynthParamSpecial::None}; }
constexpr Setter Count(int n, int id) { return {SynthQuantKind::Step, uint8_t(n), 1, int8_t(id), 0, SynthParamSpecial::None}; }
constexpr Setter Signed49(int id) { return {SynthQuantKind::Step, 49, -24, int8_t(id), 0, SynthParamSpecial::None}; }
constexpr Setter Rev16(int id) { return {SynthQuantKind::Reverse, 16, 1, int8_t(id), 0, SynthParamSpecial::None}; }
constexpr Setter Bool(int id) { return {SynthQuantKind::Bool, 0, 0, int8_t(id), 0, SynthParamSpecial::None}; }
constexpr Setter Centre(int id) { return {SynthQuantKind::Centre, 0, 0, int8_t(id), 0, SynthParamSpecial::None}; }
constexpr Setter Off(int id) { return {SynthQuantKind::Off, 0, 0, int8_t(id), 0, SynthParamSpecial::None}; }
constexpr int kStoreOnly = kNoEngineParam;

inline constexpr bool kShown = false;
inline constexpr bool kHidden = true;

constexpr SynthParamRow Row(const char* name, bool hidden, int field, Setter s, SynthTextKind text, float defaultValue,
                            SynthParamAutomation automation, const char* label = "") {
    return {name,     hidden,      int8_t(field), s.quant,      s.steps,    s.stepOffset, s.engineId,
            s.actions, s.special, text,          defaultValue, automation, label};
}

constexpr SynthParamRow EmptyRow() {
    return Row("", kHidden, kNoField, NoSetter(), SynthTextKind::Empty, 0.0f, SynthParamAutomation::No);
}

using enum SynthTextKind;
using A = SynthParamAutomation;
using S = SynthParamSpecial;

// Init program values stored with these exact bits: 0.3333, 0.66666, 0.33333,
// 1/6 and 124/380 (144 bpm).
inline constexpr float kInitVco1Waveform = 0.3333f;
inline constexpr float kInitVco1Scale = 0.66666f;
inline constexpr float kInitVco2Scale = 0.33333f;
inline constexpr float kInitBendRange = 1.0f / 6.0f;
inline constexpr float kInitInternalTempo = 124.0f / 380.0f;

// External modulation depths that the engine takes no setter for: their rows
// always send the centre.
inline constexpr int kEngineExt1FmDepth = 48;
inline constexpr int kEngineExt1HpfMgDepth = 50;
inline constexpr int kEngineExt1LpfMgDepth = 52;
inline constexpr int kEngineExt2PulseWidth = 54;
inline constexpr int kEngineExt2Vco2Pitch = 55;
inline constexpr int kEngineExt2Amplifier = 61;

}  // namespace synth_param_rows

// Engine parameter ids are the voice engine's (EngineParamId).
inline constexpr std::array<SynthParamRow, kSynthParamCount> SynthParamTable = [] {
    using namespace synth_param_rows;
    using enum SynthTextKind;  // block scope: the text kinds win over engine names of the same spelling
    return std::array<SynthParamRow, kSynthParamCount>{{
        Row("VCO 1 Waveform", kShown, 0, Step(4, kParamVco1Waveform), SynthTextKind::Vco1Waveform, kInitVco1Waveform, A::Yes),  // 0
        Row("VCO 1 Pulse Width", kShown, 1, Plain(kParamVco1PulseWidth), Knob, 0.0f, A::Yes),
        Row("VCO 1 Scale", kShown, 2, Step(4, kParamVco1Scale), Vco1Scale, kInitVco1Scale, A::Yes),
        Row("Portamento Time", kShown, 3, Plain(kParamPortamentoTime), Knob, 0.0f, A::Yes),
        Row("VCO 2 Waveform", kShown, 4, Step(4, kParamVco2Waveform), SynthTextKind::Vco2Waveform, 0.0f, A::Yes),
        Row("VCO 2 Tune", kShown, 5, Plain(kParamVco2Tune), Semitones, 0.5f, A::Yes),  // 5
        Row("VCO 2 Scale", kShown, 6, Step(4, kParamVco2Scale), Vco2Scale, kInitVco2Scale, A::Yes),
        Row("Fine Tune", kShown, 7, Plain(kParamFineTune), Bipolar, 0.5f, A::Yes),
        Row("VCO 1 Level", kShown, 8, Plain(kParamVco1Level), Knob, 1.0f, A::Yes),
        Row("VCO 2 Level", kShown, 9, Plain(kParamVco2Level), Knob, 0.0f, A::Yes),
        Row("Pitch MG/T.Ext", kShown, 10, Plain(kParamPitchMgDepth), Knob, 0.0f, A::Yes),  // 10
        Row("Pitch EG 1/Ext", kShown, 11, Plain(kParamPitchEgDepth), Knob, 0.0f, A::Yes),
        Row("HPF Cutoff", kShown, 12, Plain(kParamHpfCutoff), Knob, 0.0f, A::Yes),
        Row("HPF Peak", kShown, 13, Plain(kParamHpfPeak), Knob, 0.0f, A::Yes),
        Row("HPF MG/T.Ext", kShown, 14, Plain(kParamHpfMgDepth), Knob, 0.0f, A::Yes),
        Row("HPF EG 2/Ext", kShown, 15, Plain(kParamHpfEgDepth), Knob, 0.0f, A::Yes),  // 15
        Row("LPF Cutoff", kShown, 16, Plain(kParamLpfCutoff), Knob, 1.0f, A::Yes),
        Row("LPF Peak", kShown, 17, Plain(kParamLpfPeak), Knob, 0.0f, A::Yes),
        Row("LPF MG/T.Ext", kShown, 18, Plain(kParamLpfMgDepth), Knob, 0.0f, A::Yes),
        Row("LPF EG 2/Ext", kShown, 19, Plain(kParamLpfEgDepth), Knob, 0.0f, A::Yes),
        Row("MG Waveform", kShown, 20, Plain(kParamMgWaveform), Knob, 0.5f, A::Yes),  // 20
        Row("MG Frequency", kShown, 21, Plain(kParamMgFrequency), Knob, 0.2f, A::Yes),
        Row("EG 1 Delay", kShown, 22, Plain(kParamEg1Delay), Knob, 0.0f, A::Yes),
        Row("EG 1 Attack", kShown, 23, Plain(kParamEg1Attack), Knob, 0.0f, A::Yes),
        Row("EG 1 Release", kShown, 24, Plain(kParamEg1Release), Knob, 0.0f, A::Yes),
        Row("EG 2 Hold", kShown, 25, Plain(kParamEg2Hold), Knob, 0.0f, A::Yes),  // 25
        Row("EG 2 Attack", kShown, 26, Plain(kParamEg2Attack), Knob, 0.0f, A::Yes),
        Row("EG 2 Decay", kShown, 27, Plain(kParamEg2Decay), Knob, 0.5f, A::Yes),
        Row("EG 2 Sustain", kShown, 28, Plain(kParamEg2Sustain), Knob, 1.0f, A::Yes),
        Row("EG 2 Release", kShown, 29, Plain(kParamEg2Release), Knob, 0.0f, A::Yes),
        Row("ESP Signal Level", kShown, 30, Plain(kParamEspSignalLevel), Knob, 0.0f, A::Yes),  // 30
        Row("ESP Low Cut", kShown, 31, Plain(kParamEspLowCut), Knob, 0.0f, A::Yes),
        Row("ESP High Cut", kShown, 32, Plain(kParamEspHighCut), Knob, 1.0f, A::Yes),
        Row("ESP CV Adjust", kShown, 33, Plain(kParamEspCvAdjust), Knob, 0.0f, A::Yes),
        Row("ESP Threshold", kShown, 34, Plain(kParamEspThreshold), Knob, 0.0f, A::Yes),
        Row("Volume", kShown, 35, Plain(kParamVolume), Knob, 1.0f, A::Yes),  // 35
        Row("Wheel", kHidden, 36, Plain(kParamWheel), Knob, 0.0f, A::No),
        Row("Momentary Switch", kHidden, 37, Bool(kParamMomentarySwitch), OnOff, 0.0f, A::No),
        EmptyRow(),
        EmptyRow(),
        EmptyRow(),  // 40
        Row("Unison Spread", kShown, 76, Plain(kParamUnisonSpread), Knob, 0.0f, A::Yes),
        Row("EXT.Mod.Src.1", kHidden, 74, Step(15, kStoreOnly).As(S::ExtModSource0), ExtModSource, 0.125f, A::No),
        Row("EXT.Mod.Src.2", kHidden, 75, Step(15, kStoreOnly).As(S::ExtModSource1), ExtModSource, 0.625f, A::No),
        Row("Poly Mode", kHidden, 72, Bool(kParamVoiceMode).Reload(), VoiceMode, 0.0f, A::No),
        Row("Trigger Mode", kHidden, 73, Bool(kParamTriggerMode), TriggerMode, 0.0f, A::No),  // 45
        EmptyRow(),
        Row("Unison Detune", kShown, 39, Plain(kParamUnisonDetune), Knob, 0.3f, A::Yes),
        Row("Poly Voices", kHidden, 40, Count(32, kParamPolyVoices).Reload().As(S::PolyVoices), Voices32, 0.0f, A::No),
        Row("Unison Voices", kHidden, 41, Count(16, kParamUnisonVoices).Reload().As(S::UnisonVoices), Voices16, 0.0f, A::No),
        Row("Transpose", kShown, 42, Signed49(kParamTranspose), Transpose, 0.5f, A::Yes),  // 50
        Row("Pitch Bend Range", kShown, 43, Plain(kParamPitchBendRange), BendRange, kInitBendRange, A::Yes),
        Row("Analog", kShown, 44, Plain(kParamAnalog), Knob, 0.05f, A::Yes),
        Row("", kHidden, 45, Bool(kStoreOnly).Tempo(), OnOff, 1.0f, A::GateOnly),  // tempo source: host when on
        Row("", kHidden, 46, Plain(kStoreOnly).As(S::InternalTempo), Tempo, kInitInternalTempo, A::No),
        Row("Pan", kShown, 47, Plain(kParamPan), Pan, 0.5f, A::Yes),  // 55
        Row("MG Tempo Sync", kShown, 48, Bool(kStoreOnly).Tempo().As(S::MgTempoSync), OnOff, 0.0f, A::Yes),
        Row("MG Key Sync", kShown, 49, Bool(kStoreOnly), OnOff, 0.0f, A::Yes),
        Row("MG Base Note", kShown, 50, Step(10, kStoreOnly).Tempo(), BaseNote, 0.0f, A::Yes),
        Row("MG Times", kShown, 51, Rev16(kStoreOnly).Tempo(), Times, 0.0f, A::Yes),
        Row("", kHidden, 52, Bool(kStoreOnly), OnOff, 0.0f, A::No),  // 60
        Row("", kHidden, 53, Bool(kStoreOnly), OnOff, 0.0f, A::No),
        Row("", kHidden, 54, Step(10, kStoreOnly), Unknown, 0.0f, A::No),
        Row("", kHidden, 55, Rev16(kStoreOnly), Times, 0.0f, A::No),
        // External modulation depths; the centre rows are fixed at 0.5.
        Row("ExtMod1 > VCO1 PW", kHidden, 56, Plain(kParamExt1PulseWidth), Bipolar, 0.5f, A::No),
        Row("ExtMod1 > VCO2 Pitch", kHidden, 57, Plain(kParamExt1Vco2Pitch), Bipolar, 0.5f, A::No),  // 65
        Row("ExtMod1 > FM MG/T.Ext", kHidden, 58, Centre(kEngineExt1FmDepth), Bipolar, 0.5f, A::No),
        Row("ExtMod1 > HPF Cutoff", kHidden, 59, Plain(kParamExt1HpfCutoff), Bipolar, 0.5f, A::No),
        Row("ExtMod1 > HPF MG/T.Ext", kHidden, 60, Centre(kEngineExt1HpfMgDepth), Bipolar, 0.5f, A::No),
        Row("ExtMod1 > LPF Cutoff", kHidden, 61, Plain(kParamExt1LpfCutoff), Bipolar, 0.5f, A::No),
        Row("ExtMod1 > LPF MG/T.Ext", kHidden, 62, Centre(kEngineExt1LpfMgDepth), Bipolar, 0.5f, A::No),  // 70
        Row("ExtMod1 > Amp", kHidden, 63, Plain(kParamExt1Amplifier), Bipolar, 0.5f, A::No),
        Row("ExtMod2 > VCO1 PW", kHidden, 64, Centre(kEngineExt2PulseWidth), Bipolar, 0.5f, A::No),
        Row("ExtMod2 > VCO2 Pitch", kHidden, 65, Centre(kEngineExt2Vco2Pitch), Bipolar, 0.5f, A::No),
        Row("ExtMod2 > FM MG/T.Ext", kHidden, 66, Plain(kParamExt2Fm), Bipolar, 0.5f, A::No),
        Row("ExtMod2 > HPF Cutoff", kHidden, 67, Plain(kParamExt2HpfCutoff), Bipolar, 0.5f, A::No),  // 75
        Row("ExtMod2 > HPF MG/T.Ext", kHidden, 68, Plain(kParamExt2HpfMgDepth), Bipolar, 0.5f, A::No),
        Row("ExtMod2 > LPF Cutoff", kHidden, 69, Plain(kParamExt2LpfCutoff), Bipolar, 0.5f, A::No),
        Row("ExtMod2 > LPF MG/T.Ext", kHidden, 70, Plain(kParamExt2LpfMgDepth), Bipolar, 0.5f, A::No),
        Row("ExtMod2 > Amp", kHidden, 71, Centre(kEngineExt2Amplifier), Bipolar, 0.5f, A::No),
        Row("Ext Audio In", kHidden, 77, Off(kParamExtAudioIn), OnOff, 0.0f, A::No),  // 80
        Row("ESP Audio In", kHidden, 78, Off(kParamEspAudioIn), OnOff, 0.0f, A::No),
        Row("Ext Audio Input Gain", kHidden, 79, Plain(kParamExtAudioInputGain), Decibels, 0.8f, A::No, "dB"),
        Row("Ext Audio Output Gain", kHidden, 80, Plain(kParamExtAudioOutputGain), Decibels, 0.8f, A::No, "dB"),
        EmptyRow(),
        EmptyRow(),  // 85
        EmptyRow(),
        EmptyRow(),
        EmptyRow(),
        EmptyRow(),
        EmptyRow(),  // 90
        EmptyRow(),
        EmptyRow(),
        EmptyRow(),
        Row("", kHidden, kNoField, NoSetter().As(S::StoreProgram), Empty, 0.0f, A::GateOnly),
        Row("", kHidden, kNoField, NoSetter().As(S::ReservedChannel), Empty, 0.0f, A::GateOnly),  // 95
    }};
}();

// Fixed texts of the list formatters, as rows of fixed width.
extern const char OnOffTexts[2][8];          // "Off", "On "
extern const char Vco1WaveformTexts[4][16];  // "Triangle", "Saw", "Pulse Width", "Noise"
extern const char Vco1ScaleTexts[4][16];     // "32'", "16'", " 8'", " 4'"
extern const char Vco2WaveformTexts[4][16];  // "Saw", "Pulse 50%", "Pulse 10%", "Ring Mod."
extern const char Vco2ScaleTexts[4][16];     // "16'", " 8'", " 4'", " 2'"
extern const char VoiceModeTexts[2][16];     // "Mono", "Poly"
extern const char TriggerModeTexts[2][16];   // "Single", "Multi"
extern const char BaseNoteTexts[10][6];      // "1/1  " ... "1/32 "
// Names of the 15 external modulation sources by index, "None" first.
inline constexpr int kExtModSourceCount = 15;
extern const char ExtModSourceNameTable[kExtModSourceCount][16];

// Panel-scale rows of fields k0-k37 and the end row.
inline constexpr int kPanelScaleRowCount = 38;
extern const PanelScaleRow PanelScaleTable[kPanelScaleRowCount + 1];

// A normalised value as every setter expects it: NaN becomes 0, the rest is
// clamped to [0, 1] (so +Inf gives 1 and -Inf 0).
float ClampParamValue(float value);

// The row's quantisation of a (clamped) value: what a setter stores, sends and
// reports. Rows 42, 43, 48 and 54 quantise this way too; row 49 is further
// limited by the Poly Voices count (RunSynthParamSetter does that).
float QuantiseSynthParam(int index, float value);

// Value of parameter index read from a record's 84 parameter fields (the bytes
// from record offset 48 on, read unaligned). Rows without a field give 0.0;
// row 95 gives the reserved channel (-1..15) on 17 steps. Indexes outside 0-95
// give 0.0.
float GetSynthParamFromFields(int index, const void* fields, int32_t reservedChannel);

// What the setters reach: the plug-in object implements it.
class SynthParamHost {
public:
    virtual float ReadField(int field) const = 0;        // edit buffer field kN
    virtual void WriteField(int field, float value) = 0;  // edit buffer field kN
    // The full parameter entry (clamp, modified check, setter), used where one
    // row changes another.
    virtual void SetSynthParam(int index, float value, int sampleOffset) = 0;
    virtual void BeginPatchReload() = 0;  // 20 ms out, 20 ms in, level 0
    virtual void SendParamToEngine(int engineId, float value, int sampleOffset) = 0;
    virtual void SetExtModSource(int source, int sourceStep) = 0;  // engine, at once
    virtual void SetMgTempoSync(bool on) = 0;                      // engine, at once
    virtual void ApplyMgTempo(float bpm) = 0;
    virtual float GetEffectiveTempo() = 0;
    virtual void NotifyParamChanged(int index, float value) = 0;
    virtual bool IsTandrelHost() const = 0;
    // Copies the edit buffer into the saved edit buffer and clears modified.
    virtual void StoreEditBufferAsSaved() = 0;
    virtual void SetReservedChannel(int channel) = 0;
    // True in the effect-input edition, whose input switches store on and off.
    virtual bool HasAudioInput() const { return false; }

protected:
    ~SynthParamHost() = default;
};

// The setter of row index with an already clamped value. Indexes outside 0-95
// do nothing.
void RunSynthParamSetter(SynthParamHost& host, int index, float value, int sampleOffset);

// Rows 0-93 of record taken through their setters in order, as a program
// load applies them, with nothing sent anywhere: the record as an applied
// program holds it. A fresh instance's edit buffer is stored this way, so its
// state before the first load equals the state after it.
void StoreAsApplied(ProgramRecord& record, bool hasAudioInput);

// Name of external modulation source NormToStep(value, 15): sources 5-8 take the
// short name of the controller of slot (source - 5), "No Assign" above 95.
// text holds 25 bytes.
void FormatExtModSource(float value, const ModControllerNumbers& modControllers, char* text);

// Value text of row index at value (not clamped here); text holds 25 bytes.
// Indexes outside 0-95 leave text untouched.
void FormatSynthParamValue(int index, float value, const ModControllerNumbers& modControllers, char* text);

// getParameterName of rows 0-95 (text holds 25 bytes): a shown row's name; for a
// hidden row a 0 byte, then at most 23 characters of its name from text[1] on.
// Other indexes give an empty name.
void CopySynthParamName(int index, char* text);
// Z4410GetParameterName of rows 0-95: the name, empty for a hidden row, in a
// zero-filled buffer of size bytes that always ends with a terminator.
void CopySynthParamExportName(int index, char* text, int size);
// getParameterLabel of rows 0-95 (text holds 25 bytes); empty for other indexes.
void CopySynthParamLabel(int index, char* text);

// The setParameter gate (stored flag: rows 53, 94 and 95 pass) and what the
// host is told (53, 94 and 95 not automatable). False outside 0-95.
bool IsSynthParamGateOpen(int index);
bool IsSynthParamReportedAutomatable(int index);

}  // namespace pelm::synth
