/*
 * The Dynamic Compressor panel is built wholly from its generated table and handed to
 * TableEffectPanel, which binds and handles every control. Table() and AttackRange() give callers
 * the same namespace-scope constants, so references to them stay valid for the program's lifetime.
 */
#include "fxeditor/DynamicCompressorPanel.h"

#include "fxeditor/tables/DynamicCompressorTable.h"

namespace pelm::synth::fx {

namespace {

const FxToolTipOffset kToolTips[] = {{32, 0, -7}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                     {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};

const FxPanelTable kTable = MakePanelTable("DynamicCompressorPanel", dynamic_compressor_panel::kControls, kToolTips, dynamic_compressor_panel::kSkinBase);

}  // namespace

DynamicCompressorPanel::DynamicCompressorPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kTable)
{
}

const FxPanelTable& DynamicCompressorPanel::Table() { return kTable; }

// Returns the table's Attack range by reference rather than as a copy.
const LogKnobRange& DynamicCompressorPanel::AttackRange() { return dynamic_compressor_panel::kAttackRange; }

}  // namespace pelm::synth::fx
