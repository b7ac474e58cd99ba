#pragma once
// What every effect panel shares above the common strip: its controls as a
// table of rows (where, which image, which parameter, how a position maps to
// the parameter, which modulation slot an amount knob shows and opens), the
// logarithmic knob mapping and the amount knob's modulation ring.
//
// How to add a panel (see CFx002ControlLayer for a whole one):
//  1. Describe each control with PanelKnob / PanelAmtKnob / PanelLed (or a
//     FxPanelControl filled by hand for other classes), in creation order,
//     in a static array; a logarithmic knob points at a static LogKnobRange.
//  2. Give the tool-tip offsets (parameter, dx, dy) of both layouts and fill
//     a FxPanelTable: the trace name ("CFx0NNControlLayer"), the rows, the
//     tool tips and the EffectSkinTable entry of layout 0's background.
//  3. Derive the panel from CFxTableControlLayer, passing the table; override
//     only what the table cannot say (calling the base for the rest), e.g.
//     OnParameterChanged / OnControlValueChanged for a control class the
//     mappings here do not cover.
//  4. Put the panel into kPanelMakers (fxeditor/FxPanelFactory.cpp).
// Creation, destruction, bindings, positions, tool-tip anchors, Ctrl+click
// revert, the modulation ring and the DMod double-click, the keyboard flag and
// the value mappings all come from the table.

#include <cstddef>
#include <cstdint>

#include "fxeditor/FxControlTable.h"

class CQelCtrlAmtKnob;

namespace pelm::z4410::fx {

struct TempoSyncKnob;  // fxeditor/TempoSyncKnob.h

// A knob of positions 0..1000 whose travel is logarithmic over a..b while its
// parameter is linear in a..b. la and lb are log10 a and log10 b as floats.
struct LogKnobRange {
    float a = 1.0f, b = 1.0f, la = 0.0f, lb = 0.0f;
};
LogKnobRange MakeLogKnobRange(float a, float b);
// Position 0..1000 -> normalised parameter.
float LogKnobToParam(const LogKnobRange& range, int32_t position);
// Normalised parameter -> position 0..1000.
int32_t LogKnobFromParam(const LogKnobRange& range, float value);

// How a control's integer value and its unit parameter map onto each other.
enum class FxValueMap : uint8_t {
    Linear,          // positions 0..maximum: p = k / maximum, k = NormToStep(p, maximum + 1)
    Log,             // LogKnobRange over positions 0..1000
    Toggle,          // LED lit while NormToBool(p); a press toggles p between 0 and 1
    InvertedToggle,  // LED lit while NormToBool(p) is false; a press toggles p
    InvertedSwitch,  // two-position switch: position 1 - NormToBool(p); position k writes 1 - k
    TempoSync,       // the row's TempoSyncKnob decides the parameter and the mapping at every use
    Switch,          // two-position switch: position NormToBool(p); position k writes k
    // Character displays of a tempo-synchronised parameter; a press opens the
    // menu of its values (TrackLcdMenu) at the display's point.
    NoteName,      // TempoSyncNoteNames[NormToIndex(p, 8, 2)], base notes 2 .. 9
    NoteNameStep,  // TempoSyncNoteNames[NormToStep(p, 8, 2)]
    TimesName,     // TempoSyncTimesNames[NormToIndex(p, 16, 1) - 1], times 1 .. 16
    // One LED of a radio group over a stepped parameter (the row's radio):
    // lit while NormToStep(p, steps) is its step; its press and its release
    // alike write StepToNorm(step, steps) and ask for a full refresh, which
    // lights the chosen LED and darkens the others.
    RadioStep,
};

// Where an amount knob's double-click opens the modulation layer: the slot's
// source, amount and value parameters, and the layer at panel point (x, y),
// side 0 left of x, 1 right of x.
struct FxDModPlacement {
    int32_t source = -1, amount = -1, value = -1;
    int32_t x = 0, y = 4, side = 0;
};

struct FxPanelControl {
    FxControlRow row;
    FxValueMap map = FxValueMap::Linear;
    const LogKnobRange* range = nullptr;  // Log
    const TempoSyncKnob* tempoSync = nullptr;  // TempoSync; the row's param is the free-running one
    // Amount knobs: the modulation slot whose ring the knob shows (parameters
    // 16 + 4s, 17 + 4s, 18 + 4s), -1 none, and the double-click's layer.
    int32_t ringSlot = -1;
    FxDModPlacement dmod;
    // RadioStep: the LED's step among the parameter's steps.
    struct {
        int32_t step = 0, steps = 0;
    } radio;
};

struct FxPanelTable {
    const char* traceName = "";  // the panel class, as its failure traces name it
    const FxPanelControl* controls = nullptr;
    int32_t count = 0;
    // Tool-tip offsets per layout (0, 1); the same count in both.
    const FxToolTipOffset* toolTips[2] = {nullptr, nullptr};
    int32_t toolTipCount = 0;
    // GetSkinBitmap(layout) answers EffectSkinTable[skinBase + layout].
    int32_t skinBase = 0;
};

// The table of a panel whose two layouts share their tool-tip offsets.
template <size_t N, size_t M>
FxPanelTable MakePanelTable(const char* traceName, const FxPanelControl (&controls)[N],
                            const FxToolTipOffset (&toolTips)[M], int32_t skinBase)
{
    FxPanelTable t;
    t.traceName = traceName;
    t.controls = controls;
    t.count = static_cast<int32_t>(N);
    t.toolTips[0] = t.toolTips[1] = toolTips;
    t.toolTipCount = static_cast<int32_t>(M);
    t.skinBase = skinBase;
    return t;
}

// Row builders with the shared focus rows, the knob image (44, 99 frames,
// drag step 10) and the LED image (53, 2 frames); background patches come
// from the panel background at the control's own position.
FxPanelControl PanelKnob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t keyCoarse, int32_t keyFine,
                         int32_t param, const LogKnobRange* range = nullptr);
