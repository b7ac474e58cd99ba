/*
 * Builds the fixed texts, tuning rows and quantisations that the global setters, getters and
 * formatter share. The two controller-name tables are generated at compile time from the pedal
 * names, the named-controller names and the generic controller rows. GlobalParamKindOf sorts every
 * index into its group, and FormatGlobalParamValue picks a text per group through it. Each
 * conversion goes through NormToStep or StepToNorm with a step count and a base, so a value is
 * stored, sent and shown on the same grid. MgSyncPeriodSamples turns two program values and a
 * tempo into a cycle length in samples.
 */
#include "plugin/GlobalSettingsTables.h"

#include "effects/FxDModControllerNames.h"
#include "engine/ParamQuantise.h"
#include "plugin/ValueText.h"

namespace pelm::synth {

namespace {

// Short names of the pedals; other named controllers keep the name after the colon.
constexpr const char* PedalShortName(int controller) {
    // Only the four pedals 64-67 have their own short name; nullptr makes the caller fall back to
    // the named-controller name, then to the long row.
    switch (controller) {
        case 64: return "Damper";
        case 65: return "Porta SW";
        case 66: return "Sostenuto";
        case 67: return "Soft";
        default: return nullptr;
    }
}

// Copies at most 31 characters, so row[31] keeps the zero it got from value-initialisation and
// every row stays terminated even when the text is longer.
constexpr void Append(std::array<char, 32>& row, int& length, const char* text) {
    for (int i = 0; text[i] != '\0' && length < 31; ++i) row[length++] = text[i];
}

// Long rows are the shared controller rows ("CC 7:Volume", "CC31", "CC100").
constexpr ControlChangeNameRows MakeControlChangeNames(bool shortNames) {
    // The loop fills rows 0-126 only; row 127 (kNoController) gets "No Assign" in both tables. The
    // short table uses a short name where one exists and the long row otherwise; the long table
    // always uses the long row.
    ControlChangeNameRows rows{};
    for (int c = 0; c < 127; ++c) {
        const char* shortName = PedalShortName(c) != nullptr ? PedalShortName(c) : NamedControllerName(c);
        if (shortNames && shortName != nullptr) {
            int length = 0;
            Append(rows[c], length, shortName);
        } else {
            rows[c] = MakeControllerNameRow(c);
        }
    }
    int length = 0;
    Append(rows[kNoController], length, "No Assign");
    return rows;
}

}  // namespace

const char ScaleNameTable[kScaleCount][32] = {
    "Equal Temp", "Pure Major", "Pure Minor", "User 1",  "User 2",  "User 3",  "User 4",  "User 5",
    "User 6",     "User 7",     "User 8",     "User 9",  "User 10", "User 11", "User 12", "User 13",
};

const char KeyNameTable[kScaleNoteCount][4] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                               "F#", "G ", "G#", "A ", "A#", "B "};

// constinit makes both tables compile-time constants, so they are complete before any dynamic
// initialiser or first call can read them.
constinit const ControlChangeNameRows ControlChangeNameTable = MakeControlChangeNames(false);
constinit const ControlChangeNameRows ControlChangeShortNameTable = MakeControlChangeNames(true);

const char SwitchTexts[2][8] = {"ENA", "DIS"};
const char PolarityTexts[2][16] = {"+ ", "+-"};

// Only rows 0-2 are written; the 13 user scale rows are zero-initialised, so every user scale
// starts flat.
const int8_t DefaultScaleOffsets[kScaleCount][kScaleNoteCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, -30, 4, 15, -14, -2, -32, 2, -28, -16, 17, -12},
    {0, 33, 4, 16, -14, -2, 31, 2, 14, -16, 18, -12},
};

// Ticks are 24ths of a quarter note: 96 is four beats and 3 is an eighth of a beat.
const int32_t NoteLengthTicks[10] = {96, 48, 32, 24, 16, 12, 8, 6, 4, 3};

// These ranges match the first-index constants that GlobalSettings.cpp subtracts, so each setter
// receives only indexes of its own group.
GlobalParamKind GlobalParamKindOf(int index) {
    if (index == 0) return GlobalParamKind::MasterTune;
    if (index == 1) return GlobalParamKind::Scale;
    if (index >= 2 && index <= 13) return GlobalParamKind::ScaleOffset;
    if (index >= 14 && index <= 21) return GlobalParamKind::Switch;
    if (index >= 22 && index <= 25) return GlobalParamKind::ModController;
    if (index >= 26 && index <= 29) return GlobalParamKind::ModBipolar;
    if (index == 30) return GlobalParamKind::ScaleKey;
    return GlobalParamKind::Unused;
}

void GetScaleName(uint32_t index, char* text, int maxLen) {
    if (index >= kScaleCount || maxLen <= 0) return;
    CopyBoundedText(text, ScaleNameTable[index], static_cast<size_t>(maxLen));
}

void GetControlChangeName(int controller, char* text, int maxLen) {
    if (maxLen <= 0) return;
    CopyBoundedText(text, ControlChangeNameTable[controller & 127].data(), static_cast<size_t>(maxLen));
}

void GetControlChangeShortName(int controller, char* text, int maxLen) {
    if (maxLen <= 0) return;
    CopyBoundedText(text, ControlChangeShortNameTable[controller & 127].data(), static_cast<size_t>(maxLen));
}

