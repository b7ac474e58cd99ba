// The road from the plug-in to the panel: each synthesizer parameter's value
// shown on its control(s). A control's own change comes back through here on
// the next tick; NormToStep of StepToNorm gives the dragged step exactly, so a
// control keeps the position it was dragged to.

#include <cstdio>

#include "editor/HalvoBackLayerEdit.h"
#include "editor/MainPanelTables.h"
#include "editor/Z4410VstEditor.h"
#include "engine/ParamQuantise.h"
#include "gui/QelCtrlCharEditText.h"
#include "gui/QelCtrlKnob.h"
#include "gui/QelCtrlLed.h"
#include "gui/QelCtrlWheel.h"
#include "plugin/HalvoVst.h"

namespace pelm::z4410::halvo {

using namespace panel;

namespace {

constexpr int32_t kLedLit = 7;

// The knob showing parameter p (the ExtMod amounts included), -1 for none.
int32_t KnobOfParam(int32_t p)
{
    for (int32_t i = 0; i < kKnobCount; ++i)
        if (const ControlParamRow* row = FindControlParamRow(kTagKnob, i); row && row->param == p)
            return i;
    return -1;
}

}  // namespace

void CHalvoBackLayerEdit::SetParameterValue(int32_t index, float value, bool fromHost)
{
    if (index < 0 || index > 95)
        return;
    const bool redraw = fromHost;
    CHalvoVst* plugin = Plugin();
    char text[64] = {};
    auto setText = [&](int32_t field, int32_t shownValue, bool withValue) {
        CQelCtrlCharEditText* control = GetField(field);
        if (!control)
            return;
        if (withValue)
            control->SetValue(shownValue, false);
        control->SetData(text, redraw);
    };
    auto formatted = [&](int32_t p) {
        text[0] = 0;
        if (plugin)
            plugin->FormatSynthParam(p, value, text);
    };
    switch (index) {
    case 0: case 2: case 4: case 6:
        if (CQelCtrlSelectKnob* knob = GetSelectKnob(index / 2))
            knob->SetValue(NormToStep(value, 4, 0), redraw);
        break;
    case 21:
    case 59:
        // Knob 33 shows MG Frequency, or MG Times under tempo sync.
        if ((index == 59) == m_tempoSync)
            if (CQelCtrlKnob* knob = GetKnob(33))
                knob->SetValue(NormToStep(value, 1001, 0), redraw);
        break;
    case 35:
        m_volume = value;
        if (CQelCtrlKnob* knob = GetKnob(47))
            knob->SetValue(NormToStep(value, 1001, 0), redraw);
        break;
    case 36:
        if (CQelCtrlWheel* wheel = GetWheel())
            wheel->SetValue(NormToStep(value, kWheelMaximum + 1, 0), redraw);
        break;
    case 44:
    case 45: {
        const int32_t first = index == 44 ? 0 : 2;
        const int32_t on = NormToBool(value) ? 1 : 0;
        if (CQelCtrlLed* led = GetLed(first))
            led->SetValue(led->GetMax() * (1 - on), redraw);
        if (CQelCtrlLed* led = GetLed(first + 1))
            led->SetValue(led->GetMax() * on, redraw);
        break;
    }
    case 56: {
        m_tempoSync = NormToBool(value);
        const int32_t shown = m_tempoSync ? 59 : 21, other = m_tempoSync ? 21 : 59;
        if (m_pEditor && m_pEditor->GetShownParameter() == other)
            ShowParameterValue(shown);
        if (plugin)
            if (CQelCtrlKnob* knob = GetKnob(33))
                knob->SetValue(NormToStep(plugin->GetProgramParam(-1, shown), 1001, 0), redraw);
        if (CQelCtrlLed* led = GetLed(5))
            led->SetValue(m_tempoSync ? kLedLit : 0, redraw);
        break;
    }
    case 57:
        if (CQelCtrlLed* led = GetLed(4))
            led->SetValue(NormToBool(value) ? kLedLit : 0, redraw);
        break;
    case 48:
    case 49:
        formatted(index);
        setText(index - 48, NormToStep(value, index == 48 ? 32 : 16, 1), true);
        break;
    case 82:
    case 83:
        formatted(index);
        setText(index - 77, NormToStep(value, 601, -480), true);
        break;
    case 42:
    case 43:
    case 58:
        formatted(index);
        setText(index == 58 ? 4 : index - 40, 0, false);
        break;
    case 80:
    case 81:
        if (CQelCtrlLed* led = GetLed(index - 70))
            led->SetValue(NormToBool(value) ? kLedLit : 0, redraw);
        break;
    default:
        if (const int32_t knob = KnobOfParam(index); knob >= 0)
            if (CQelCtrlKnob* control = GetKnob(knob))
                control->SetValue(NormToStep(value, control->GetParam().maximum + 1, 0), redraw);
        break;
    }
    if (m_pEditor && m_pEditor->GetShownParameter() == index)
        ShowParameterValue(index);
}

}  // namespace pelm::z4410::halvo
