#pragma once
// The dynamic-modulation layer: a small floating layer beside an amount knob
// that edits one modulation slot of the unit - which source drives it (shown
// as text, chosen from the editor's source menu) and how much (a number with
// two decimals, dragged or typed). Its editor creates, moves, retargets and
// destroys it from the tick; clicks on it never reach the panel underneath.
//
// Everything here runs under the framework's UI lock: the editor's tick and
// the controls' mouse and key reports. The layer keeps no lock of its own.

#include <cstdint>
#include <memory>

#include "fxeditor/tables/DModLayerTable.h"
#include "gui/GuiControl.h"
#include "gui/GuiBlockingLayer.h"
#include "gui/SkinnedTextField.h"

class GuiBitmap;
class GuiButton;
class GuiCharDisplay;

namespace pelm::synth {
class FxUnit;
}

namespace pelm::synth::fx {

class EffectUnitEditor;

// The amount field: the skinned text field whose background follows the layer's.
class DModAmountField : public SkinnedTextField {
public:
    void SetBackgroundBitmap(GuiBitmap* background, bool redraw);
};

class DModLayer : public GuiBlockingLayer, public GuiControlListener {
public:
    static constexpr int32_t kWidth = dmod_layer::kWidth;
    static constexpr int32_t kHeight = dmod_layer::kHeight;
    // What may be typed into the amount field.
    static constexpr const char* kAmountChars = " 0123456789+-.";
    static constexpr int32_t kAmountKind = GuiTag('e', 'd', 't', 'x');
    static constexpr int32_t kSourceKind = GuiTag('c', 'l', 'c', 'd');
    static constexpr int32_t kCloseKind = GuiTag('b', 'u', 't', 't');

    // The editor is the unit's; the int is not used.
    DModLayer(FxUnit& unit, int32_t unused, EffectUnitEditor& editor);
    ~DModLayer() override;

    // ---- layer ----
    // Clicks on the layer are all consumed (the base); a move over the background shows the arrow.
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnCreate() override;
    bool OnDestroy() override;

    // ---- the layer's operations ----
    // The layer at a window point in the given window; answers OnCreate.
    bool CreateLayer(int32_t x, int32_t y, GuiWindow* window);
    // The source display's parameter, the amount field's, else -1.
    int32_t GetParamIndex(int32_t kind, int32_t index) const;
    void OnTick(int32_t elapsedMs);
    // A full refresh now, or at the next tick.
    void UpdateAllControls(bool now);
    void RefreshControls(int32_t elapsedMs);
    void SyncAllControls();
    void OnParameterChanged(int32_t parameter, float value, bool redraw);
    // The amount field keeps its creation keyboard flag.
    void SetControlsFlag() {}
    void ClearControlsFlag() {}
    // The three unit parameters of the slot; amount -1: the slot has no amount.
    void SetParams(int32_t source, int32_t amount, int32_t value);

    // ---- control reports ----
    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    // No gesture brackets: the host sees no begin or end edit for the amount.
    void OnControlBeginEdit(GuiControl*) override {}
    void OnControlEndEdit(GuiControl*) override {}
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    // NormToStep(parameter 13, 2).
    int32_t GetLayoutIndex();
    // The background of the layout, with or without the amount field.
    GuiBitmap* GetBackground();
    bool IsRefreshPending() const { return m_refreshPending; }
    void GetParams(int32_t* source, int32_t* amount, int32_t* value) const;
    GuiCharDisplay* GetSourceDisplay() const { return m_sourceDisplay.get(); }
    DModAmountField* GetAmountField() const { return m_amountField.get(); }
    GuiButton* GetCloseBox() const { return m_closeBox.get(); }

private:
    void ChooseSource();

    FxUnit& m_unit;
    EffectUnitEditor& m_editor;
    bool m_refreshPending = false;
    int32_t m_sourceParam = -1;
    int32_t m_amountParam = -1;
    int32_t m_valueParam = -1;
    std::unique_ptr<DModAmountField> m_amountField;
    std::unique_ptr<GuiCharDisplay> m_sourceDisplay;
    std::unique_ptr<GuiButton> m_closeBox;
};

}  // namespace pelm::synth::fx
