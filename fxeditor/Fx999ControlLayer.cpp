#include "fxeditor/Fx999ControlLayer.h"

#include "fxeditor/FxDampCurves.h"

namespace pelm::z4410::fx {

namespace {

FxPanelControl Knob(int32_t index, int32_t x, int32_t param, const LogKnobRange* range)
{
    FxPanelControl c = PanelKnob(index, x, 66, 1000, 10, 1, param, range);
    c.row.focus = &kPanelKnobSquareFocus;
    return c;
}

const FxPanelControl kControls[] = {
    Knob(0, 490, 32, &HighDampRange()),                                                  // High Damp
    Knob(1, 594, 33, nullptr),                                                           // Stereo
    PanelAmtKnob(0, 696, 62, 1000, 10, 1, 34, 1, FxDModPlacement{20, 21, 22, 696, 4, 0}),  // Intensity
};

const FxToolTipOffset kToolTips[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}};

// Both layouts: "Zq4_Effect_Background_DravikEnsemble".
const FxPanelTable kTable = MakePanelTable("CFx999ControlLayer", kControls, kToolTips, 28);

}  // namespace

CFx999ControlLayer::CFx999ControlLayer(CZ4410FxVst& unit, CZ4410FxVstEditor& editor, uint32_t effectId)
    : CFxTableControlLayer(unit, editor, effectId, kTable)
{
}

const FxPanelTable& CFx999ControlLayer::Table() { return kTable; }

}  // namespace pelm::z4410::fx
