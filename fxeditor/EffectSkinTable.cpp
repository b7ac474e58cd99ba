#include "fxeditor/EffectSkinTable.h"

#include <mutex>

#include "gui/Z4410Resource.h"

namespace pelm::z4410::fx {

namespace {

// Pairs are the two panel layouts of one panel and name the same image.
const char* const kNames[kEffectSkinCount] = {
    "", "",
    "Zq4_Effect_Background_DynamicCompressor", "Zq4_Effect_Background_DynamicCompressor",
    "Zq4_Effect_Background_OverdriveHighGain", "Zq4_Effect_Background_OverdriveHighGain",
    "Zq4_Effect_Background_4BandEQ", "Zq4_Effect_Background_4BandEQ",
    "Zq4_Effect_Background_ExciterEnhancer", "Zq4_Effect_Background_ExciterEnhancer",
    "Zq4_Effect_Background_TalkingModulator", "Zq4_Effect_Background_TalkingModulator",
    "Zq4_Effect_Background_Decimator", "Zq4_Effect_Background_Decimator",
    "Zq4_Effect_Background_MultiTapChorus", "Zq4_Effect_Background_MultiTapChorus",
    "Zq4_Effect_Background_Flanger", "Zq4_Effect_Background_Flanger",
    "Zq4_Effect_Background_Phaser", "Zq4_Effect_Background_Phaser",
    "Zq4_Effect_Background_StereoCrossDelay", "Zq4_Effect_Background_StereoCrossDelay",
    "Zq4_Effect_Background_LCRBPMDelay", "Zq4_Effect_Background_LCRBPMDelay",
    "Zq4_Effect_Background_Reverb", "Zq4_Effect_Background_Reverb",
    "Zq4_Effect_Background_MultibandLimiter", "Zq4_Effect_Background_MultibandLimiter",
    "Zq4_Effect_Background_DravikEnsemble", "Zq4_Effect_Background_DravikEnsemble",
    "Zq4_Effect_Background_Compressor", "Zq4_Effect_Background_Compressor",
    "Fx200EnvSrcMainLeft", "Fx200EnvSrcMainLeft",
    "Fx200EnvDetMainLeft", "Fx200EnvDetMainLeft",
    "Fx200SidechainMainLeft", "Fx200SidechainMainLeft",
    "Zq4_Effect_Background_MasteringLimiter", "Zq4_Effect_Background_MasteringLimiter",
    "CmnHFaderTop", "CmnVuMeter", "CmnVuMeterOff", "Zq4_ButtonTemplate",
    "Zq4_Effect_Knob", "Zq4_Effect_Knob",
    "", "Ostrel_SlideSwitchLedRed1", "Ostrel_SlideSwitchLedRed2", "",
    "CmnLcdCharBlack", "CmnLcdCharBlackInvert", "",
    "Ostrel_LedRed", "Ostrel_LedRedInvert",
    "DModBackZq4Left", "DModBackZq4Right", "DModNoAmtBackZq4Left", "DModNoAmtBackZq4Right",
    "DModCloseBoxMain",
    "Zq4_Effect_Background_Distortion", "Zq4_Effect_Background_Distortion",
    "Zq4_Effect_Background_FbReverb", "Zq4_Effect_Background_FbReverb",
};

class EffectSkinSet : public CZ4410Resource {
public:
    int32_t GetCount() const override { return kEffectSkinCount; }
    std::string GetName(int32_t index) const override { return EffectSkinResourceName(index); }
};

struct Shared {
    std::mutex mutex;  // editors open and close on the host's user-interface thread; this keeps two hosts' threads apart
    int32_t users = 0;
    int32_t loads = 0;
    EffectSkinSet* set = nullptr;
};

Shared& TheShared()
{
    static Shared* shared = new Shared;  // outlives editors destroyed by static destructors
    return *shared;
}

}  // namespace

const char* EffectSkinResourceName(int32_t index)
{
    return index >= 0 && index < kEffectSkinCount ? kNames[index] : "";
}

void LoadEffectSkinBitmaps()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.users++ > 0)
        return;
    shared.set = new EffectSkinSet;
    shared.set->Load();  // a missing image leaves its entry empty; nothing is reported
    ++shared.loads;
}

void ReleaseEffectSkinBitmaps()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.users == 0 || --shared.users > 0)
        return;
    delete shared.set;
    shared.set = nullptr;
}

CQelBmp* EffectSkinTable::Get(int32_t index)
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.set ? shared.set->GetBitmap(index) : nullptr;
}

int32_t EffectSkinTable::Users()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.users;
}

int32_t EffectSkinTable::LoadCount()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.loads;
}

}  // namespace pelm::z4410::fx
