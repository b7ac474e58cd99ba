/*
 * Builds the Flanger and Phaser tables from their own control rows, skin bases and LFO sections.
 * The tool-tip rows are computed at compile time from where each LFO section puts its waveform,
 * sync and note parameters.
 */
#include "fxeditor/FlangerPhaserPanels.h"

#include "fxeditor/tables/FlangerPhaserTables.h"

namespace pelm::synth::fx {

namespace {

using namespace flanger_phaser_panel;

// One row per parameter 32 .. 43: (0, -4), the waveform (0, -7), Sync and Note (0, -9).
struct ToolTips {
    // Row i belongs to parameter 32 + i.
    FxToolTipOffset rows[12];
    explicit constexpr ToolTips(const LfoSection& lfo) : rows{}
    {
        for (int32_t i = 0; i < 12; ++i) {
            const int32_t p = 32 + i;
            // Waveform is tested first, so a parameter that is both waveform and sync gets -7. Any
            // parameter that is none of these three gets -4.
            rows[i] = FxToolTipOffset{p, 0, p == lfo.waveform ? -7 : (p == lfo.sync || p == lfo.note) ? -9 : -4};
        }
    }
};

// Each table reads its own LFO section, so the two panels may place the rows that get the larger
// offsets differently.
constexpr ToolTips kFlangerToolTips{kFlangerLfo};
const FxPanelTable kFlangerTable =
    MakePanelTable("FlangerPanel", kFlangerControls, kFlangerToolTips.rows, kFlangerSkinBase);

constexpr ToolTips kPhaserToolTips{kPhaserLfo};
const FxPanelTable kPhaserTable =
    MakePanelTable("PhaserPanel", kPhaserControls, kPhaserToolTips.rows, kPhaserSkinBase);

}  // namespace

FlangerPanel::FlangerPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kFlangerTable)
{
}

const FxPanelTable& FlangerPanel::Table() { return kFlangerTable; }

PhaserPanel::PhaserPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t effectId)
    : TableEffectPanel(unit, editor, effectId, kPhaserTable)
{
}

const FxPanelTable& PhaserPanel::Table() { return kPhaserTable; }

}  // namespace pelm::synth::fx
