/*
 * Maps an effect type number to its DSP class through a table of function pointers, one per row of
 * EffectTypeTable. Each maker constructs its class on the work area and capacity it is given.
 */
#include "effects/FxDspFactory.h"

#include <new>

#include "effects/NoEffectDsp.h"
#include "effects/DynamicCompressorDsp.h"
#include "effects/OverdriveWahDsp.h"
#include "effects/FourBandEqDsp.h"
#include "effects/ExciterDsp.h"
#include "effects/TalkingModulatorDsp.h"
#include "effects/DecimatorDsp.h"
#include "effects/MultitapDelayDsp.h"
#include "effects/FlangerDsp.h"
#include "effects/PhaserDsp.h"
#include "effects/StereoCrossDelayDsp.h"
#include "effects/LcrDelayDsp.h"
#include "effects/HallReverbDsp.h"
#include "effects/SmoothHallReverbDsp.h"
#include "effects/WetPlateReverbDsp.h"
#include "effects/DryPlateReverbDsp.h"
#include "effects/MultiBandLimiterDsp.h"
#include "effects/CompressorDsp.h"
#include "effects/MasteringLimiterDsp.h"
#include "effects/FeedbackReverbDsp.h"
#include "effects/DistortionDsp.h"
#include "effects/EnsembleDsp.h"

namespace pelm::synth {

namespace {

// One instantiation per DSP class gives every table entry the same signature.
template <class Dsp>
EffectDsp* Make(FxWorkArea* area, int32_t capacity) {
    // The nothrow form yields null instead of throwing when memory runs out.
    return new (std::nothrow) Dsp(area, capacity);
}

using MakeFn = EffectDsp* (*)(FxWorkArea*, int32_t);

// In the order of EffectTypeTable.
const MakeFn kMakers[kEffectTypeCount] = {
    Make<NoEffectDsp>,
    Make<DynamicCompressorDsp>,
    Make<CompressorDsp>,
    Make<MultiBandLimiterDsp>,
    Make<MasteringLimiterDsp>,
    Make<OverdriveWahDsp>,
    Make<FourBandEqDsp>,
    Make<ExciterDsp>,
    Make<TalkingModulatorDsp>,
    Make<DecimatorDsp>,
    Make<FlangerDsp>,
    Make<PhaserDsp>,
    Make<EnsembleDsp>,
    Make<MultitapDelayDsp>,
    Make<StereoCrossDelayDsp>,
    Make<LcrDelayDsp>,
    Make<HallReverbDsp>,
    Make<SmoothHallReverbDsp>,
    Make<WetPlateReverbDsp>,
    Make<DryPlateReverbDsp>,
    Make<DistortionDsp>,
    Make<FeedbackReverbDsp>,
};

}  // namespace

EffectDsp* CreateEffectDsp(int32_t n, FxWorkArea* area, int32_t capacity) {
    // The range check keeps n from indexing past the table; 21 is the last valid type.
    if (n < 0 || n >= kEffectTypeCount) return nullptr;
    return kMakers[n](area, capacity);
}

}  // namespace pelm::synth
