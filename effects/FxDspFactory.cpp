#include "effects/FxDspFactory.h"

#include <new>

#include "effects/Fx000Dsp.h"

// Each algorithm is built when its header effects/Fx<number>Dsp.h exists (the build
// defines HALVO_HAS_FX<number> for it); the header declares
// class CFx<number>Dsp. Until that header exists its type runs "No Effect" so the
// unit stays usable; IsEffectTypeImplemented tells which rows still do.
#ifdef HALVO_HAS_FX002
#include "effects/Fx002Dsp.h"
#define HALVO_FX002_CLASS CFx002Dsp
#define HALVO_FX002_READY true
#else
#define HALVO_FX002_CLASS CFx000Dsp
#define HALVO_FX002_READY false
#endif
#ifdef HALVO_HAS_FX200
#include "effects/Fx200Dsp.h"
#define HALVO_FX200_CLASS CFx200Dsp
#define HALVO_FX200_READY true
#else
#define HALVO_FX200_CLASS CFx000Dsp
#define HALVO_FX200_READY false
#endif
#ifdef HALVO_HAS_FX091
#include "effects/Fx091Dsp.h"
#define HALVO_FX091_CLASS CFx091Dsp
#define HALVO_FX091_READY true
#else
#define HALVO_FX091_CLASS CFx000Dsp
#define HALVO_FX091_READY false
#endif
#ifdef HALVO_HAS_FX201
#include "effects/Fx201Dsp.h"
#define HALVO_FX201_CLASS CFx201Dsp
#define HALVO_FX201_READY true
#else
#define HALVO_FX201_CLASS CFx000Dsp
#define HALVO_FX201_READY false
#endif
#ifdef HALVO_HAS_FX006
#include "effects/Fx006Dsp.h"
#define HALVO_FX006_CLASS CFx006Dsp
#define HALVO_FX006_READY true
#else
#define HALVO_FX006_CLASS CFx000Dsp
#define HALVO_FX006_READY false
#endif
#ifdef HALVO_HAS_FX007
#include "effects/Fx007Dsp.h"
#define HALVO_FX007_CLASS CFx007Dsp
#define HALVO_FX007_READY true
#else
#define HALVO_FX007_CLASS CFx000Dsp
#define HALVO_FX007_READY false
#endif
#ifdef HALVO_HAS_FX011
#include "effects/Fx011Dsp.h"
#define HALVO_FX011_CLASS CFx011Dsp
#define HALVO_FX011_READY true
#else
#define HALVO_FX011_CLASS CFx000Dsp
#define HALVO_FX011_READY false
#endif
#ifdef HALVO_HAS_FX013
#include "effects/Fx013Dsp.h"
#define HALVO_FX013_CLASS CFx013Dsp
#define HALVO_FX013_READY true
#else
#define HALVO_FX013_CLASS CFx000Dsp
#define HALVO_FX013_READY false
#endif
#ifdef HALVO_HAS_FX014
#include "effects/Fx014Dsp.h"
#define HALVO_FX014_CLASS CFx014Dsp
#define HALVO_FX014_READY true
#else
#define HALVO_FX014_CLASS CFx000Dsp
#define HALVO_FX014_READY false
#endif
#ifdef HALVO_HAS_FX020
#include "effects/Fx020Dsp.h"
#define HALVO_FX020_CLASS CFx020Dsp
#define HALVO_FX020_READY true
#else
#define HALVO_FX020_CLASS CFx000Dsp
#define HALVO_FX020_READY false
#endif
#ifdef HALVO_HAS_FX023
#include "effects/Fx023Dsp.h"
#define HALVO_FX023_CLASS CFx023Dsp
#define HALVO_FX023_READY true
#else
#define HALVO_FX023_CLASS CFx000Dsp
#define HALVO_FX023_READY false
#endif
#ifdef HALVO_HAS_FX999
#include "effects/Fx999Dsp.h"
#define HALVO_FX999_CLASS CFx999Dsp
#define HALVO_FX999_READY true
#else
#define HALVO_FX999_CLASS CFx000Dsp
#define HALVO_FX999_READY false
#endif
#ifdef HALVO_HAS_FX018
#include "effects/Fx018Dsp.h"
#define HALVO_FX018_CLASS CFx018Dsp
#define HALVO_FX018_READY true
#else
#define HALVO_FX018_CLASS CFx000Dsp
#define HALVO_FX018_READY false
#endif
#ifdef HALVO_HAS_FX044
#include "effects/Fx044Dsp.h"
#define HALVO_FX044_CLASS CFx044Dsp
#define HALVO_FX044_READY true
#else
#define HALVO_FX044_CLASS CFx000Dsp
#define HALVO_FX044_READY false
#endif
#ifdef HALVO_HAS_FX049
#include "effects/Fx049Dsp.h"
#define HALVO_FX049_CLASS CFx049Dsp
#define HALVO_FX049_READY true
#else
#define HALVO_FX049_CLASS CFx000Dsp
#define HALVO_FX049_READY false
#endif
#ifdef HALVO_HAS_FX052
#include "effects/Fx052Dsp.h"
#define HALVO_FX052_CLASS CFx052Dsp
#define HALVO_FX052_READY true
#else
#define HALVO_FX052_CLASS CFx000Dsp
#define HALVO_FX052_READY false
#endif
#ifdef HALVO_HAS_FX053
#include "effects/Fx053Dsp.h"
#define HALVO_FX053_CLASS CFx053Dsp
#define HALVO_FX053_READY true
#else
#define HALVO_FX053_CLASS CFx000Dsp
#define HALVO_FX053_READY false
#endif
#ifdef HALVO_HAS_FX054
#include "effects/Fx054Dsp.h"
#define HALVO_FX054_CLASS CFx054Dsp
#define HALVO_FX054_READY true
#else
#define HALVO_FX054_CLASS CFx000Dsp
#define HALVO_FX054_READY false
#endif
#ifdef HALVO_HAS_FX055
#include "effects/Fx055Dsp.h"
#define HALVO_FX055_CLASS CFx055Dsp
#define HALVO_FX055_READY true
#else
#define HALVO_FX055_CLASS CFx000Dsp
#define HALVO_FX055_READY false
#endif
#ifdef HALVO_HAS_FX998
#include "effects/Fx998Dsp.h"
#define HALVO_FX998_CLASS CFx998Dsp
#define HALVO_FX998_READY true
#else
#define HALVO_FX998_CLASS CFx000Dsp
#define HALVO_FX998_READY false
#endif
#ifdef HALVO_HAS_FX997
#include "effects/Fx997Dsp.h"
#define HALVO_FX997_CLASS CFx997Dsp
#define HALVO_FX997_READY true
#else
#define HALVO_FX997_CLASS CFx000Dsp
#define HALVO_FX997_READY false
#endif

