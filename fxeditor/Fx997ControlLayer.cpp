#include "fxeditor/Fx997ControlLayer.h"

namespace pelm::z4410::fx {

namespace {

constexpr int32_t kTypeParam = 32;
constexpr int32_t kTypeCount = 4;

FxPanelControl TypeLed(int32_t index, int32_t x, int32_t y)
{
    return PanelRadioLed(index, x, y, 32, kTypeParam, index, kTypeCount);
}

FxPanelControl Knob(int32_t index, int32_t x, int32_t param)
{
    return WithFocus(PanelKnob(index, x, 66, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

const FxPanelControl kControls[] = {
    Knob(0, 696, 33),        // Time
    Knob(1, 594, 34),        // Tone
    Knob(2, 800, 35),        // Level
    TypeLed(0, 388, 30),     // Space
    TypeLed(1, 473, 30),     // Riser
    TypeLed(2, 388, 96),     // Submarine
    TypeLed(3, 473, 96),     // Horror
};

const FxToolTipOffset kToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0}};

// Both layouts: "Zq4_Effect_Background_FbReverb".
const FxPanelTable kTable = MakePanelTable("CFx997ControlLayer", kControls, kToolTips, 62);

}  // namespace

CFx997ControlLayer::CFx997ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx997ControlLayer::Table() { return kTable; }

void CFx997ControlLayer::GetToolTipPosition(int32_t kind, int32_t index, QelPoint* point)
{
    // Every type LED shows the type where the first one does.
    CFxTableControlLayer::GetToolTipPosition(kind, kind == panel::kLed ? 0 : index, point);
}

}  // namespace pelm::z4410::fx
