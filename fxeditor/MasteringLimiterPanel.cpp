/*
 * The Mastering Limiter panel is built from its table and keeps separate tool-tip offsets per
 * layout. Every press and release on a control whose parameter lies in 0..kFxParamCount-1 is
 * bracketed with beginEdit/endEdit on the unit, in addition to the base handling.
 */
#include "fxeditor/MasteringLimiterPanel.h"

#include "effects/FxUnit.h"
#include "effects/FxCommonParams.h"
#include "fxeditor/tables/MasteringLimiterTable.h"

namespace pelm::synth::fx {

namespace {

using namespace mastering_limiter_panel;

const FxToolTipOffset kToolTips0[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}};
// In layout 1 only Threshold's parameter 32 keeps its tip on the left; 33 and 34 put it above.
const FxToolTipOffset kToolTips1[] = {{32, -4, 0}, {33, 0, -4}, {34, 0, -4}};

const FxPanelTable kTable = MakePanelTable("MasteringLimiterPanel", kControls, kToolTips0, kToolTips1, kSkinBase);

// An index outside the unit's parameter range gets no edit notice.
bool IsUnitParam(int32_t param) { return param >= 0 && param < kFxParamCount; }

}  // namespace

MasteringLimiterPanel::MasteringLimiterPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& MasteringLimiterPanel::Table() { return kTable; }

bool MasteringLimiterPanel::OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags)
{
    const int32_t param = GetParamIndex(control->GetTag(), control->GetIndex());
    // beginEdit is sent before the base runs, so it is sent even when Ctrl's revert consumes the
    // press.
    if (IsUnitParam(param))
        m_unit.beginEdit(param);
    // With Ctrl the shared revert consumes the press; its end comes with the release.
    return TableEffectPanel::OnControlMouseDown(control, x, y, flags);
}

bool MasteringLimiterPanel::OnControlMouseUp(GuiControl* control, int32_t, int32_t, GuiModifiers)
{
    const int32_t param = GetParamIndex(control->GetTag(), control->GetIndex());
    if (IsUnitParam(param))
        m_unit.endEdit(param);
    return false;  // the control still handles its release
}

}  // namespace pelm::synth::fx