void FormatGlobalParamValue(int index, float value, char* text, int maxLen, const DisplayAdjust& adjust) {
    if (maxLen <= 0) return;
    const auto size = static_cast<size_t>(maxLen);
    switch (GlobalParamKindOf(index)) {
        case GlobalParamKind::MasterTune: {
            // Linear from 420 to 460 Hz: 0.5 gives 440 and prints as "440.00", after the display
            // hook when one is set.
            const auto hertz = static_cast<double>(Lerp(value, 420.0f, 460.0f));
            FormatCText(text, size, "%6.2f", adjust ? adjust(hertz) : hertz);
            return;
        }
        case GlobalParamKind::Scale:
            GetScaleName(static_cast<uint32_t>(ScaleFromNorm(value)), text, maxLen);
            return;
        case GlobalParamKind::ScaleOffset: {
            // Sign plus at least two digits: -5 prints "-05", 12 "+12", and 0 "+00".
            const int32_t cents = ScaleOffsetFromNorm(value);
            if (cents < 0)
                FormatCText(text, size, "-%02d", -cents);
            else
                FormatCText(text, size, "+%02d", cents);
            return;
        }
        case GlobalParamKind::Switch:
            CopyBoundedText(text, SwitchTexts[NormToBool(value) ? 1 : 0], size);
            return;
        case GlobalParamKind::ModController: {
            const int32_t controller = NormToStep(value, 128, 0);
            // A buffer shorter than 16 bytes gets the short name, for example "Damper" in place of
            // the long row of controller 64.
            if (maxLen < 16)
                GetControlChangeShortName(controller, text, maxLen);
            else
                GetControlChangeName(controller, text, maxLen);
            return;
        }
        case GlobalParamKind::ModBipolar:
            CopyBoundedText(text, PolarityTexts[NormToBool(value) ? 1 : 0], size);
            return;
        case GlobalParamKind::ScaleKey:
            CopyBoundedText(text, KeyNameTable[ScaleKeyFromNorm(value)], size);
            return;
        case GlobalParamKind::Unused:
            return;
    }
}

int32_t ScaleFromNorm(float scaleValue) { return NormToStep(scaleValue, kScaleCount, 0); }

bool IsUserScale(int32_t scale) { return scale >= 3 && scale < kScaleCount; }

bool IsPureScale(int32_t scale) { return scale == 1 || scale == 2; }

int32_t ScaleKeyFromNorm(float keyValue) { return NormToStep(keyValue, kScaleNoteCount, 0); }

float QuantiseScaleKey(float keyValue) {
    return StepToNorm(ScaleKeyFromNorm(keyValue), kScaleNoteCount, 0);
}

// 199 steps from -99 cover every whole cent from -99 to +99.
int32_t ScaleOffsetFromNorm(float value) { return NormToStep(value, 199, -99); }

float ScaleOffsetToNorm(int32_t cents) { return StepToNorm(cents, 199, -99); }

int32_t ModControllerFromNorm(float value) {
    // Any step from 96 to 126 becomes 127, so a slot holds either an assignable controller or
    // none.
    const int32_t controller = NormToStep(value, 128, 0) & 127;
    return controller > kMaxAssignableController ? kNoController : controller;
}

float ModControllerToNorm(int32_t controller) { return StepToNorm(controller, 128, 0); }

int32_t ScaleNoteOffset(const int8_t offsets[kScaleCount][kScaleNoteCount], int32_t scale, int32_t key,
                        int32_t note) {
    // A scale or note out of range gives 0 cents, and a key out of range leaves a pure scale
    // unrotated. With Pure Minor and key 9 (A), note 9 reads row element (9 + 12 - 9) % 12 = 0,
    // which is 0 cents, and note 0 reads element 3, which is 16 cents.
    if (scale < 0 || scale >= kScaleCount || note < 0 || note >= kScaleNoteCount) return 0;
    if (!IsPureScale(scale) || key < 0 || key >= kScaleNoteCount) return offsets[scale][note];
    return offsets[scale][(note + kScaleNoteCount - key) % kScaleNoteCount];
}

float ClampTempo(float bpm) {
    // Written as !(bpm >= kMinTempo) so that a NaN, which fails every comparison, also returns 20.
    if (!(bpm >= kMinTempo)) return kMinTempo;
    if (bpm > kMaxTempo) return kMaxTempo;
    return bpm;
}

float InternalTempoFromNorm(float tempoValue) { return Lerp(tempoValue, kMinTempo, kMaxTempo); }

float MgSyncPeriodSamples(float sampleRate, float baseNoteValue, float timesValue, float bpm) {
    // times is read from 1 - value, so the step order runs the other way from the stored value.
    // Example: 48000 Hz, note row 0 (96 ticks, 4 beats), 120 bpm and one repeat give 48000 * 4 *
    // 0.5 = 96000 samples.
    const int32_t times = NormToStep(1.0f - timesValue, 16, 1);
    const int32_t note = NormToStep(baseNoteValue, 10, 0);
    const float beats = static_cast<float>(NoteLengthTicks[note]) / 24.0f;
    return sampleRate * beats * (60.0f / bpm) * static_cast<float>(times);
}

}  // namespace pelm::synth
