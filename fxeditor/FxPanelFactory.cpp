#include "fxeditor/FxPanelFactory.h"

#include <new>

#include "effects/EffectTypeTable.h"
#include "fxeditor/NoEffectPanel.h"
#include "fxeditor/DynamicCompressorPanel.h"
#include "fxeditor/OverdriveWahPanel.h"
#include "fxeditor/FourBandEqPanel.h"
#include "fxeditor/ExciterPanel.h"
#include "fxeditor/TalkingModulatorPanel.h"
#include "fxeditor/DecimatorPanel.h"
#include "fxeditor/MultitapDelayPanel.h"
#include "fxeditor/FlangerPhaserPanels.h"
#include "fxeditor/StereoCrossDelayPanel.h"
#include "fxeditor/LcrDelayPanel.h"
#include "fxeditor/MultiBandLimiterPanel.h"
#include "fxeditor/CompressorPanel.h"
#include "fxeditor/MasteringLimiterPanel.h"
#include "fxeditor/FeedbackReverbPanel.h"
#include "fxeditor/DistortionPanel.h"
#include "fxeditor/EnsemblePanel.h"
#include "fxeditor/ReverbPanels.h"

namespace pelm::synth::fx {

namespace {

using PanelMaker = EffectPanel* (*)(FxUnit&, EffectUnitEditor&, uint32_t);

template <class Panel>
EffectPanel* Make(FxUnit& unit, EffectUnitEditor& editor, uint32_t id)
{
    return new (std::nothrow) Panel(unit, editor, id);
}

// One maker per effect number (EffectTypeTable order).
constexpr PanelMaker kPanelMakers[kEffectTypeCount] = {
    &Make<NoEffectPanel>,  // 00 No Effect
    &Make<DynamicCompressorPanel>,  // 01 Dynamic Compressor
    &Make<CompressorPanel>,  // 02 Compressor
    &Make<MultiBandLimiterPanel>,  // 03 Multi Band Limiter
    &Make<MasteringLimiterPanel>,  // 04 Mastering Limiter
    &Make<OverdriveWahPanel>,  // 05 Overdrive/High Gain + Wah
    &Make<FourBandEqPanel>,  // 06 4 Band EQ
    &Make<ExciterPanel>,  // 07 Exciter
    &Make<TalkingModulatorPanel>,  // 08 Talking Modulator
    &Make<DecimatorPanel>,  // 09 Decimator
    &Make<FlangerPanel>,  // 10 Flanger
    &Make<PhaserPanel>,  // 11 Phaser
    &Make<EnsemblePanel>,  // 12 Dravik Ensemble
    &Make<MultitapDelayPanel>,  // 13 Multitap Chorus/Delay
    &Make<StereoCrossDelayPanel>,  // 14 Stereo/Cross Delay
    &Make<LcrDelayPanel>,  // 15 LCR BPM Delay
    &Make<HallReverbPanel>,  // 16 Reverb-Hall
    &Make<SmoothHallReverbPanel>,  // 17 Reverb-Smooth Hall
    &Make<WetPlateReverbPanel>,  // 18 Reverb-Wet Plate
    &Make<DryPlateReverbPanel>,  // 19 Reverb-Dry Plate
    &Make<DistortionPanel>,  // 20 Distortion
    &Make<FeedbackReverbPanel>,  // 21 Feedback Reverb
};

}  // namespace

std::unique_ptr<EffectPanel> CreateFxPanel(FxUnit& unit, EffectUnitEditor& editor, uint32_t id)
{
    const int32_t n = EffectIndexFromId(id);
    // An id outside the table gets the No Effect panel.
    PanelMaker maker = n >= 0 ? kPanelMakers[n] : &Make<NoEffectPanel>;
    return std::unique_ptr<EffectPanel>(maker(unit, editor, id));
}

}  // namespace pelm::synth::fx
