/*
 * Maps the synthesizer's parameter indices onto the float fields of a ProgramRecord through the
 * rows of SynthParamTable: reading a value, quantising it, formatting its display text, copying
 * names and labels, and running the setter. Each public entry looks its row up with RowAt, and an
 * index outside the table yields a default or does nothing. Setters act only through the
 * SynthParamHost interface: special rows get their own handling, and all other rows take the
 * generic path of store, optional patch reload, engine send, tempo update and change report.
 * StoreAsApplied replays a record's own stored values through a RecordParamHost built over that
 * record.
 */
#include "plugin/SynthParamTable.h"

#include <cstring>

#include "engine/ParamQuantise.h"
#include "plugin/RecordParamHost.h"
#include "plugin/ValueText.h"

namespace pelm::synth {

namespace {

// Size of every text buffer written here, counting the terminator.
constexpr size_t kTextSize = kSynthParamTextMax + 1;
// Equals offsetof(ProgramRecord, fields), so 48 + 4 * field is the byte offset of fields[field]
// within a ProgramRecord.
constexpr int kPanelFieldBase = 48;

// Truncation toward zero that saturates instead of overflowing (NaN gives 0).
int32_t TruncSaturated(float x) {
    // 2147483520 is the largest float below 2^31, so converting anything that passes these two
    // tests cannot overflow. The negated comparison also catches NaN, which the x != x test then
    // tells apart from large negative values.
    if (!(x > -2147483520.0f)) return x != x ? 0 : INT32_MIN;
    if (x >= 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(x);
}

// Null for an out-of-range index; every caller checks for it before using the row.
const SynthParamRow* RowAt(int index) {
    if (index < 0 || index >= kSynthParamCount) return nullptr;
    return &SynthParamTable[static_cast<size_t>(index)];
}

// Negative values are printed as magnitudes, so the sign or side letter comes from the format. An
// exact zero gets its own text because neither sign branch applies.
void Signed(char* text, float x, const char* zeroText, const char* plusFormat, const char* minusFormat) {
    if (x == 0.0f)
        CopyBoundedText(text, zeroText, kTextSize);
    else if (x > 0.0f)
        FormatCText(text, kTextSize, plusFormat, static_cast<double>(x));
    else
        FormatCText(text, kTextSize, minusFormat, static_cast<double>(-x));
}

// Tenths of a positive value rounded half up: whole part and first decimal digit.
void WholeAndTenth(char* text, const char* format, float x) {
    // Example: x = 3.27 gives e = 3.32, whole part 3, and 33 % 10 = 3 as the tenth. With
    // "+%2d.%1d" this prints "+ 3.3".
    const float e = x + 0.05f;
    FormatCText(text, kTextSize, format, TruncSaturated(e), TruncSaturated(10.0f * e) % 10);
}

void FormatTempo(char* text, float value) {
    // Rounded to tenths in the same way as WholeAndTenth.
    const float t = Lerp(value, kMinTempo, kMaxTempo) + 0.05f;
    FormatCText(text, kTextSize, "%3d.%01d", TruncSaturated(t), TruncSaturated(10.0f * t) % 10);
}

void FormatDecibels(char* text, float value) {
    // Only values above and below 0 dB reach WholeAndTenth. Negative values are passed as
    // magnitudes, so both signs round half away from zero.
    const float d = Lerp(value, -48.0f, 12.0f);
    if (d == 0.0f)
        CopyBoundedText(text, "  0.0", kTextSize);
    else if (d > 0.0f)
        WholeAndTenth(text, "+%2d.%1d", d);
    else
        WholeAndTenth(text, "-%2d.%1d", -d);
}

// The row count of the list is the step count, so a list's length alone decides how the value is
// quantised into an index.
template <size_t Rows, size_t Width>
void ListText(char* text, const char (&list)[Rows][Width], float value) {
    CopyBoundedText(text, list[NormToStep(value, static_cast<int32_t>(Rows), 0)], kTextSize);
}

void ReportChange(SynthParamHost& host, int index, float q) { host.NotifyParamChanged(index, q); }

void SetExtModSourceRow(SynthParamHost& host, int index, const SynthParamRow& row, int source, float value) {
    const int32_t step = NormToStep(value, kExtModSourceCount, 0);
    const float q = StepToNorm(step, kExtModSourceCount, 0);
    // The two external modulation sources have parameter indices 42 and 43, and each one checks
    // the other.
    const int otherIndex = source == 0 ? 43 : 42;
    const SynthParamRow& other = SynthParamTable[static_cast<size_t>(otherIndex)];
    // Picking a source other than step 0 ("None") that the other row already holds resets the
    // other row to 0 first. The two rows therefore never share a real source.
    if (step != 0 && NormToStep(host.ReadField(other.field), kExtModSourceCount, 0) == step)
        host.SetSynthParam(otherIndex, 0.0f, 0);
    host.WriteField(row.field, q);
    host.SetExtModSource(source, step);
    ReportChange(host, index, q);
}

constexpr int kPolyVoicesIndex = 48;
constexpr int kUnisonVoicesIndex = 49;
constexpr int kTempoSourceField = 45;

// 32 steps starting at 1. Reads the stored field, so it reflects whatever was written last.
int32_t PolyVoiceCount(const SynthParamHost& host) {
    return NormToStep(host.ReadField(SynthParamTable[kPolyVoicesIndex].field), 32, 1);
}

int32_t UnisonVoiceCount(const SynthParamHost& host) {
    return NormToStep(host.ReadField(SynthParamTable[kUnisonVoicesIndex].field), 16, 1);
}

// Quantise, store, reload, send, engine extras, tempo, report.
void RunGenericSetter(SynthParamHost& host, int index, const SynthParamRow& row, float q, int sampleOffset) {
    // The field is written before any notification, so the host and engine calls that follow
    // already see the new value. The change is reported last.
    host.WriteField(row.field, q);
    if (row.actions & kActionReload) host.BeginPatchReload();
    if (row.engineId != kNoEngineParam) host.SendParamToEngine(row.engineId, q, sampleOffset);
    if (row.special == SynthParamSpecial::MgTempoSync) host.SetMgTempoSync(NormToBool(q));
    if (row.actions & kActionTempo) host.ApplyMgTempo(host.GetEffectiveTempo());
    ReportChange(host, index, q);
}

}  // namespace

// Entries of one list are padded to the same width, for example " 8'" and "1/4  ", so the
// displayed texts line up.
const char OnOffTexts[2][8] = {"Off", "On "};
const char Vco1WaveformTexts[4][16] = {"Triangle", "Saw", "Pulse Width", "Noise"};
const char Vco1ScaleTexts[4][16] = {"32'", "16'", " 8'", " 4'"};
const char Vco2WaveformTexts[4][16] = {"Saw", "Pulse 50%", "Pulse 10%", "Ring Mod."};
const char Vco2ScaleTexts[4][16] = {"16'", " 8'", " 4'", " 2'"};
const char VoiceModeTexts[2][16] = {"Mono", "Poly"};
const char TriggerModeTexts[2][16] = {"Single", "Multi"};
const char BaseNoteTexts[10][6] = {"1/1  ", "1/2  ", "1/2T ", "1/4  ", "1/4T ",
                                   "1/8  ", "1/8T ", "1/16 ", "1/16T", "1/32 "};
// Entries 5 to 8 are never shown. FormatExtModSource replaces them with the names of the four
// assignable controllers.
const char ExtModSourceNameTable[kExtModSourceCount][16] = {
    "None",       "Velocity", "KBD Track", "Pressure", "Pitch Bend", "Modulation", "Breath", "CC# 16",
    "CC# 17",     "MG TRI",   "MG PW",     "EG 1",     "EG 1 REV",   "EG 2",       "EG 2 REV",
};

namespace {

// Each helper stores the field as a byte offset in ProgramRecord. Knobs span 0 to 10, centred
// scales span -range to +range, lists point at four 16-byte texts, and switches span 0 to 1.
constexpr PanelScaleRow KnobScale(int field, uint32_t kind = 3) {
    return {kind, uint32_t(kPanelFieldBase + 4 * field), 0.0f, 10.0f, 0, nullptr, 0};
}
constexpr PanelScaleRow CentredScale(int field, uint32_t kind, float range) {
    return {kind, uint32_t(kPanelFieldBase + 4 * field), -range, range, 0, nullptr, 0};
}
constexpr PanelScaleRow ListScale(int field, const char (&list)[4][16]) {
    return {11, uint32_t(kPanelFieldBase + 4 * field), 0.0f, 1.0f, 4, &list[0][0], 16};
}
constexpr PanelScaleRow SwitchScale(int field) {
    return {13, uint32_t(kPanelFieldBase + 4 * field), 0.0f, 1.0f, 0, nullptr, 0};
}

}  // namespace

// One row for each panel field from 0 to 37, in field order, ended by an all-zero row.
const PanelScaleRow PanelScaleTable[kPanelScaleRowCount + 1] = {
    ListScale(0, Vco1WaveformTexts),
    KnobScale(1),
    ListScale(2, Vco1ScaleTexts),
    KnobScale(3),
    ListScale(4, Vco2WaveformTexts),
    CentredScale(5, 7, 12.0f),
    ListScale(6, Vco2ScaleTexts),
    CentredScale(7, 5, 5.0f),
    KnobScale(8), KnobScale(9), KnobScale(10), KnobScale(11), KnobScale(12), KnobScale(13), KnobScale(14),
    KnobScale(15), KnobScale(16), KnobScale(17), KnobScale(18), KnobScale(19), KnobScale(20), KnobScale(21),
    KnobScale(22), KnobScale(23), KnobScale(24), KnobScale(25), KnobScale(26), KnobScale(27), KnobScale(28),
    KnobScale(29), KnobScale(30), KnobScale(31), KnobScale(32), KnobScale(33), KnobScale(34),
    KnobScale(35, 4),
    CentredScale(36, 5, 5.0f),
    SwitchScale(37),
    {0, 0, 0.0f, 0.0f, 0, nullptr, 0},
};

float ClampParamValue(float value) {
    // The negated test sends NaN to 0 along with negative values.
    if (!(value >= 0.0f)) return 0.0f;  // NaN too
    if (value > 1.0f) return 1.0f;
    return value;
}

float QuantiseSynthParam(int index, float value) {
    const SynthParamRow* row = RowAt(index);
    // An unknown index passes the value through unchanged.
    if (row == nullptr) return value;
    switch (row->quant) {
        case SynthQuantKind::None:
        case SynthQuantKind::Plain:
            return value;
        case SynthQuantKind::Step:
            return StepToNorm(NormToStep(value, row->steps, row->stepOffset), row->steps, row->stepOffset);
        case SynthQuantKind::Reverse:
            // Quantises the mirrored value, so the steps are counted down from 1 instead of up
            // from 0.
            return 1.0f - StepToNorm(NormToStep(1.0f - value, row->steps, row->stepOffset), row->steps,
                                     row->stepOffset);
        case SynthQuantKind::Bool:
            return NormToBool(value) ? 1.0f : 0.0f;
        case SynthQuantKind::Centre:
            return 0.5f;
        case SynthQuantKind::Off:
            return 0.0f;
    }
    // Reached only for a value outside the enumeration.
    return value;
}

float GetSynthParamFromFields(int index, const void* fields, int32_t reservedChannel) {
    const SynthParamRow* row = RowAt(index);
    if (row == nullptr) return 0.0f;
    // Ignores the fields and encodes the channel argument in 17 steps starting at -1.
    // StoreAsApplied passes -1.
    if (row->special == SynthParamSpecial::ReservedChannel) return StepToNorm(reservedChannel, 17, -1);
    if (row->field == kNoField) return 0.0f;
    float value;
    // memcpy reads the float from a byte offset that may be unaligned within packed record data.
    // Rows without a field read as 0.
    std::memcpy(&value, static_cast<const unsigned char*>(fields) + 4 * row->field, sizeof value);
    return value;
}

void RunSynthParamSetter(SynthParamHost& host, int index, float value, int sampleOffset) {
    const SynthParamRow* row = RowAt(index);
    if (row == nullptr) return;
    switch (row->special) {
        // The special rows return from inside the switch. MgTempoSync and None fall through to the
        // generic path, where RunGenericSetter handles MgTempoSync.
        case SynthParamSpecial::ExtModSource0:
            SetExtModSourceRow(host, index, *row, 0, value);
            return;
        case SynthParamSpecial::ExtModSource1:
            SetExtModSourceRow(host, index, *row, 1, value);
            return;
        case SynthParamSpecial::PolyVoices: {
            // The poly count is stored first, so a follow-up unison change compares against the
            // new value. Example: with unison at 12, setting poly to 8 lowers unison to 8.
            const int32_t voices = NormToStep(value, 32, 1);
            RunGenericSetter(host, index, *row, StepToNorm(voices, 32, 1), sampleOffset);
            if (UnisonVoiceCount(host) > voices)
                host.SetSynthParam(kUnisonVoicesIndex, StepToNorm(voices, 16, 1), 0);
            return;
        }
        case SynthParamSpecial::UnisonVoices: {
            // Clamped to the stored poly count. Example: with poly at 4, a request for 10 unison
            // voices stores 4.
            int32_t voices = NormToStep(value, 16, 1);
            const int32_t polyVoices = PolyVoiceCount(host);
            if (voices > polyVoices) voices = polyVoices;
            RunGenericSetter(host, index, *row, StepToNorm(voices, 16, 1), sampleOffset);
            return;
        }
        case SynthParamSpecial::InternalTempo:
            // Stored unquantised and never sent to the engine. The tempo is applied only while
            // field 45 (a field number here, not a row index) reads as off.
            host.WriteField(row->field, value);
            if (!NormToBool(host.ReadField(kTempoSourceField))) host.ApplyMgTempo(InternalTempoFromNorm(value));
            ReportChange(host, index, value);
            return;
        case SynthParamSpecial::StoreProgram:
            // Neither of these rows writes a field or reports a change. Both act only when
            // host.IsTandrelHost() is true.
            if (host.IsTandrelHost()) host.StoreEditBufferAsSaved();
            return;
        case SynthParamSpecial::ReservedChannel:
            if (host.IsTandrelHost()) host.SetReservedChannel(NormToStep(value, 17, -1));
            return;
        case SynthParamSpecial::MgTempoSync:
        case SynthParamSpecial::None:
            break;
    }
    if (row->field == kNoField) return;  // empty rows: nothing happens
    float q = QuantiseSynthParam(index, value);
    // The instrument has no input, so its input switches always store off; the
    // effect-input edition's store on and off, or every program load would
    // switch its input off.
    if (row->quant == SynthQuantKind::Off && host.HasAudioInput()) q = NormToBool(value) ? 1.0f : 0.0f;
    RunGenericSetter(host, index, *row, q, sampleOffset);
}

void FormatExtModSource(float value, const ModControllerNumbers& modControllers, char* text) {
    const int32_t source = NormToStep(value, kExtModSourceCount, 0);
    // Sources 5 to 8 stand for the four modulation controller slots. Example: source 7 shows the
    // controller in modControllers[2].
    if (source >= 5 && source <= 8) {
        int32_t controller = modControllers[static_cast<size_t>(source - 5)];
        // A controller number outside 0 to kMaxAssignableController is named as kNoController.
        if (controller < 0 || controller > kMaxAssignableController) controller = kNoController;
        GetControlChangeShortName(controller, text, static_cast<int>(kTextSize));
        return;
    }
    CopyBoundedText(text, ExtModSourceNameTable[source], kTextSize);
}

void FormatSynthParamValue(int index, float value, const ModControllerNumbers& modControllers, char* text) {
    const SynthParamRow* row = RowAt(index);
    // An unknown index leaves text untouched.
    if (row == nullptr) return;
    switch (row->text) {
        case SynthTextKind::Knob:
            // Example: 0.5 prints " 5.00".
            FormatCText(text, kTextSize, "%5.2f", static_cast<double>(10.0f * value));
            return;
        case SynthTextKind::Bipolar:
            Signed(text, 10.0f * value - 5.0f, " 0.00", "+%5.2f", "-%5.2f");
            return;
        case SynthTextKind::Semitones:
            // Spans -12 to +12 semitones. Example: 0.75 gives +6 and prints "+ 6.00".
            Signed(text, 24.0f * value - 12.0f, "  0.00", "+%5.2f", "-%5.2f");
            return;
        case SynthTextKind::Pan:
            // Shows "CENTER" only at an exact zero. Other values show L or R with their magnitude.
            Signed(text, 10.0f * value - 5.0f, "CENTER", "R%3.2f", "L%3.2f");
            return;
        case SynthTextKind::BendRange:
            FormatCText(text, kTextSize, "%4.2f", static_cast<double>(12.0f * value));
            return;
        case SynthTextKind::Transpose: {
            // 49 steps starting at -24.
            const int32_t semitones = NormToStep(value, 49, -24);
            if (semitones >= 0)
                FormatCText(text, kTextSize, "+%2d", semitones);
            else
                FormatCText(text, kTextSize, "-%2d", -semitones);
            return;
        }
        case SynthTextKind::Voices32:
            FormatCText(text, kTextSize, "%02d", NormToStep(value, 32, 1));
            return;
        case SynthTextKind::Voices16:
            FormatCText(text, kTextSize, "%02d", NormToStep(value, 16, 1));
            return;
        case SynthTextKind::Times:
            // Mirrored in the same way as Reverse quantisation: the count grows as the value
            // falls.
            FormatCText(text, kTextSize, "%2d", NormToStep(1.0f - value, 16, 1));
            return;
        case SynthTextKind::Tempo:
            FormatTempo(text, value);
            return;
        case SynthTextKind::Decibels:
            FormatDecibels(text, value);
            return;
        case SynthTextKind::Vco1Waveform:
            ListText(text, Vco1WaveformTexts, value);
            return;
        case SynthTextKind::Vco1Scale:
            ListText(text, Vco1ScaleTexts, value);
            return;
        case SynthTextKind::Vco2Waveform:
            ListText(text, Vco2WaveformTexts, value);
            return;
        case SynthTextKind::Vco2Scale:
            ListText(text, Vco2ScaleTexts, value);
            return;
        case SynthTextKind::BaseNote:
            ListText(text, BaseNoteTexts, value);
            return;
        case SynthTextKind::OnOff:
            CopyBoundedText(text, OnOffTexts[NormToBool(value) ? 1 : 0], kTextSize);
            return;
        case SynthTextKind::VoiceMode:
            CopyBoundedText(text, VoiceModeTexts[NormToBool(value) ? 1 : 0], kTextSize);
            return;
        case SynthTextKind::TriggerMode:
            CopyBoundedText(text, TriggerModeTexts[NormToBool(value) ? 1 : 0], kTextSize);
            return;
        case SynthTextKind::ExtModSource:
            FormatExtModSource(value, modControllers, text);
            return;
        case SynthTextKind::Unknown:
            CopyBoundedText(text, "?", kTextSize);
            return;
        case SynthTextKind::Empty:
            CopyBoundedText(text, "", kTextSize);
            return;
    }
}

void CopySynthParamName(int index, char* text) {
    const SynthParamRow* row = RowAt(index);
    if (row == nullptr) {
        CopyBoundedText(text, "", kTextSize);
        return;
    }
    if (!row->hidden) {
        CopyBoundedText(text, row->name, kTextSize);
        return;
    }
    // The host reads an empty name; the hidden name follows the terminator.
    text[0] = '\0';
    CopyBoundedText(text + 1, row->name, kTextSize - 1);
}

void CopySynthParamExportName(int index, char* text, int size) {
    const SynthParamRow* row = RowAt(index);
    // The caller gives the size, and a size of zero or below writes nothing. Hidden rows export an
    // empty name.
    if (row == nullptr || size <= 0) return;
    CopyBoundedText(text, row->hidden ? "" : row->name, static_cast<size_t>(size));
}

void CopySynthParamLabel(int index, char* text) {
    const SynthParamRow* row = RowAt(index);
    CopyBoundedText(text, row != nullptr ? row->label : "", kTextSize);
}

bool IsSynthParamGateOpen(int index) {
    const SynthParamRow* row = RowAt(index);
    // Any automation value other than No opens the gate, but only Yes is reported as automatable.
    // A row can therefore accept automation without advertising it.
    return row != nullptr && row->automation != SynthParamAutomation::No;
}

bool IsSynthParamReportedAutomatable(int index) {
    const SynthParamRow* row = RowAt(index);
    return row != nullptr && row->automation == SynthParamAutomation::Yes;
}

void StoreAsApplied(ProgramRecord& record, bool hasAudioInput) {
    RecordParamHost host(record, hasAudioInput);
    // Parameters are applied in index order, so each setter sees the values already stored for
    // earlier indices. For example, unison (index 49) is applied after poly (index 48).
    for (int i = 0; i < kLoadedSynthParamCount; ++i)
        host.SetSynthParam(i, GetSynthParamFromFields(i, record.fields, -1), 0);
}

}  // namespace pelm::synth