namespace pelm::z4410 {

namespace {

template <class Dsp>
CZ4410FxDsp* Make(FxWorkArea* area, int32_t capacity) {
    return new (std::nothrow) Dsp(area, capacity);
}

using MakeFn = CZ4410FxDsp* (*)(FxWorkArea*, int32_t);

struct FactoryRow {
    MakeFn make;
    bool implemented;
};

// In the order of EffectTypeTable.
const FactoryRow kRows[kEffectTypeCount] = {
    {Make<CFx000Dsp>, true},
    {Make<HALVO_FX002_CLASS>, HALVO_FX002_READY},
    {Make<HALVO_FX200_CLASS>, HALVO_FX200_READY},
    {Make<HALVO_FX091_CLASS>, HALVO_FX091_READY},
    {Make<HALVO_FX201_CLASS>, HALVO_FX201_READY},
    {Make<HALVO_FX006_CLASS>, HALVO_FX006_READY},
    {Make<HALVO_FX007_CLASS>, HALVO_FX007_READY},
    {Make<HALVO_FX011_CLASS>, HALVO_FX011_READY},
    {Make<HALVO_FX013_CLASS>, HALVO_FX013_READY},
    {Make<HALVO_FX014_CLASS>, HALVO_FX014_READY},
    {Make<HALVO_FX020_CLASS>, HALVO_FX020_READY},
    {Make<HALVO_FX023_CLASS>, HALVO_FX023_READY},
    {Make<HALVO_FX999_CLASS>, HALVO_FX999_READY},
    {Make<HALVO_FX018_CLASS>, HALVO_FX018_READY},
    {Make<HALVO_FX044_CLASS>, HALVO_FX044_READY},
    {Make<HALVO_FX049_CLASS>, HALVO_FX049_READY},
    {Make<HALVO_FX052_CLASS>, HALVO_FX052_READY},
    {Make<HALVO_FX053_CLASS>, HALVO_FX053_READY},
    {Make<HALVO_FX054_CLASS>, HALVO_FX054_READY},
    {Make<HALVO_FX055_CLASS>, HALVO_FX055_READY},
    {Make<HALVO_FX998_CLASS>, HALVO_FX998_READY},
    {Make<HALVO_FX997_CLASS>, HALVO_FX997_READY},
};

}  // namespace

CZ4410FxDsp* CreateEffectDsp(int32_t n, FxWorkArea* area, int32_t capacity) {
    if (n < 0 || n >= kEffectTypeCount) return nullptr;
    return kRows[n].make(area, capacity);
}

bool IsEffectTypeImplemented(int32_t n) { return n >= 0 && n < kEffectTypeCount && kRows[n].implemented; }

}  // namespace pelm::z4410
