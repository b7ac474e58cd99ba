#include "fxeditor/FxPanelRules.h"

#include <algorithm>
#include <cmath>

#include "engine/ParamQuantise.h"
#include "fxeditor/FxLcdMenu.h"
#include "fxeditor/TempoSyncKnob.h"
#include "gui/QelCtrlKnob.h"

namespace pelm::z4410::fx {

const EffectControlFocusRow kPanelKnobFocus{true, 0, 4, BracketGeometry{12, -4, -3, 3, 2}};
const EffectControlFocusRow kPanelAmtKnobFocus{true, 0, 3, BracketGeometry{12, -2, -2, 1, 0}};
const EffectControlFocusRow kPanelLedFocus{true, 0, 3, BracketGeometry{12, -2, -2, 1, 1}};
const EffectControlFocusRow kPanelSwitchFocus{true, 0, 3, BracketGeometry{12, -2, -1, 1, 1}};
const EffectControlFocusRow kPanelMultiSwitchFocus{true, 0, 12, BracketGeometry{12, -4, -4, 8, 4}};
const EffectControlFocusRow kPanelKnobSquareFocus{true, 0, 4, BracketGeometry{12, -4, -4, 3, 2}};
const EffectControlFocusRow kPanelRadioLedFocus{false, 0, 0, BracketGeometry{0, 0, 0, 0, 0}};
const EffectControlFocusRow kModPanelLedFocus{true, 0, 3, BracketGeometry{12, -2, -2, 1, 0}};
const EffectControlFocusRow kModPanelSwitchFocus{true, 0, 0, BracketGeometry{12, 0, 0, 0, 0}};

LogKnobRange MakeLogKnobRange(float a, float b)
{
    return LogKnobRange{a, b, static_cast<float>(std::log10(a)), static_cast<float>(std::log10(b))};
}

float LogKnobToParam(const LogKnobRange& range, int32_t position)
{
    const float x = Lerp(StepToNorm(position, 1001), range.la, range.lb);
    const double y = std::pow(10.0, static_cast<double>(x));
    // 10^log10(b) in floats can land a hair past b: the host is never told more than 1.
    return std::clamp(InvLerp(static_cast<float>(y), range.a, range.b), 0.0f, 1.0f);
}

int32_t LogKnobFromParam(const LogKnobRange& range, float value)
{
    const float y = Lerp(value, range.a, range.b);
    // Below a (a value under 0) there is no logarithm: the knob rests at its start.
    if (!(y > 0.0f))
        return 0;
    const float x = static_cast<float>(std::log10(static_cast<double>(y)));
    return NormToStep(InvLerp(x, range.la, range.lb), 1001);
}

namespace {

FxControlRow KnobRow(int32_t kind, int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t keyCoarse,
                     int32_t keyFine, int32_t param)
{
    FxControlRow r;
    r.kind = kind, r.index = index, r.controlClass = FxControlClass::Knob;
    r.x = x, r.y = y, r.image = 44, r.backgroundX = x, r.backgroundY = y;
    r.maximum = maximum, r.frames = 99, r.coarseStep = 10, r.keyCoarse = keyCoarse, r.keyFine = keyFine;
    r.param = param, r.focus = &kPanelKnobFocus;
    r.outOfMemoryText = "Out of memory for a knob.", r.failureText = "Failed to create a knob.";
    return r;
}

}  // namespace

FxPanelControl PanelKnob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t keyCoarse, int32_t keyFine,
                         int32_t param, const LogKnobRange* range)
{
    FxPanelControl c;
    c.row = KnobRow(panel::kKnob, index, x, y, maximum, keyCoarse, keyFine, param);
    if (range)
        c.map = FxValueMap::Log, c.range = range;
    return c;
}

FxPanelControl PanelAmtKnob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t keyCoarse,
                            int32_t keyFine, int32_t param, int32_t ringSlot, FxDModPlacement dmod)
{
    FxPanelControl c;
    c.row = KnobRow(panel::kAmtKnob, index, x, y, maximum, keyCoarse, keyFine, param);
    c.row.controlClass = FxControlClass::AmtKnob;
    c.row.focus = &kPanelAmtKnobFocus;
    c.row.outOfMemoryText = "Out of memory for a amount knob.";
    c.row.failureText = "Failed to create a amount knob.";
    c.ringSlot = ringSlot;
    c.dmod = dmod;
    return c;
}

FxPanelControl PanelSlideSwitch(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param, FxValueMap map)
{
    FxPanelControl c;
    FxControlRow& r = c.row;
    r.kind = panel::kSlideSwitch, r.index = index, r.controlClass = FxControlClass::SlideSwitch;
    r.x = x, r.y = y, r.width = width, r.image = 47, r.backgroundX = x, r.backgroundY = y;
    r.maximum = 1, r.frames = 2, r.param = param, r.focus = &kPanelSwitchFocus;
    r.outOfMemoryText = "Out of memory for a SlideSwitch.", r.failureText = "Failed to create a Slide Switch.";
    c.map = map;
    return c;
}

