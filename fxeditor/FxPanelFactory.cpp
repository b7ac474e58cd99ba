#include "fxeditor/FxPanelFactory.h"

#include <new>

#include "effects/EffectTypeTable.h"
#include "fxeditor/Fx000ControlLayer.h"
#include "fxeditor/Fx002ControlLayer.h"
#include "fxeditor/Fx006ControlLayer.h"
#include "fxeditor/Fx007ControlLayer.h"
#include "fxeditor/Fx011ControlLayer.h"
#include "fxeditor/Fx013ControlLayer.h"
#include "fxeditor/Fx014ControlLayer.h"
#include "fxeditor/Fx018ControlLayer.h"
#include "fxeditor/Fx020ControlLayer.h"
#include "fxeditor/Fx044ControlLayer.h"
#include "fxeditor/Fx049ControlLayer.h"
#include "fxeditor/Fx091ControlLayer.h"
#include "fxeditor/Fx200ControlLayer.h"
#include "fxeditor/Fx201ControlLayer.h"
#include "fxeditor/Fx997ControlLayer.h"
#include "fxeditor/Fx998ControlLayer.h"
#include "fxeditor/Fx999ControlLayer.h"
#include "fxeditor/FxReverbControlLayers.h"

namespace pelm::z4410::fx {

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

}  // namespace pelm::z4410::fx
