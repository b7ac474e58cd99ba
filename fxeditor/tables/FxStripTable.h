#pragma once
// The common strip every effect panel shows (Dry/Wet knob, Input and Output
// Gain faders, ON/OFF LED, four meters, three LCD texts, the program button)
// as rows of plain constant data: the panel code makes the strip from them
// and the skin generator draws the strip's art and names from the same rows.
// Several controls take their background patch from a point other than their
// own place; the art draws each patch source with what its control shows.

#include <cstdint>

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx {

namespace strip {
constexpr int32_t kKnob = GuiTag('c', 'k', 'n', 'b');
constexpr int32_t kFader = GuiTag('c', 'h', 'f', 'd');
constexpr int32_t kLed = GuiTag('c', 'l', 'e', 'd');
constexpr int32_t kMeter = GuiTag('c', 'v', 'm', 't');
constexpr int32_t kText = GuiTag('c', 'e', 'd', 't');
constexpr int32_t kButton = GuiTag('c', 'b', 't', 'n');
constexpr int32_t kSwitch = GuiTag('c', 's', 'w', 'i');

// The LCD text that shows the effect type (the other two are hidden once the panel is in step).
constexpr int32_t kTypeText = 2;
// The fader handle's grab area ("CmnHFaderTop"): taller than the fader, so it paints 4 rows below it.
constexpr int32_t kFaderHandleWidth = 46, kFaderHandleHeight = 24;
}  // namespace strip

namespace strip_table {

inline constexpr EffectControlFocusRow kKnobFocus{true, 0, 3, BracketGeometry{12, -2, -2, 1, 0}};
inline constexpr EffectControlFocusRow kFaderFocus{true, 0, 0, BracketGeometry{8, 0, 0, -4, -4}};
inline constexpr EffectControlFocusRow kLedFocus{true, 0, 4, BracketGeometry{12, 0, 0, 4, -4}};

constexpr FxControlRow KnobRow()
{
    FxControlRow r;
    r.kind = strip::kKnob, r.controlClass = FxControlClass::AmtKnob;
    r.x = 25, r.y = 98, r.image = 44, r.backgroundX = 25, r.backgroundY = 98;
    r.maximum = 1000, r.frames = 99, r.coarseStep = 10, r.keyCoarse = 10, r.keyFine = 10;
    r.param = 1, r.focus = &kKnobFocus;
    r.label = "DRY/WET";
    return r;
}

constexpr FxControlRow FaderRow(int32_t index)
{
    FxControlRow r;
    r.kind = strip::kFader, r.index = index, r.controlClass = FxControlClass::HorizontalFader;
    r.x = 136, r.y = 98 + 50 * index, r.width = 156, r.height = 20, r.image = 40;
    r.backgroundX = 136, r.backgroundY = 100 + 52 * index;
    r.maximum = 16383, r.keyCoarse = 297, r.keyFine = 297, r.param = 2 + index;
    r.focus = &kFaderFocus, r.shadeColor = 0x13FFFFFFu;
    // The name stands for the fader and the two meters over it.
    r.label = index == 0 ? "IN" : "OUT", r.labelPlace = FxLabelPlace::Left;
    return r;
}

constexpr FxControlRow LedRow()
{
    FxControlRow r;
    r.kind = strip::kLed, r.controlClass = FxControlClass::Led;
    r.width = 110, r.image = 54, r.maximum = 1, r.frames = 2, r.param = 0;
    r.focus = &kLedFocus, r.disabledOpacity = 0.55f;
    // Printed in the LED's own width, right of its lamp (the LED's patch is its own place).
    r.label = "ON/OFF", r.labelPlace = FxLabelPlace::Right;
    return r;
}

constexpr FxControlRow MeterRow(int32_t index)
{
    FxControlRow r;
    r.kind = strip::kMeter, r.index = index, r.controlClass = FxControlClass::VuMeter;
    r.x = 132, r.y = (index < 2 ? 86 : 136) + 2 * (index % 2), r.height = 2;
    r.image = 41, r.secondImage = 42, r.minimum = -40, r.maximum = 0;
    return r;
}

constexpr FxControlRow TextRow(int32_t index)
{
    constexpr struct {
        int32_t x, y, width, height, glyphHeight, columns, param, backgroundX, backgroundY;
        bool editable;
    } kTexts[3] = {
        {20, 38, 48, 22, 22, 4, -1, 20, 38, false},
        {68, 38, 192, 22, 22, 16, 10, 68, 38, true},
        {20, 34, 284, 40, 17, 21, 15, 20, 40, false},
    };
    const auto& t = kTexts[index];
    FxControlRow r;
    r.kind = strip::kText, r.index = index, r.controlClass = FxControlClass::EditText;
    r.x = t.x, r.y = t.y, r.width = t.width, r.height = t.height, r.image = 50, r.secondImage = 51;
    r.backgroundX = t.backgroundX, r.backgroundY = t.backgroundY;
    r.frames = t.columns, r.glyphHeight = t.glyphHeight, r.param = t.param, r.editable = t.editable;
    return r;
}

constexpr FxControlRow ButtonRow()
{
    FxControlRow r;
    r.kind = strip::kButton, r.controlClass = FxControlClass::Button;
    r.x = 272, r.image = 43, r.backgroundX = 274, r.backgroundY = 2, r.frames = 2;
    return r;
}

// In creation order.
inline constexpr FxControlRow kRows[] = {
    KnobRow(),   FaderRow(0),  FaderRow(1),  LedRow(),    MeterRow(0), MeterRow(1),
    MeterRow(2), MeterRow(3),  TextRow(0),   TextRow(1),  TextRow(2),  ButtonRow(),
};

}  // namespace strip_table

}  // namespace pelm::synth::fx
