#pragma once
// The instrument's front panel: the 2048 x 1400 background with its knobs,
// selector knobs, wheel, momentary switch, lamps, text fields, on-screen
// keyboard and controller-number displays. The controls are laid out from
// the constant tables of MainPanelTables; the panel owns them and is their
// listener. Its tick refreshes what changed, drives the four indicator lamps
// from the engine's status meters and hides the value display once the
// pointer leaves the panel. The keyboard, the wheel and the momentary switch
// play the synthesizer as MIDI through the plug-in.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "editor/HalvoPanelLayer.h"

class GuiTextField;
class GuiKnob;
class GuiLed;
class GuiSelectKnob;
class GuiSwitch;
class GuiWheel;
class GuiPopupMenu;

namespace pelm::synth {
class ControllerNumberDisplay;
class SkinnedKeyboard;
}

namespace pelm::synth::halvo {

class HalvoPlugin;

class MainPanelLayer : public HalvoPanelLayer {
public:
    MainPanelLayer();
    ~MainPanelLayer() override;

    // The layer's own mouse: a double click is a press; a release ends the
    // panel's own capture; a move drags the panel or hides the value display.
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    bool OnCreate() override;
    bool OnDestroy() override;

    void RefreshControls(int32_t elapsedMs) override;
    void DrawAll() override;
    void SetParameterValue(int32_t hostIndex, float value, bool fromHost) override;
    void ShowKeyDown(int32_t key) override;
    void ShowKeyUp(int32_t key) override;
    void ShowAllKeysUp() override;
    void ShowControllerAssign() override;
    void HideControllerAssign() override;
    // The display of the parameter reads its controller number again.
    void ShowControllerNumber(int32_t param) override;

    // ---- controller assignment and learn (ControllerLearn.cpp) ----
    // A right press on a knob, select knob, lamp, text field, switch or wheel
    // is taken (true), with the controller menu for a control that offers
    // it; other controls let it pass.
    bool OnControlRightButtonDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    // The controller menu for parameter p at (x, y) in panel pixels; the
    // choice goes to the plug-in's controller map or starts or ends learning.
    void OpenAssignMenu(int32_t param, int32_t x, int32_t y);
    // Makes p's display wait for the next controller (-1: none waits).
    void SetLearnParam(int32_t param) override;
    int32_t GetLearnParam() const override;
    // A controller the plug-in received: 0..95 goes to the waiting parameter
    // and ends the wait; anything else is ignored.
    void AssignLearnController(int32_t controller, int32_t value) override;
    // The parameter of display i, -1 outside 0..44.
    static int32_t GetLearnParamAt(int32_t learnIndex);
    static constexpr int32_t GetLearnControlCount() { return 45; }
    void SetLearnControlText(int32_t learnIndex, const char* text);
    // The waiting display, -1 when none waits.
    int32_t GetLearnIndex() const { return m_learnIndex.load(); }

    // The ExtMod controller slots (globals 22..25) rename their menu items
    // and reformat the two source fields.
    void SetGlobalValue(int32_t index, float value, bool fromHost) override;
    void ShowGlobalValue(int32_t index) override;

    // Listener reports of the panel's controls: each control edits its
    // parameter, automatable ones through the host, the others through the
    // plug-in's locked raw setter.
    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    // Text typed into the two voice fields.
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    // Ctrl+click restores the stored value; fields 2..4 open their menus.
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    // The control's parameter (knob 33 follows MG tempo sync), -1 for none.
    int32_t GetControlParamIndex(const GuiControl* control) const override;
    // Sets p to the value it has in the stored copy of the current program.
    void ResetToStoredValue(int32_t param);

    // Controls and menus, for the bindings and for tests; null before
    // creation and after destruction.
    GuiKnob* GetKnob(int32_t index) const;
    GuiSelectKnob* GetSelectKnob(int32_t index) const;
    GuiWheel* GetWheel() const { return m_wheel.get(); }
    GuiSwitch* GetSwitch() const { return m_switch.get(); }
    GuiLed* GetLed(int32_t index) const;
    GuiTextField* GetField(int32_t index) const;
    ControllerNumberDisplay* GetLearnDisplay(int32_t index) const;
    SkinnedKeyboard* GetKeyboard() const { return m_keyboard.get(); }
    GuiPopupMenu* GetBaseNoteMenu() const { return m_baseNoteMenu.get(); }
    GuiPopupMenu* GetExtModMenu() const { return m_extModMenu.get(); }
    // The ExtMod page shown: 0 or 1.
    int32_t GetExtModPage() const;

    bool CreateControls();
    bool CreateMenus();
    void DestroyControls();
    void DestroyMenus();

protected:
    // The engine's status meters since the last call: the sample count, and
    // the four sums in sums.
    virtual float TakeMeterSums(float* sums);

private:
    // Adds a made control to the layer, shown, with this panel as its
    // listener and the cursor (-1: the control's default).
    void Attach(GuiControl& control, int32_t cursor);
    // A report of LED 12 (or LED 13, translated): a press switches the page.
    void SelectExtModPage(uint32_t report);
    void SetIndicators(int32_t frames[4]);
    // "%02d" of the controller assigned to each display's parameter, or "--",
    // read in one hold of the plug-in's mutex; first and count pick the displays.
    void ShowLearnTexts(int32_t first, int32_t count);
    // The controller assigned to p (-1 none), read under the plug-in's mutex.
    int32_t ReadControllerOf(int32_t param) const;
    void SendMidi(uint8_t status, uint8_t data1, uint8_t data2);
    HalvoPlugin* Plugin() const;
    // A user edit of parameter p: through the host when the plug-in reports
    // p automatable, else through the locked raw setter.
    void SendParam(int32_t param, float value);
    // The plug-in's value of p, read under its mutex.
    float ReadParam(int32_t param) const;
    bool ReadMgTempoSync() const;
    // The value report v of a control of the kind and index.
    void OnKnobReport(int32_t index, int32_t value);
    void OnLedReport(int32_t index, uint32_t report);
    void OnVoiceFieldReport(int32_t field, int32_t value);
    // Fields 2..4: their menu at the field's anchor, the choice sent.
    void TrackFieldMenu(int32_t field);

    std::array<std::unique_ptr<GuiKnob>, 48> m_knobs;
    std::array<std::unique_ptr<GuiSelectKnob>, 4> m_selectKnobs;
    std::unique_ptr<GuiWheel> m_wheel;
    std::unique_ptr<GuiSwitch> m_switch;
    std::array<std::unique_ptr<GuiLed>, 14> m_leds;
    std::array<std::unique_ptr<GuiTextField>, 7> m_fields;
    std::array<std::unique_ptr<ControllerNumberDisplay>, 45> m_learnDisplays;
    std::unique_ptr<SkinnedKeyboard> m_keyboard;
    std::unique_ptr<GuiPopupMenu> m_baseNoteMenu;
    std::unique_ptr<GuiPopupMenu> m_extModMenu;
    // The two parameter values the tick needs, as the last updates gave them.
    // The display waiting for a controller, -1 none. The menu (UI thread)
    // and the tick carrying out a received controller both change it.
    std::atomic<int32_t> m_learnIndex{-1};
    float m_volume = 0.0f;
    bool m_tempoSync = false;
};

}  // namespace pelm::synth::halvo
