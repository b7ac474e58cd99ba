#pragma once
// Conversion between a parameter's normalised value and the text the
// instrument's front panel would show for it, driven by a panel-scale table
// (one row per parameter from index 0, ended by a row of kind 0). The host
// parameter texts do not use it; it answers the framework's text command.

#include <cstdint>

#include "plugin/GlobalSettingsTables.h"

namespace pelm::synth {

// One panel field. kind selects the conversion (0 and 17-19: no text); lo and
// hi are the range of the range-based kinds; a text list is textCount rows of
// textWidth bytes (kind 11), and kinds 9, 10 and 14 zero-pad to textWidth digits.
struct PanelScaleRow {
    uint32_t kind;
    uint32_t fieldOffset;  // byte offset of the field in the program record
    float minimum;
    float maximum;
    uint32_t textCount;
    const char* texts;
    uint32_t textWidth;
};

// The text command's record: value and maxLen in front of the text.
struct ParamTextRecord {
    float value;
    int32_t maxLen;
    char text[32];
};

inline constexpr int kParamTextValueToText = 3;
inline constexpr int kParamTextTextToValue = 4;

// Writes at most maxLen characters and always a terminator at text[maxLen], so
// text holds maxLen + 1 bytes. Indexes outside 0-223 leave text untouched; an
// index at or past the table's end row gives an empty text. modControllers
// names external modulation sources 5-8 (kind 15).
void ParamValueToText(const PanelScaleRow* table, int index, float value, const ModControllerNumbers& modControllers,
                      char* text, int maxLen, const DisplayAdjust& adjust = {});

// The value in [0, 1] that a panel text stands for; 0 for indexes outside 0-223,
// past the end row, and for kinds that read no text. Numbers are read in the
// "C" locale.
float ParamTextToValue(const PanelScaleRow* table, int index, const char* text);

// Command 3: record->text := the value's text (maxLen bounded to the record's
// text); command 4: record->value := the text's value. Returns 1 for those two,
// 0 for any other command.
int ConvertParamText(const PanelScaleRow* table, int command, int index, ParamTextRecord* record,
                     const ModControllerNumbers& modControllers, const DisplayAdjust& adjust = {});

}  // namespace pelm::synth
