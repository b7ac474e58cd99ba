#pragma once
// What every effect panel shares above the common strip: its controls as a
// table of rows (where, which image, which parameter, how a position maps to
// the parameter, which modulation slot an amount knob shows and opens), the
// logarithmic knob mapping and the amount knob's modulation ring.
//
// How to add a panel (see DynamicCompressorPanel and fxeditor/tables/DynamicCompressorTable.h
// for a whole one):
//  1. In a header of its own under fxeditor/tables, which includes only
//     fxeditor/FxPanelRow.h and other such plain data headers, describe each
//     control with PanelKnob / PanelAmtKnob / PanelLed / ... (FxPanelRow.h),
//     in creation order, as an inline constexpr array, each row .Named() with
//     the short name its background prints; give the EffectSkinTable entry of
//     its background (kSkinBase) and put the panel into kFxPanelFaces
//     (fxeditor/tables/FxPanelTables.h), from which the skin generator draws
//     that background. The generator fails the build on a name that covers a
//     control or another name.
//  2. Give the tool-tip offsets (parameter, dx, dy) of both layouts and fill
//     a FxPanelTable: the trace name ("CFx0NNControlLayer"), the rows, the
//     tool tips and the skin entry.
//  3. Derive the panel from TableEffectPanel, passing the table; override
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

class GuiAmountKnob;

namespace pelm::synth::fx {

// The logarithmic knob over a LogKnobRange (log10 a and log10 b taken as floats).
// Position 0..1000 -> normalised parameter.
float LogKnobToParam(const LogKnobRange& range, int32_t position);
// Normalised parameter -> position 0..1000.
int32_t LogKnobFromParam(const LogKnobRange& range, float value);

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

// The table of a panel with its tool-tip offsets per layout (the same count in both).
template <size_t N, size_t M>
FxPanelTable MakePanelTable(const char* traceName, const FxPanelControl (&controls)[N],
                            const FxToolTipOffset (&layout0)[M], const FxToolTipOffset (&layout1)[M],
                            int32_t skinBase)
{
    FxPanelTable t;
    t.traceName = traceName;
    t.controls = controls;
    t.count = static_cast<int32_t>(N);
    t.toolTips[0] = layout0;
    t.toolTips[1] = layout1;
    t.toolTipCount = static_cast<int32_t>(M);
    t.skinBase = skinBase;
    return t;
}

// The table of a panel whose two layouts share their tool-tip offsets.
template <size_t N, size_t M>
FxPanelTable MakePanelTable(const char* traceName, const FxPanelControl (&controls)[N],
                            const FxToolTipOffset (&toolTips)[M], int32_t skinBase)
{
    return MakePanelTable(traceName, controls, toolTips, toolTips, skinBase);
}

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
void ApplyModRing(GuiAmountKnob* knob, float p, float source, float amount, float value, bool redraw);

}  // namespace pelm::synth::fx
