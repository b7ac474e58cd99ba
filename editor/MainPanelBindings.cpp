// The panel's two roads. User to plug-in: each control's report becomes a
// normalised value for its parameter, sent through the host (setParameterAutomated,
// the host told) when the plug-in reports the parameter automatable and through
// the plug-in's locked raw setter otherwise; the gesture's begin and end reach
// the host for the automatable ones only. Plug-in to panel: each synthesizer
// parameter's value shown on its control(s). A control's own change comes
// back on the next tick; NormToStep of StepToNorm gives the dragged step
// exactly, so a control keeps the position it was dragged to.

#include <array>
#include <climits>
#include <cstdio>
#include <mutex>

#include "editor/MainPanelLayer.h"
#include "editor/MainPanelTables.h"
#include "editor/TypedNumbers.h"
#include "editor/SynthEditorBase.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiTextField.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiWheel.h"
#include "gui/GuiPopupMenu.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth::halvo {

using namespace panel;

namespace {

constexpr int32_t kLedLit = 7;
constexpr int32_t kKnobMg = 33;
constexpr int32_t kParamMgFrequency = 21;
constexpr int32_t kParamMgTimes = 59;
constexpr int32_t kParamMgTempoSync = 56;
constexpr int32_t kParamMgKeySync = 57;
constexpr int32_t kParamPolyVoices = 48;
constexpr int32_t kParamExtModSource1 = 42;
constexpr int32_t kParamExtModSource2 = 43;
constexpr int32_t kParamBaseNote = 58;
// The globals holding the controllers of ExtMod sources 5..8, which are
// items 5..8 of the ExtMod menu.
constexpr int32_t kFirstControllerSlotGlobal = 22;
constexpr int32_t kLastControllerSlotGlobal = 25;
constexpr int32_t kControllerSlotToMenuItem = -17;

// The knob showing each synthesizer parameter (the ExtMod amounts
// included), -1 for none; built once from the panel's table.
const std::array<int8_t, 96>& KnobOfParamTable()
{
    static const std::array<int8_t, 96> table = [] {
        std::array<int8_t, 96> t;
        t.fill(-1);
        for (int32_t i = 0; i < kKnobCount; ++i)
            if (const ControlParamRow* row = FindControlParamRow(kTagKnob, i); row && row->param >= 0 && row->param < 96)
                t[static_cast<size_t>(row->param)] = static_cast<int8_t>(i);
        return t;
    }();
    return table;
}

int32_t KnobOfParam(int32_t p) { return p >= 0 && p < 96 ? KnobOfParamTable()[static_cast<size_t>(p)] : -1; }

// The pop-up menu of a text field: its parameter, step count and anchor.
struct FieldMenu {
    int32_t param;
    int32_t steps;
    int32_t anchorX, anchorY;
};

}  // namespace

// ---- user to plug-in ----

float MainPanelLayer::ReadParam(int32_t param) const
{
    HalvoPlugin* plugin = Plugin();
    if (!plugin)
        return 0.0f;
    std::lock_guard<PluginMutex> lock(plugin->GetMutex());
    return plugin->getParameter(param);
}

bool MainPanelLayer::ReadMgTempoSync() const { return NormToBool(ReadParam(kParamMgTempoSync)); }

void MainPanelLayer::SendParam(int32_t param, float value)
{
    HalvoPlugin* plugin = Plugin();
    if (!plugin || param < 0)
        return;
    // setParameterAutomated takes the plug-in mutex itself.
    if (plugin->IsParameterAutomatable(param))
        plugin->setParameterAutomated(param, value);
    else
        plugin->SetSynthParamLocked(param, value);
}

int32_t MainPanelLayer::GetControlParamIndex(const GuiControl* control) const
{
    if (!control)
        return -1;
    const ControlParamRow* row = FindControlParamRow(control->GetTag(), control->GetIndex());
    if (!row)
        return -1;
    if (control->GetTag() == kTagKnob && control->GetIndex() == kKnobMg)
        return ReadMgTempoSync() ? kParamMgTimes : kParamMgFrequency;
    return row->param;
}

void MainPanelLayer::OnKnobReport(int32_t index, int32_t value)
{
    const GuiKnob* knob = GetKnob(index);
    const ControlParamRow* row = FindControlParamRow(kTagKnob, index);
    if (!knob || !row)
        return;
    const int32_t param = index == kKnobMg ? (ReadMgTempoSync() ? kParamMgTimes : kParamMgFrequency) : row->param;
    SendParam(param, StepToNorm(value, knob->GetParam().maximum + 1, 0));
    ShowParameterValue(param);
}

