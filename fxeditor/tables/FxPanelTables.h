/*
 * Gathers each effect panel's control table, optional drawn areas and marks into one constant
 * list, with one FxPanelFace per panel. MakePanelFace takes the control count from the array's own
 * size, so a row added to a table is counted without a hand-kept number. Areas and marks go in as
 * a pointer and a count, and stay null and zero when a panel has none.
 */
#pragma once
// Every effect panel's table with the skin entry of its background, for the
// skin generator, which draws each background from the rows of the panels
// that use it (each control's place and name, the areas a panel draws
// itself), and for the tests that check those backgrounds.

#include <cstdint>
#include <iterator>

#include "fxeditor/FxPanelRow.h"
#include "fxeditor/tables/DynamicCompressorTable.h"
#include "fxeditor/tables/OverdriveWahTable.h"
#include "fxeditor/tables/FourBandEqTable.h"
#include "fxeditor/tables/ExciterTable.h"
#include "fxeditor/tables/TalkingModulatorTable.h"
#include "fxeditor/tables/DecimatorTable.h"
#include "fxeditor/tables/MultitapDelayTable.h"
#include "fxeditor/tables/FlangerPhaserTables.h"
#include "fxeditor/tables/StereoCrossDelayTable.h"
#include "fxeditor/tables/LcrDelayTable.h"
#include "fxeditor/tables/MultiBandLimiterTable.h"
#include "fxeditor/tables/CompressorTable.h"
#include "fxeditor/tables/MasteringLimiterTable.h"
#include "fxeditor/tables/FeedbackReverbTable.h"
#include "fxeditor/tables/DistortionTable.h"
#include "fxeditor/tables/EnsembleTable.h"
#include "fxeditor/tables/ReverbTable.h"

namespace pelm::synth::fx {

// Describes one panel as pointer-and-count pairs into constant tables that outlive it; the faces
// own none of the rows.
struct FxPanelFace {
    int32_t skinBase = 0;  // EffectSkinTable entry of the panel's background (both layouts)
    const FxPanelControl* controls = nullptr;
    // Row count of controls, taken from the array bound by MakePanelFace.
    int32_t count = 0;
    // Null with areaCount 0 unless the panel draws an area itself, such as an EQ or delay graph.
    const FxPanelArea* areas = nullptr;
    int32_t areaCount = 0;
    // Null with markCount 0 unless the panel has marks; only the Multi Band Limiter passes any
    // here.
    const FxPanelMark* marks = nullptr;
    int32_t markCount = 0;
};

// Deducing N from the array reference keeps count in step with the table. areaCount and markCount
// are size_t, so std::size results pass without a cast.
template <size_t N>
constexpr FxPanelFace MakePanelFace(int32_t skinBase, const FxPanelControl (&controls)[N],
                                    const FxPanelArea* areas = nullptr, size_t areaCount = 0,
                                    const FxPanelMark* marks = nullptr, size_t markCount = 0)
{
    // The size_t counts are narrowed to the face's int32_t fields.
    return FxPanelFace{skinBase, controls, static_cast<int32_t>(N), areas, static_cast<int32_t>(areaCount),
                       marks, static_cast<int32_t>(markCount)};
}

// The Flanger and Phaser faces come from one header but keep separate tables and skin entries. A
// panel with a single graph passes its address with count 1.
inline constexpr FxPanelFace kFxPanelFaces[] = {
    MakePanelFace(dynamic_compressor_panel::kSkinBase, dynamic_compressor_panel::kControls),
    MakePanelFace(compressor_panel::kSkinBase, compressor_panel::kControls),
    MakePanelFace(multi_band_limiter_panel::kSkinBase, multi_band_limiter_panel::kControls, nullptr, 0, multi_band_limiter_panel::kMarks, std::size(multi_band_limiter_panel::kMarks)),
    MakePanelFace(mastering_limiter_panel::kSkinBase, mastering_limiter_panel::kControls),
    MakePanelFace(overdrive_wah_panel::kSkinBase, overdrive_wah_panel::kControls, &overdrive_wah_panel::kGraph, 1),
    MakePanelFace(four_band_eq_panel::kSkinBase, four_band_eq_panel::kControls, &four_band_eq_panel::kGraph, 1),
    MakePanelFace(exciter_panel::kSkinBase, exciter_panel::kControls),
    MakePanelFace(talking_modulator_panel::kSkinBase, talking_modulator_panel::kControls),
    MakePanelFace(decimator_panel::kSkinBase, decimator_panel::kControls),
    MakePanelFace(flanger_phaser_panel::kFlangerSkinBase, flanger_phaser_panel::kFlangerControls),
    MakePanelFace(flanger_phaser_panel::kPhaserSkinBase, flanger_phaser_panel::kPhaserControls),
    MakePanelFace(ensemble_panel::kSkinBase, ensemble_panel::kControls),
    MakePanelFace(multitap_delay_panel::kSkinBase, multitap_delay_panel::kControls, &multitap_delay_panel::kGraph, 1),
    MakePanelFace(stereo_cross_delay_panel::kSkinBase, stereo_cross_delay_panel::kControls),
    MakePanelFace(lcr_delay_panel::kSkinBase, lcr_delay_panel::kControls),
    // The four reverb types share one table and one background.
    MakePanelFace(reverb::kSkinBase, reverb::kControls),
    MakePanelFace(distortion_panel::kSkinBase, distortion_panel::kControls),
    MakePanelFace(feedback_reverb_panel::kSkinBase, feedback_reverb_panel::kControls),
};

}  // namespace pelm::synth::fx
