#include "effects/FxDspFactory.h"

#include <new>

#include "effects/Fx000Dsp.h"
#include "effects/Fx002Dsp.h"
#include "effects/Fx006Dsp.h"
#include "effects/Fx007Dsp.h"
#include "effects/Fx011Dsp.h"
#include "effects/Fx013Dsp.h"
#include "effects/Fx014Dsp.h"
#include "effects/Fx018Dsp.h"
#include "effects/Fx020Dsp.h"
#include "effects/Fx023Dsp.h"
#include "effects/Fx044Dsp.h"
#include "effects/Fx049Dsp.h"
#include "effects/Fx052Dsp.h"
#include "effects/Fx053Dsp.h"
#include "effects/Fx054Dsp.h"
#include "effects/Fx055Dsp.h"
#include "effects/Fx091Dsp.h"
#include "effects/Fx200Dsp.h"
#include "effects/Fx201Dsp.h"
#include "effects/Fx997Dsp.h"
#include "effects/Fx998Dsp.h"
#include "effects/Fx999Dsp.h"

namespace pelm::z4410 {

namespace {

template <class Dsp>
EffectDsp* Make(FxWorkArea* area, int32_t capacity) {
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
    if (n < 0 || n >= kEffectTypeCount) return nullptr;
    return kMakers[n](area, capacity);
}

}  // namespace pelm::z4410