void MainPanelLayer::OnLedReport(int32_t index, uint32_t report)
{
    // The lamps act on the press; their releases change nothing.
    if (!(report & kGuiValuePressed))
        return;
    switch (index) {
    case 0: case 1:  // Poly Mode off / on
    case 2: case 3: {  // Trigger Mode off / on
        const int32_t param = FindControlParamRow(kTagLed, index)->param;
        SendParam(param, index % 2 == 0 ? 0.0f : 1.0f);
        ShowParameterValue(param);
        break;
    }
    case 4:
    case 5: {  // MG Key Sync and MG Tempo Sync toggle
        const int32_t param = index == 4 ? kParamMgKeySync : kParamMgTempoSync;
        SendParam(param, NormToBool(ReadParam(param)) ? 0.0f : 1.0f);
        ShowParameterValue(param);
        break;
    }
    default:  // indicators and the audio-input lamps show, they do not edit
        break;
    }
}

void MainPanelLayer::OnVoiceFieldReport(int32_t field, int32_t value)
{
    const int32_t param = kParamPolyVoices + field;
    const int32_t steps = field == 0 ? 32 : 16;
    if (value != NormToStep(ReadParam(param), steps, 1))
        SendParam(param, StepToNorm(value, steps, 1));
}

void MainPanelLayer::OnControlDataChanged(GuiControl* control, const void* data)
{
    if (!control || control->GetTag() != kTagField)
        return;
    const int32_t field = control->GetIndex();
    if (field == 0 || field == 1)
        OnVoiceFieldReport(field, ReadTypedInteger(static_cast<const char*>(data)));
}

bool MainPanelLayer::OnControlMouseDown(GuiControl* control, int32_t, int32_t, GuiModifiers flags)
{
    if (!control)
        return false;
    const int32_t tag = control->GetTag();
    // A press elsewhere ends typing in a text field.
    if (tag != kTagKeyboard && tag != kTagField)
        ReleaseKeyFocus(nullptr);
    const bool hasRow = FindControlParamRow(tag, control->GetIndex()) != nullptr;
    if (flags & kGuiControlKey) {
        if (!hasRow)
            return false;
        if (const int32_t param = GetControlParamIndex(control); param >= 0)
            ResetToStoredValue(param);
        return true;
    }
    if (tag == kTagField && control->GetIndex() >= 2 && control->GetIndex() <= 4) {
        TrackFieldMenu(control->GetIndex());
        return true;
    }
    return false;
}

void MainPanelLayer::TrackFieldMenu(int32_t field)
{
    static constexpr FieldMenu kExtModMenu{0, 15, 1204, 890};
    static constexpr FieldMenu kBaseNoteMenu{kParamBaseNote, 10, 790, 476};
    FieldMenu m = field == 4 ? kBaseNoteMenu : kExtModMenu;
    if (field != 4)
        m.param = field == 2 ? kParamExtModSource1 : kParamExtModSource2;
    GuiPopupMenu* menu = field == 4 ? GetBaseNoteMenu() : GetExtModMenu();
    if (!menu || !m_pEditor)
        return;
    menu->SetAllItemsChecked(false);
    menu->SetItemChecked(NormToStep(ReadParam(m.param), m.steps, 0), true);
    const float scale = m_pEditor->GetScale();
    const auto x = static_cast<int32_t>(static_cast<float>(GetRect().left + m.anchorX) * scale);
    const auto y = static_cast<int32_t>(static_cast<float>(m.anchorY) * scale);
    const int32_t chosen = menu->TrackIndex(x, y, m_pEditor);
    // The value is read again: it may have changed while the menu was open.
    if (chosen < 0 || chosen == NormToStep(ReadParam(m.param), m.steps, 0))
        return;
    SendParam(m.param, StepToNorm(chosen, m.steps, 0));
}

void MainPanelLayer::ResetToStoredValue(int32_t param)
{
    HalvoPlugin* plugin = Plugin();
    if (!plugin || param < 0)
        return;
    float value = 0.0f;
    bool automatable = false;
    {
        std::lock_guard<PluginMutex> lock(plugin->GetMutex());
        value = plugin->GetProgramParam(plugin->getProgram(), param);
        int32_t page = 0, index = 0;
        HalvoPlugin::GetParamPageAndIndex(param, page, index);
        automatable = plugin->IsParamAutomatable(page, index);
    }
    if (automatable)
        plugin->setParameterAutomated(param, value);
    else
        plugin->SetSynthParamLocked(param, value);
}

// ---- globals ----