FxPanelControl PanelAmtKnob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t keyCoarse,
                            int32_t keyFine, int32_t param, int32_t ringSlot, FxDModPlacement dmod);
// A two-position slide switch (image 47, the strip's frames one position each).
FxPanelControl PanelSlideSwitch(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param, FxValueMap map);
// A switch of 2 or more positions (positions 0 .. maximum) whose strip holds
// a released and a pressed frame per position; the panel says how it moves.
FxPanelControl PanelSwitch(int32_t index, int32_t x, int32_t y, int32_t positions, int32_t image, int32_t param);
FxPanelControl PanelLed(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param, FxValueMap map);
// The LED of step `step` in a radio group over `param`'s `steps` steps; it
// never takes the keyboard and draws no halo.
FxPanelControl PanelRadioLed(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param, int32_t step,
                             int32_t steps);
// A two-position horizontal slide switch (image 48, width strip width / 2),
// click-only; its left half is position 1.
FxPanelControl PanelHorizontalSlideSwitch(int32_t index, int32_t x, int32_t y, int32_t height, int32_t param,
                                          FxValueMap map);
// A four-column character display (glyph strip 50) of a base note or a
// times count, bound to `param` with a NoteName, NoteNameStep or TimesName map;
// height 0 is the glyph height.
FxPanelControl PanelLcd(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height, int32_t backgroundX,
                        int32_t backgroundY, int32_t param, FxValueMap map);
// The row of a knob whose parameter follows Tempo Sync (its ring, if any,
// stays on the free-running parameter).
FxPanelControl WithTempoSync(FxPanelControl control, const TempoSyncKnob* knob);

// The focus rows most panels use.
extern const EffectControlFocusRow kPanelKnobFocus;     // halo 4, (12, -4, -3, 3, 2)
extern const EffectControlFocusRow kPanelAmtKnobFocus;  // halo 3, (12, -2, -2, 1, 0)
extern const EffectControlFocusRow kPanelLedFocus;      // halo 3, (12, -2, -2, 1, 1)
extern const EffectControlFocusRow kPanelSwitchFocus;   // halo 3, (12, -2, -1, 1, 1)
extern const EffectControlFocusRow kPanelMultiSwitchFocus;  // halo 12, (12, -4, -4, 8, 4)
extern const EffectControlFocusRow kPanelKnobSquareFocus;  // halo 4, (12, -4, -4, 3, 2)
extern const EffectControlFocusRow kPanelRadioLedFocus;    // no keyboard, halo 0
// The modulation and delay panels' LEDs and slide switches.
extern const EffectControlFocusRow kModPanelLedFocus;   // halo 3, (12, -2, -2, 1, 0)
extern const EffectControlFocusRow kModPanelSwitchFocus;  // halo 0, (12, 0, 0, 0, 0)

// A row with another focus row than its builder gives.
FxPanelControl WithFocus(FxPanelControl control, const EffectControlFocusRow& focus);

namespace panel {
constexpr int32_t kKnob = QelTag('k', 'n', 'o', 'b');
constexpr int32_t kAmtKnob = QelTag('a', 'k', 'n', 'o');
constexpr int32_t kLed = QelTag('l', 'e', 'd', ' ');
constexpr int32_t kSlideSwitch = QelTag('s', 'l', 's', 'w');
constexpr int32_t kSwitch = QelTag('s', 'w', 'i', 't');
constexpr int32_t kLcd = QelTag('l', 'c', 'd', ' ');
}  // namespace panel

// Whether a map is a character display's.
bool IsLcdMap(FxValueMap map);
// The text a display row shows for a parameter value (null for other maps),
// and the values its menu offers.
const char* LcdTextOf(FxValueMap map, float value);
struct FxLcdMenuRule;  // fxeditor/FxLcdMenu.h
FxLcdMenuRule LcdMenuRuleOf(const FxPanelControl& control);

// Sets an amount knob's four marks from its parameter p and a modulation slot
// (source, amount and value parameters as stored, 0..1): low p - |a|, high
// p + |a|, base p, modulated p + v x a, with a = 2 x amount - 1 (0 while the
// source is Off, exactly 0.0) and v = 2 x value - 1, each on 1001 steps.
void ApplyModRing(CQelCtrlAmtKnob* knob, float p, float source, float amount, float value, bool redraw);

}  // namespace pelm::z4410::fx
