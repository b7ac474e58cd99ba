/*
 * Converts a parameter's normalised value into the text its panel field shows, and panel text back
 * into a value, using one panel-scale row per parameter. The public entry points bound the index
 * and find the row by walking the table. They then hand the row to ValueToText or TextToValue,
 * which switch on the row's kind. Text is first built in a zeroed 32-byte local buffer and then
 * cut to the caller's maxLen. Parsed values pass through ClampParamValue. ConvertParamText maps
 * the framework's two text commands onto these functions through a ParamTextRecord.
 */
#include "plugin/PanelScaleText.h"

#include <cmath>
#include <cstring>

#include "engine/ParamQuantise.h"
#include "plugin/SynthParamTable.h"
#include "plugin/ValueText.h"

namespace pelm::synth {

namespace {

constexpr int kHostParamCount = 224;
// Size of every intermediate text buffer, so any kind's text is at most 31 characters plus its
// terminator.
constexpr size_t kBuildSize = 32;

// The row of index, or nullptr when the table ends before it (rows past the end
// row are never read).
const PanelScaleRow* FindRow(const PanelScaleRow* table, int index) {
    if (table == nullptr || index < 0 || index >= kHostParamCount) return nullptr;
    // Walks rows from 0, reading every row before index; a row of kind 0 stops the walk, so an
    // index at or past the end row finds nothing.
    for (int i = 0;; ++i) {
        if (table[i].kind == 0) return nullptr;
        if (i == index) return &table[i];
    }
}

int32_t Steps(const PanelScaleRow& row) {
    // Number of integer steps from minimum to maximum inclusive, e.g. minimum -12 and maximum 12
    // give trunc(24) + 1 = 25.
    return static_cast<int32_t>(std::trunc(row.maximum - row.minimum)) + 1;
}

int32_t StepOffset(const PanelScaleRow& row) { return static_cast<int32_t>(std::trunc(row.minimum)); }

// The step kinds need a range of at least two steps that fits the int range;
// any other row reads as step 0.
bool HasStepGrid(const PanelScaleRow& row) {
    const float span = row.maximum - row.minimum;
    // The 1e6 limits keep both the truncated span and the minimum well inside int32; a span under
    // 1 would give a single step.
    return span >= 1.0f && span < 1.0e6f && std::fabs(row.minimum) < 1.0e6f;
}

void SignedText(char* text, float x, const char* zeroText, const char* plusFormat, const char* minusFormat) {
    // Exact zero gets its own text so it carries no sign; negative values are printed as their
    // magnitude behind the minus format's prefix.
    if (x == 0.0f)
        CopyBoundedText(text, zeroText, kBuildSize);
    else if (x > 0.0f)
        FormatCText(text, kBuildSize, plusFormat, static_cast<double>(x));
    else
        FormatCText(text, kBuildSize, minusFormat, static_cast<double>(-x));
}

// Truncates toward zero but saturates instead of overflowing; 2147483520 is the largest float
// below 2^31.
int32_t TruncSaturated(float x) {
    // The negated comparison is also true for NaN, which x != x then picks out to give 0.
    if (!(x > -2147483520.0f)) return x != x ? 0 : INT32_MIN;
    if (x >= 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(x);
}

// Zero-padded to the row's width: kinds 9 and 14 ("%0Wd"), kind 10 ("+%0W-1d").
void StepText(char* text, const PanelScaleRow& row, float value, bool withSign) {
    const int32_t step = HasStepGrid(row) ? NormToStep(value, Steps(row), StepOffset(row)) : 0;
    // Width is capped at 31 so the padded number leaves room for the terminator in the 32-byte
    // buffer.
    const int width = static_cast<int>(row.textWidth < kBuildSize ? row.textWidth : kBuildSize - 1);
    if (!withSign) {
        // e.g. width 2 and step 7 give "07".
        FormatCText(text, kBuildSize, "%0*d", width, step);
        return;
    }
    // The magnitude is taken in long long so that negating INT32_MIN cannot overflow. The sign is
    // printed on its own so the zero padding sits between the sign and the digits, e.g. width 3
    // and step -5 give "-05".
    const long long magnitude = step < 0 ? -static_cast<long long>(step) : step;
    FormatCText(text, kBuildSize, "%c%0*lld", step < 0 ? '-' : '+', width > 0 ? width - 1 : 0, magnitude);
}

float StepValue(const PanelScaleRow& row, const char* text) {
    // Rows without a usable step grid read any text as 0.
    if (!HasStepGrid(row)) return 0.0f;
    return StepToNorm(ParseCInt(text), Steps(row), StepOffset(row));
}

void ValueToText(const PanelScaleRow& row, float value, const ModControllerNumbers& modControllers, char* text,
                 const DisplayAdjust& adjust) {
    // The numbers shown pass through the plug-in's display hook.
    const auto A = [&adjust](float x) { return adjust ? adjust(static_cast<double>(x)) : static_cast<double>(x); };
    // Each case writes into a kBuildSize buffer and returns; cases that break fall through to the
    // empty text below.
    switch (row.kind) {
        case 3:
        case 4:
            // Without a display hook, 0..1 shows as 0.00..10.00, e.g. 0.25 gives " 2.50".
            FormatCText(text, kBuildSize, "%5.2f", A(10.0f * value));
            return;
        case 5:
            // Centred scale from -5 to +5: 0.5 shows " 0.00" and 0.75 shows "+ 2.50".
            SignedText(text, static_cast<float>(A(10.0f * value - 5.0f)), " 0.00", "+%5.2f", "-%5.2f");
            return;
        case 6:
            FormatCText(text, kBuildSize, "%4.2f", A(Lerp(value, 0.0f, 12.0f)));
            return;
        case 7:
            // Centred scale from -12 to +12, e.g. 0.25 gives -6, printed as "- 6.00".
            SignedText(text, static_cast<float>(A(24.0f * value - 12.0f)), "  0.00", "+%5.2f", "-%5.2f");
            return;
        case 8:
            FormatCText(text, kBuildSize, "%4.1f", A(Lerp(value, 0.0f, 150.0f)));
            return;
        case 9:
            StepText(text, row, value, false);
            return;
        case 10:
            StepText(text, row, value, true);
            return;
        case 11: {
            // An empty list breaks out to the empty text instead of indexing.
            if (row.texts == nullptr || row.textCount == 0) break;
            const int32_t n = static_cast<int32_t>(row.textCount);
            // A single-entry list always shows its first entry.
            const int32_t item = n >= 2 ? NormToStep(value, n, 0) : 0;
            char item24[24] = {};
            const size_t width = row.textWidth < sizeof item24 ? row.textWidth : sizeof item24;
            // List entries are fixed-width and need not be terminated, so up to 24 bytes are
            // copied into the zeroed buffer first.
            std::memcpy(item24, row.texts + static_cast<size_t>(item) * row.textWidth, width);
            CopyBoundedText(text, item24, sizeof item24);  // at most 23 characters
            return;
        }
        case 12:
            // Pan scale, e.g. 0.3 gives -2 and shows "L2.00"; exactly 0.5 shows "CENTER".
            SignedText(text, static_cast<float>(A(10.0f * value - 5.0f)), "CENTER", "R%3.2f", "L%3.2f");
            return;
        case 13:
            CopyBoundedText(text, NormToBool(value) ? "ON" : "OFF", kBuildSize);
            return;
        case 14:
            // The value is mirrored before stepping; TextToValue mirrors it back with 1 -
            // StepValue.
            StepText(text, row, 1.0f - value, false);
            return;
        case 15:
            FormatExtModSource(value, modControllers, text);
            return;
        case 16: {
            // Maps linearly onto the row's own range and prints one decimal by hand.
            const auto x = static_cast<float>(A(Lerp(value, row.minimum, row.maximum)));
            if (x == 0.0f) {
                CopyBoundedText(text, "  0.0", kBuildSize);
                return;
            }
            // Adding 0.05 rounds the magnitude to one decimal before both parts are truncated:
            // 3.47 gives r = 3.52, printed as "+ 3.5".
            const float r = (x > 0.0f ? x : -x) + 0.05f;
            FormatCText(text, kBuildSize, x > 0.0f ? "+%2d.%1d" : "-%2d.%1d", TruncSaturated(r),
                        TruncSaturated(10.0f * r) % 10);
            return;
        }
        default:
            break;
    }
    text[0] = '\0';  // kinds 0-2, 17-19 and unknown kinds
}

// Each case inverts the matching ValueToText formula; the result is clamped only by the caller.
float TextToValue(const PanelScaleRow& row, const char* text) {
    switch (row.kind) {
        case 1:
        case 2:
            // Kinds 1 and 2 show no text, yet they still parse a number as a position in the row's
            // range, e.g. minimum 0, maximum 200 and text "50" give 0.25.
            return static_cast<float>((ParseCDouble(text) - row.minimum) / (row.maximum - row.minimum));
        case 3:
        case 4:
            return static_cast<float>(0.1 * ParseCDouble(text));
        case 5:
            // Inverts kind 5, e.g. "+2.5" gives 0.75.
            return static_cast<float>(0.1 * ParseCDouble(text) + 0.5);
        case 6:
            return static_cast<float>(ParseCDouble(text) / 12.0);
        case 7:
            return static_cast<float>(ParseCDouble(text) / 24.0 + 0.5);
        case 8:
            return static_cast<float>(ParseCDouble(text) / 150.0);
        case 9:
        case 10:
            return StepValue(row, text);
        case 11: {
            // A single-entry list parses to 0 without comparing, unlike ValueToText, which still
            // shows its entry.
            if (row.texts == nullptr || row.textCount < 2) return 0.0f;
            const int32_t n = static_cast<int32_t>(row.textCount);
            for (int32_t item = 0; item < n; ++item) {
                // Compares up to textWidth characters case-insensitively; the first matching entry
                // wins.
                if (EqualsIgnoringCase(row.texts + static_cast<size_t>(item) * row.textWidth, text, row.textWidth))
                    return StepToNorm(item, n, 0);
            }
            return 0.0f;
        }
        case 13:
            // Any text that does not match "on" regardless of case reads as 0.
            return EqualsIgnoringCase(text, "on", 3) ? 1.0f : 0.0f;
        case 14:
            return 1.0f - StepValue(row, text);
        default:
            return 0.0f;
    }
}

}  // namespace

void ParamValueToText(const PanelScaleRow* table, int index, float value, const ModControllerNumbers& modControllers,
                      char* text, int maxLen, const DisplayAdjust& adjust) {
    if (index < 0 || index >= kHostParamCount) return;
    // A negative maxLen is treated as 0, which gives an empty text.
    if (maxLen < 0) maxLen = 0;
    // Because the buffer starts zeroed, a missing row or a kind with no text still copies out as
    // "".
    char built[kBuildSize] = {};
    if (const PanelScaleRow* row = FindRow(table, index)) ValueToText(*row, value, modControllers, built, adjust);
    // strnlen caps the copy at maxLen, so text needs maxLen + 1 bytes, e.g. maxLen 4 turns "+
    // 2.50" into "+ 2.".
    const size_t length = strnlen(built, static_cast<size_t>(maxLen));
    std::memcpy(text, built, length);
    text[length] = '\0';
    text[maxLen] = '\0';
}

float ParamTextToValue(const PanelScaleRow* table, int index, const char* text) {
    const PanelScaleRow* row = FindRow(table, index);
    // A missing row or a null text gives 0 before any parsing.
    if (row == nullptr || text == nullptr) return 0.0f;
    return ClampParamValue(TextToValue(*row, text));
}

int ConvertParamText(const PanelScaleRow* table, int command, int index, ParamTextRecord* record,
                     const ModControllerNumbers& modControllers, const DisplayAdjust& adjust) {
    // Other commands return 0; a null record for either of the two commands returns 1 and does
    // nothing.
    if (command != kParamTextValueToText && command != kParamTextTextToValue) return 0;
    if (record == nullptr) return 1;
    if (command == kParamTextValueToText) {
        int maxLen = record->maxLen;
        const int capacity = static_cast<int>(sizeof record->text) - 1;
        // An out-of-range maxLen becomes 31, so the terminator written at text[maxLen] stays
        // inside the record's 32-byte text.
        if (maxLen < 0 || maxLen > capacity) maxLen = capacity;
        ParamValueToText(table, index, record->value, modControllers, record->text, maxLen, adjust);
    } else {
        // Terminates the record's text at its last byte so parsing stays inside the record.
        record->text[sizeof record->text - 1] = '\0';
        record->value = ParamTextToValue(table, index, record->text);
    }
    return 1;
}

}  // namespace pelm::synth