FxPanelControl PanelSwitch(int32_t index, int32_t x, int32_t y, int32_t positions, int32_t image, int32_t param)
{
    FxPanelControl c;
    FxControlRow& r = c.row;
    r.kind = panel::kSwitch, r.index = index, r.controlClass = FxControlClass::Switch;
    r.x = x, r.y = y, r.image = image, r.backgroundX = x, r.backgroundY = y;
    r.maximum = positions - 1, r.param = param, r.focus = &kPanelMultiSwitchFocus;
    r.outOfMemoryText = "Out of memory for a switch.", r.failureText = "failed to create a switch.";
    return c;
}

FxPanelControl PanelLed(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param, FxValueMap map)
{
    FxPanelControl c;
    FxControlRow& r = c.row;
    r.kind = panel::kLed, r.index = index, r.controlClass = FxControlClass::Led;
    r.x = x, r.y = y, r.width = width, r.image = 53, r.backgroundX = x, r.backgroundY = y;
    r.maximum = 1, r.frames = 2, r.param = param, r.focus = &kPanelLedFocus;
    r.outOfMemoryText = "Out of memory for a LED.", r.failureText = "Failed to create a LED.";
    c.map = map;
    return c;
}

FxPanelControl PanelRadioLed(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param, int32_t step,
                             int32_t steps)
{
    FxPanelControl c = PanelLed(index, x, y, width, param, FxValueMap::RadioStep);
    c.row.focus = &kPanelRadioLedFocus;
    c.radio.step = step, c.radio.steps = steps;
    return c;
}

FxPanelControl PanelHorizontalSlideSwitch(int32_t index, int32_t x, int32_t y, int32_t height, int32_t param,
                                          FxValueMap map)
{
    FxPanelControl c = PanelSlideSwitch(index, x, y, 0, param, map);
    FxControlRow& r = c.row;
    r.controlClass = FxControlClass::HorizontalSlideSwitch;
    r.height = height, r.image = 48, r.focus = &kModPanelSwitchFocus;
    return c;
}

FxPanelControl PanelLcd(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height, int32_t backgroundX,
                        int32_t backgroundY, int32_t param, FxValueMap map)
{
    FxPanelControl c;
    FxControlRow& r = c.row;
    r.kind = panel::kLcd, r.index = index, r.controlClass = FxControlClass::CharLcd;
    r.x = x, r.y = y, r.width = width, r.height = height, r.image = 50;
    r.backgroundX = backgroundX, r.backgroundY = backgroundY;
    r.frames = 4, r.param = param;
    r.outOfMemoryText = "Out of memory for a char LCD.", r.failureText = "Failed to create a char LCD.";
    c.map = map;
    return c;
}

bool IsLcdMap(FxValueMap map)
{
    return map == FxValueMap::NoteName || map == FxValueMap::NoteNameStep || map == FxValueMap::TimesName;
}

const char* LcdTextOf(FxValueMap map, float value)
{
    switch (map) {
    case FxValueMap::NoteName: return TempoSyncNoteNames[NormToIndex(value, 8, kBaseNoteFirst)];
    case FxValueMap::NoteNameStep: return TempoSyncNoteNames[NormToStep(value, 8, kBaseNoteFirst)];
    case FxValueMap::TimesName: return TempoSyncTimesNames[NormToIndex(value, kTempoSyncTimesCount, 1) - 1];
    default: return nullptr;
    }
}

FxLcdMenuRule LcdMenuRuleOf(const FxPanelControl& control)
{
    FxLcdMenuRule rule;
    rule.x = control.row.x, rule.y = control.row.y, rule.param = control.row.param;
    const bool times = control.map == FxValueMap::TimesName;
    rule.base = times ? kTimesFirst : kBaseNoteFirst;
    rule.top = times ? kTimesLast : kBaseNoteLast;
    return rule;
}

FxPanelControl WithTempoSync(FxPanelControl control, const TempoSyncKnob* knob)
{
    control.map = FxValueMap::TempoSync;
    control.tempoSync = knob;
    control.row.param = knob->freeParam;
    return control;
}

FxPanelControl WithFocus(FxPanelControl control, const EffectControlFocusRow& focus)
{
    control.row.focus = &focus;
    return control;
}

void ApplyModRing(CQelCtrlAmtKnob* knob, float p, float source, float amount, float value, bool redraw)
{
    if (!knob)
        return;
    float a = 2.0f * amount - 1.0f;
    const float v = 2.0f * value - 1.0f;
    if (source == 0.0f)
        a = 0.0f;  // source Off: the ring collapses onto the knob
    const int32_t marks[4][2] = {
        {CQelCtrlAmtKnob::kRangeStart, NormToStep(p - std::fabs(a), 1001)},
        {CQelCtrlAmtKnob::kRangeEnd, NormToStep(p + std::fabs(a), 1001)},
        {CQelCtrlAmtKnob::kAmountStart, NormToStep(p, 1001)},
        {CQelCtrlAmtKnob::kAmountEnd, NormToStep(p + v * a, 1001)},
    };
    for (const auto& mark : marks)
        knob->SetData(mark, redraw);
}

}  // namespace pelm::z4410::fx
