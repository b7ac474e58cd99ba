#include "fxeditor/Fx998ControlLayer.h"

namespace pelm::z4410::fx {

namespace {

constexpr int32_t kTypeParam = 32;
constexpr int32_t kTypeCount = 3;

FxPanelControl Knob(int32_t index, int32_t x, int32_t y, int32_t param)
{
    return WithFocus(PanelKnob(index, x, y, 1000, 10, 1, param), kPanelKnobSquareFocus);
}

FxPanelControl TypeLed(int32_t index, int32_t x)
{
    return PanelRadioLed(index, x, 83, 32, kTypeParam, index, kTypeCount);
}

const FxPanelControl kControls[] = {
    Knob(0, 594, 66, 33),  // Dist Drive
    Knob(1, 696, 62, 34),  // Dist Tone
    Knob(2, 798, 62, 35),  // Dist Mix
    TypeLed(0, 368),
    TypeLed(1, 431),
    TypeLed(2, 492),
};

const FxToolTipOffset kToolTips[] = {{33, -4, 0}, {34, -4, 0}, {35, -4, 0}, {32, -4, 0}};

// Both layouts: "Zq4_Effect_Background_Distortion".
const FxPanelTable kTable = MakePanelTable("CFx998ControlLayer", kControls, kToolTips, 60);

}  // namespace

CFx998ControlLayer::CFx998ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx998ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
