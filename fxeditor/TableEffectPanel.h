#pragma once
// An effect panel driven by its table (FxPanelRules.h, which also says how to
// add a panel): the common strip of EffectPanel plus the table's
// controls, with the rules every panel shares:
//  - creation: the strip, then the rows in order; a row that cannot be made
//    throws its text, CreateControls traces "<panel>::CreateControls() - %s"
//    and answers false with what it made still there; OnCreate then traces
//    "<panel>::OnCreate() - %s", destroys the panel's own controls and
//    answers false;
//  - bindings, creation positions and tool-tip anchors from the rows and the
//    layout's tool-tip offsets (the strip's own otherwise);
//  - values both ways through each row's mapping; a LED acts on its press
//    only, a radio group's LED on its press and its release;
//  - an amount knob's ring follows its parameter and its modulation slot, and
//    its double-click opens the modulation layer beside it;
//  - Ctrl+click reverts the bound parameter to the stored program, consumed
//    whether or not the control has one;
//  - the keyboard flag of every row whose focus row has it follows the unit's
//    setting with the strip's.
// The strip's meter refresh and full refresh reach every control of the
// layer, the table's included.

#include <map>
#include <memory>
#include <vector>

#include "fxeditor/FxPanelRules.h"

class GuiPopupMenu;
#include "fxeditor/EffectPanel.h"

namespace pelm::synth::fx {

class TableEffectPanel : public EffectPanel {
public:
    TableEffectPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId,
                         const FxPanelTable& table);
    ~TableEffectPanel() override;

    bool OnCreate() override;
    bool OnDestroy() override;
    int32_t GetParamIndex(int32_t kind, int32_t index) override;
    void GetControlPosition(int32_t kind, int32_t index, GuiPoint* point) override;
    void GetToolTipPosition(int32_t kind, int32_t index, GuiPoint* point) override;
    void OnParameterChanged(int32_t index, float value, bool redraw) override;
    void SetControlsFlag() override;
    void ClearControlsFlag() override;
    GuiBitmap* GetSkinBitmap(int32_t i) override;
    GuiBitmap* GetBackgroundBitmap() override;

    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlDoubleClick(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    // Makes the table's controls in order, then the menus its displays open;
    // false (after a trace) when one fails.
    virtual bool CreateControls();
    // Takes the table's controls out of the layer and deletes them, last
    // first, and the displays' menus.
    void DestroyControls();
    // The rings of the table's amount knobs.
    void UpdateModRing(bool redraw);

    const FxPanelTable& GetTable() const { return m_table; }
    // The menu a display row opens (one base-note menu and one times menu per
    // panel, shared by its displays), null when the panel has none.
    GuiPopupMenu* GetLcdMenu(const FxPanelControl& control) const;
    // The control of a table row, null before creation or after destruction.
    GuiControl* GetPanelControl(int32_t kind, int32_t index) const;
    template <class Control>
    Control* GetPanelControlAs(int32_t kind, int32_t index) const
    {
        return dynamic_cast<Control*>(GetPanelControl(kind, index));
    }
    // The table row of a control, or null.
    const FxPanelControl* FindPanelRow(int32_t kind, int32_t index) const;

protected:
    // Makes, adds and shows the control of a row (the creation seam).
    virtual std::unique_ptr<GuiControl> MakePanelControl(const FxPanelControl& control, int32_t layout);
    // The value a row's control shows for a parameter value.
    int32_t ControlValueOf(const FxPanelControl& control, float value) const;
    // Sets a row's bound parameter from a control report; false: nothing set.
    bool WriteControlValue(const FxPanelControl& control, int32_t value);

private:
    void SetPanelKeyboardFlag(bool on);

    const FxPanelTable& m_table;
    std::vector<std::unique_ptr<GuiControl>> m_controls;  // one per row
    std::map<int32_t, int32_t> m_panelToolTipRow;
    std::unique_ptr<GuiPopupMenu> m_noteMenu, m_timesMenu;
};

}  // namespace pelm::synth::fx
