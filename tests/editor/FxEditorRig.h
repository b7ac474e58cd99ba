#pragma once
// The real plug-in with the module's editors: the synthesizer editor and the
// two effect units' editors embedded in its window, offscreen at view scale
// 0.5, ticked on the test thread, with a scripted menu presenter.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FxUnitProbe.h"
#include "PanelRig.h"
#include "effects/FxEditorPort.h"
#include "fxeditor/NoEffectPanel.h"
#include "fxeditor/TableEffectPanel.h"
#include "fxeditor/EffectUnitEditor.h"
#include "platform/MenuPresenter.h"

namespace halvo::test {

using pelm::synth::FxUnit;
using pelm::synth::fx::EffectPanel;
using pelm::synth::fx::EffectUnitEditor;

// Modifier flag of the injected events.
constexpr uint32_t kCtrl = 2;

// How many automations of a host parameter the host saw.
inline size_t CountAutomations(MiniHost& host, int32_t index)
{
    size_t n = 0;
    for (const auto& automation : host.Automations())
        n += automation.first == index;
    return n;
}

inline AEffect* FxEditorsEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditors(host, &pelm::synth::halvo::CreateHalvoEditor,
                                                            &pelm::synth::fx::MakeFxEditor);
}

class FxEditorRig : public PanelRig {
protected:
    void SetUp() override
    {
        PanelRig::SetUp();
        previousMenus = pelm::platform::SetMenuPresenter(&menus);
    }
    void TearDown() override
    {
        PanelRig::TearDown();
        pelm::platform::SetMenuPresenter(previousMenus);
    }

    // Opens the editors of a fresh instance without ticking.
    void OpenEditors(VstEntry entry = &FxEditorsEntry)
    {
        host = OpenHost(entry);
        editor = dynamic_cast<HalvoEditor*>(Plugin(*host)->getEditor());
        ASSERT_NE(editor, nullptr);
        editor->SetThreaded(false);
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    }
    FxUnit* Unit(int32_t unit) { return Synth()->GetFxUnit(unit)->GetEffectUnit(); }
    EffectUnitEditor* FxEditor(int32_t unit)
    {
        return pelm::synth::fx::GetFxEditorOf(Unit(unit));
    }
    EffectPanel* FxPanel(int32_t unit) { return FxEditor(unit)->GetPanel(); }
    // A mouse event at a point of a unit's panel (view scale 0.5: the window
    // pixel whose layer point is that point or the one right of it).
    void PanelMouse(int32_t unit, InputKind kind, int32_t x, int32_t y, uint32_t flags = 0)
    {
        int32_t left = 0, top = 0;
        FxEditor(unit)->GetPanelOrigin(&left, &top);
        backend.InjectMouse(Window(), kind, (left + x + 1) / 2, (top + y + 1) / 2, flags);
    }
    void PanelClick(int32_t unit, int32_t x, int32_t y, uint32_t flags = 0)
    {
        PanelMouse(unit, InputKind::LButtonDown, x, y, flags);
        PanelMouse(unit, InputKind::LButtonUp, x, y, flags);
    }
    // A drag of the real mouse over a unit's panel: pressed at from, moved to
    // to and released there. The modifiers are held from the move on, so the
    // press is a plain one (Ctrl there would revert). held runs with the
    // button down, after the press and again after the move.
    void PanelDrag(int32_t unit, GuiPoint from, GuiPoint to, uint32_t flags = 0,
                   const std::function<void()>& held = {})
    {
        PanelMouse(unit, InputKind::LButtonDown, from.x, from.y);
        if (held)
            held();
        PanelMouse(unit, InputKind::MouseMove, to.x, to.y, flags);
        if (held)
            held();
        PanelMouse(unit, InputKind::LButtonUp, to.x, to.y, flags);
    }
    void Key(int32_t code, uint32_t flags = 0)
    {
        pelm::platform::InputEvent event;
        event.kind = InputKind::KeyDown;
        event.keyCode = code;
        event.flags = flags;
        backend.Inject(Window(), event);
        event.kind = InputKind::KeyUp;
        backend.Inject(Window(), event);
    }
    void Type(const std::string& text)
    {
        for (char c : text) {
            pelm::platform::InputEvent event;
            event.kind = InputKind::Char;
            event.character = c;
            backend.Inject(Window(), event);
        }
    }
    // A unit parameter set through the unit's own entry (the plug-in's mutex).
    void SetUnitParam(int32_t unit, int32_t index, float value)
    {
        AEffect* effect = Synth()->GetFxUnit(unit)->GetAEffect();
        effect->setParameter(effect, index, value);
    }
    float UnitParam(int32_t unit, int32_t index)
    {
        AEffect* effect = Synth()->GetFxUnit(unit)->GetAEffect();
        return effect->getParameter(effect, index);
    }
    // Unit 0 switched to an effect type through the unit; its panel once the
    // ticks have built it (null: the type's panel is no Panel).
    template <class Panel = pelm::synth::fx::TableEffectPanel>
    Panel* OpenPanel(int32_t type)
    {
        SetUnitParam(0, 15, TypeValue(type));
        Tick();
        Tick();
        return dynamic_cast<Panel*>(FxPanel(0));
    }
    static GuiPoint Centre(GuiControl* control)
    {
        const GuiRect& r = control->GetRect();
        return GuiPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Host parameter of a unit parameter.
    static int32_t HostParam(int32_t unit, int32_t index) { return (unit == 0 ? 96 : 160) + index; }
    static float TypeValue(int32_t type) { return static_cast<float>(type) / 21.0f; }

    pelm::platform::MemoryMenuPresenter menus;
    pelm::platform::MenuPresenter* previousMenus = nullptr;
};

}  // namespace halvo::test
