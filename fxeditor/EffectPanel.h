#pragma once
// The base of every effect panel: an 876 x 176 layer in the synthesizer
// editor's window at its unit's slot, with the common strip (Dry/Wet knob,
// Input and Output Gain faders, the ON/OFF LED, four meters, the program
// and effect-type texts, the program button). It binds controls to unit
// parameters by kind and index, turns gestures into automated parameter
// changes, follows the unit's values from the editor's tick and asks the
// synthesizer for value tool tips.
//
// Panels keep no copies of parameter values: every decision reads the
// unit's current value through the editor (Param). Everything here runs under
// the framework's UI lock: the mouse and key handlers and the editor's tick.

#include <cstdint>
#include <map>
#include <memory>

#include "fxeditor/FxControlTable.h"
#include "gui/GuiControl.h"
#include "gui/GuiWindowLayer.h"

class GuiBitmap;
class GuiButton;
class GuiTextField;
class GuiLevelMeter;

namespace pelm::synth {
class FxUnit;
}

namespace pelm::synth::fx {

class FxAmountKnob;
class FxGainFader;
class FxLed;
class EffectUnitEditor;

class EffectPanel : public GuiWindowLayer, public GuiControlListener {
public:
    static constexpr int32_t kWidth = 876;
    static constexpr int32_t kHeight = 176;

    EffectPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId);
    ~EffectPanel() override;

    // ---- the panel's operations (panels override those they need) ----
    // The layer at the editor's panel origin in the host window; answers OnCreate.
    virtual bool CreatePanel(GuiWindow* hostWindow);
    // The parameter of the topmost enabled control at a layer point; -1 none.
    virtual int32_t GetParamIndexAt(int32_t x, int32_t y);
    // Binding of a control; panels answer their own kinds and give the rest here.
    virtual int32_t GetParamIndex(int32_t kind, int32_t index);
    // Creation position of a control (the point stays for controls without one).
    virtual void GetControlPosition(int32_t kind, int32_t index, GuiPoint* point);
    // Adds a control's tool-tip anchor to the point.
    virtual void GetToolTipPosition(int32_t kind, int32_t index, GuiPoint* point);
    virtual void OnTick(int32_t elapsedMs);
    // A full refresh now, or at the next tick.
    virtual void UpdateAllControls(bool now);
    virtual void UpdateMeters(int32_t elapsedMs);
    virtual void SyncAllControls();
    virtual void OnParameterChanged(int32_t index, float value, bool redraw);
    virtual void SetProgramNumber(int32_t number);
    virtual void ShowProgramName(const char* text, bool redraw);
    virtual void OnTempoChanged() {}
    virtual void OnSampleRateChanged() {}
    virtual void SetControlsFlag();
    virtual void ClearControlsFlag();
    virtual GuiBitmap* GetSkinBitmap(int32_t i);
    virtual GuiBitmap* GetBackgroundBitmap();

    // ---- layer ----
    bool OnCreate() override;
    bool OnDestroy() override;
    // Clicks and moves on the layer outside any control.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    // ---- control reports ----
    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    void OnControlBeginEdit(GuiControl* control) override;
    void OnControlEndEdit(GuiControl* control) override;
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlDoubleClick(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlRightButtonDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    // ---- what panels call ----
    // NormToStep(parameter 13, 2).
    int32_t GetLayoutIndex();
    bool IsTandrelHost() const;
    void SetHoverParam(int32_t param);
    void ShowParamToolTip(int32_t kind, int32_t index);
    // Replaces the LCD texts (both strings: name over value); null restores the program texts.
    void ShowLcdTexts(const char* text, const char* value);
    void ShowProgramTexts(bool redraw);
    void ShowEffectTypeText(bool redraw);
    void UpdateDryWetModRing(bool redraw);
    // The unit's current value of a parameter.
    float Param(int32_t index);

    uint32_t GetEffectId() const { return m_effectId; }
    int32_t GetHoverParam() const { return m_hoverParam; }
    bool IsSyncPending() const { return m_syncPending; }
    FxUnit& GetUnit() const { return m_unit; }
    EffectUnitEditor& GetEditor() const { return m_editor; }
    // The strip's controls (null before OnCreate and after OnDestroy).
    FxAmountKnob* GetDryWetKnob() const { return m_dryWetKnob.get(); }
    FxGainFader* GetGainFader(int32_t i) const { return m_gainFader[i].get(); }
    FxLed* GetOnOffLed() const { return m_onOffLed.get(); }
    GuiLevelMeter* GetMeter(int32_t i) const { return m_meter[i].get(); }
    GuiTextField* GetLcdText(int32_t i) const { return m_lcdText[i].get(); }
    GuiButton* GetProgramButton() const { return m_programButton.get(); }

protected:
    // Makes a control of a table row over the background of the layout, adds
    // it to the layer, shows it and listens to it. Throws its failure text.
    std::unique_ptr<GuiControl> AddTableControl(const FxControlRow& row, int32_t layout);
    template <class Control>
    void AddOwned(std::unique_ptr<Control>& slot, const FxControlRow& row, int32_t layout)
    {
        slot.reset(static_cast<Control*>(AddTableControl(row, layout).release()));
    }
    // Sends a vendor request to the synthesizer through the unit.
    void VendorCommand(int32_t command, int32_t value, void* pointer, float option);
    // Whether the program name is being typed.
    bool IsNameBeingTyped() const;
    void SetText(int32_t i, const char* text, bool redraw);

    FxUnit& m_unit;
    EffectUnitEditor& m_editor;
    uint32_t m_effectId;
    bool m_syncPending = false;
    int32_t m_hoverParam = -1;
    std::map<int32_t, int32_t> m_toolTipRow;

private:
    // The keyboard flag of the strip's knob, faders and LED.
    void SetStripKeyboardFlag(bool on);

    std::unique_ptr<FxAmountKnob> m_dryWetKnob;
    std::unique_ptr<FxGainFader> m_gainFader[2];
    std::unique_ptr<FxLed> m_onOffLed;
    std::unique_ptr<GuiLevelMeter> m_meter[4];
    std::unique_ptr<GuiTextField> m_lcdText[3];
    std::unique_ptr<GuiButton> m_programButton;
};

}  // namespace pelm::synth::fx
