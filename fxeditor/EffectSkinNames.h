#pragma once
// The resource names of the 64 effect skin entries, as plain constants: the
// effect editor loads its images by them and the skin generator finds each
// panel's background by them.

#include <cstdint>

namespace pelm::synth::fx {

constexpr int32_t kEffectSkinCount = 64;

// Pairs are the two panel layouts of one panel and name the same image.
inline constexpr const char* kEffectSkinNames[kEffectSkinCount] = {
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

}  // namespace pelm::synth::fx