void MainPanelLayer::SetGlobalValue(int32_t index, float value, bool)
{
    if (index < kFirstControllerSlotGlobal || index > kLastControllerSlotGlobal)
        return;
    // The sources shown as controller names follow the new controller.
    if (HalvoPlugin* plugin = Plugin()) {
        char texts[2][64] = {};
        {
            std::lock_guard<PluginMutex> lock(plugin->GetMutex());
            for (int32_t i = 0; i < 2; ++i) {
                const int32_t param = kParamExtModSource1 + i;
                plugin->FormatSynthParam(param, plugin->GetProgramParam(-1, param), texts[i]);
            }
        }
        for (int32_t i = 0; i < 2; ++i)
            if (GuiTextField* field = GetField(2 + i))
                field->SetData(texts[i], true);
    }
    if (GuiPopupMenu* menu = GetExtModMenu()) {
        char name[64] = {};
        SynthPluginBase::GetControlChangeName(NormToStep(value, 128, 0), name, 33);
        menu->SetItemText(index + kControllerSlotToMenuItem, name);
    }
}

void MainPanelLayer::ShowGlobalValue(int32_t index)
{
    HalvoPlugin* plugin = Plugin();
    if (!plugin || index < kFirstControllerSlotGlobal || index > kLastControllerSlotGlobal)
        return;
    float value = 0.0f;
    {
        std::lock_guard<PluginMutex> lock(plugin->GetMutex());
        value = plugin->GetGlobalParam(index);
    }
    SetGlobalValue(index, value, true);
}

// ---- plug-in to panel ----

void MainPanelLayer::SetParameterValue(int32_t index, float value, bool fromHost)
{
    if (index < 0 || index > 95)
        return;
    const bool redraw = fromHost;
    HalvoPlugin* plugin = Plugin();
    char text[64] = {};
    auto setText = [&](int32_t field, int32_t shownValue, bool withValue) {
        GuiTextField* control = GetField(field);
        if (!control)
            return;
        if (withValue)
            control->SetValue(shownValue, false);
        control->SetData(text, redraw);
    };
    auto formatted = [&](int32_t p) {
        text[0] = 0;
        if (!plugin)
            return;
        // The texts of controller sources read the plug-in's controller slots.
        std::lock_guard<PluginMutex> lock(plugin->GetMutex());
        plugin->FormatSynthParam(p, value, text);
    };
    switch (index) {
    case 0: case 2: case 4: case 6:
        if (GuiSelectKnob* knob = GetSelectKnob(index / 2))
            knob->SetValue(NormToStep(value, 4, 0), redraw);
        break;
    case 21:
    case 59:
        // Knob 33 shows MG Frequency, or MG Times under tempo sync.
        if ((index == 59) == m_tempoSync)
            if (GuiKnob* knob = GetKnob(33))
                knob->SetValue(NormToStep(value, 1001, 0), redraw);
        break;
    case 35:
        m_volume = value;
        if (GuiKnob* knob = GetKnob(47))
            knob->SetValue(NormToStep(value, 1001, 0), redraw);
        break;
    case 36:
        if (GuiWheel* wheel = GetWheel())
            wheel->SetValue(NormToStep(value, kWheelMaximum + 1, 0), redraw);
        break;
    case 44:
    case 45: {
        const int32_t first = index == 44 ? 0 : 2;
        const int32_t on = NormToBool(value) ? 1 : 0;
        if (GuiLed* led = GetLed(first))
            led->SetValue(led->GetMax() * (1 - on), redraw);
        if (GuiLed* led = GetLed(first + 1))
            led->SetValue(led->GetMax() * on, redraw);
        break;
    }
    case kParamMgTempoSync: {
        m_tempoSync = NormToBool(value);
        const int32_t shown = m_tempoSync ? kParamMgTimes : kParamMgFrequency;
        const int32_t other = m_tempoSync ? kParamMgFrequency : kParamMgTimes;
        if (m_pEditor && m_pEditor->GetShownParameter() == other)
            ShowParameterValue(shown);
        if (GuiKnob* knob = GetKnob(kKnobMg))
            knob->SetValue(NormToStep(ReadParam(shown), 1001, 0), redraw);
        if (GuiLed* led = GetLed(5))
            led->SetValue(m_tempoSync ? kLedLit : 0, redraw);
        break;
    }
    case 57:
        if (GuiLed* led = GetLed(4))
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
        if (GuiLed* led = GetLed(index - 70))
            led->SetValue(NormToBool(value) ? kLedLit : 0, redraw);
        break;
    default:
        if (const int32_t knob = KnobOfParam(index); knob >= 0)
            if (GuiKnob* control = GetKnob(knob))
                control->SetValue(NormToStep(value, control->GetParam().maximum + 1, 0), redraw);
        break;
    }
    if (m_pEditor && m_pEditor->GetShownParameter() == index)
        ShowParameterValue(index);
}

}  // namespace pelm::synth::halvo
