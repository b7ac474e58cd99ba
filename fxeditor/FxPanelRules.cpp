/*
 * Holds the value mappings that panel controls share: logarithmic knob travel, the texts and menu
 * rules of tempo-sync LCDs, and the modulation ring of amount knobs. LogKnobToParam and
 * LogKnobFromParam undo each other over positions 0..1000, both working through base-10 logarithms
 * of the range ends. LcdTextOf and LcdMenuRuleOf use the same first and last constants as the
 * menus, so a displayed name and its menu item agree.
 */
#include "fxeditor/FxPanelRules.h"

#include <algorithm>
#include <cmath>

#include "engine/ParamQuantise.h"
#include "fxeditor/FxLcdMenu.h"
#include "fxeditor/TempoSyncKnob.h"
#include "gui/GuiKnob.h"

namespace pelm::synth::fx {

float LogKnobToParam(const LogKnobRange& range, int32_t position)
{
    // For High Damp (20..20001), position 500 lands halfway between log10 20 = 1.30 and log10
    // 20001 = 4.30, at 2.80. That gives about 632 Hz, which becomes the parameter (632 - 20) /
    // 19981, about 0.031.
    const float x = Lerp(StepToNorm(position, 1001), std::log10(range.a), std::log10(range.b));
    const double y = std::pow(10.0, static_cast<double>(x));
    // 10^log10(b) in floats can land a hair past b: the host is never told more than 1.
    return std::clamp(InvLerp(static_cast<float>(y), range.a, range.b), 0.0f, 1.0f);
}

int32_t LogKnobFromParam(const LogKnobRange& range, float value)
{
    // Reversing that example, 0.031 gives about 632 Hz, whose logarithm sits halfway between the
    // ends, so the knob lands on position 500.
    const float y = Lerp(value, range.a, range.b);
    // Below a (a value under 0) there is no logarithm: the knob rests at its start.
    if (!(y > 0.0f))
        return 0;
    const float x = static_cast<float>(std::log10(static_cast<double>(y)));
    return NormToStep(InvLerp(x, std::log10(range.a), std::log10(range.b)), 1001);
}

bool IsLcdMap(FxValueMap map)
{
    return map == FxValueMap::NoteName || map == FxValueMap::NoteNameStep || map == FxValueMap::TimesName;
}

const char* LcdTextOf(FxValueMap map, float value)
{
    switch (map) {
    // The offset of the first base note makes the index fall in 2..9 directly.
    case FxValueMap::NoteName: return TempoSyncNoteNames[NormToIndex(value, 8, kBaseNoteFirst)];
    case FxValueMap::NoteNameStep: return TempoSyncNoteNames[NormToStep(value, 8, kBaseNoteFirst)];
    // Times count from 1 but their names start at entry 0, hence the minus 1.
    case FxValueMap::TimesName: return TempoSyncTimesNames[NormToIndex(value, kTempoSyncTimesCount, 1) - 1];
    default: return nullptr;
    }
}

FxLcdMenuRule LcdMenuRuleOf(const FxPanelControl& control)
{
    FxLcdMenuRule rule;
    rule.x = control.row.x, rule.y = control.row.y, rule.param = control.row.param;
    // Any map other than TimesName gets the base-note range 2..9.
    const bool times = control.map == FxValueMap::TimesName;
    rule.base = times ? kTimesFirst : kBaseNoteFirst;
    rule.top = times ? kTimesLast : kBaseNoteLast;
    return rule;
}

void ApplyModRing(GuiAmountKnob* knob, float p, float source, float amount, float value, bool redraw)
{
    if (!knob)
        return;
    // Amount and value are re-centred from 0..1 to -1..1: an amount of 0.75 gives a = 0.5.
    float a = 2.0f * amount - 1.0f;
    const float v = 2.0f * value - 1.0f;
    if (source == 0.0f)
        a = 0.0f;  // source Off: the ring collapses onto the knob
    // Take p = 0.5, a = 0.5 and v = 1. The range marks sit at steps 0 and 1000, symmetric by |a|.
    // The amount arc runs from 500 to 1000, and with v = -1 it would end at 0 instead.
    const int32_t marks[4][2] = {
        {GuiAmountKnob::kRangeStart, NormToStep(p - std::fabs(a), 1001)},
        {GuiAmountKnob::kRangeEnd, NormToStep(p + std::fabs(a), 1001)},
        {GuiAmountKnob::kAmountStart, NormToStep(p, 1001)},
        {GuiAmountKnob::kAmountEnd, NormToStep(p + v * a, 1001)},
    };
    // Each mark sets one of the knob's data slots, and the redraw flag is passed through
    // unchanged.
    for (const auto& mark : marks)
        knob->SetData(mark, redraw);
}

}  // namespace pelm::synth::fx
