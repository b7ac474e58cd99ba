#include "effects/EffectTypeTable.h"

#include "effects/FxRecords.h"

namespace pelm::z4410 {

const EffectTypeRow EffectTypeTable[kEffectTypeCount] = {
    {FxFourCC("nofx"), "CFx000Dsp", "----", "No Effect", "No Effect", "No Effect"},
    {FxFourCC("dc1 "), "CFx002Dsp", "DNC1", "Dynamic Compressor", "Dyna Compressor", "Dynamic Compressor"},
    {FxFourCC("cp1 "), "CFx200Dsp", "CP 1", "Compressor", "Compressor", "Compressor"},
    {FxFourCC("mlt1"), "CFx091Dsp", "MBL1", "Multi Band Limiter", "MultiBandLimiter", "Multi Band Limiter"},
    {FxFourCC("ml1 "), "CFx201Dsp", "ML 1", "Mastering Limiter", "MasteringLimiter", "Mastering Limiter"},
    {FxFourCC("odw1"), "CFx006Dsp", "ODW1", "Overdrive/Hi.G+Wah", "OD/Hi.Gain + Wah", "Overdrive/High Gain + Wah"},
    {FxFourCC("eq1 "), "CFx007Dsp", "EQ 4", "4 Band EQ", "4 Band EQ", "4 Band EQ"},
    {FxFourCC("ex1 "), "CFx011Dsp", "EXH1", "Exciter/Enhancer", "Exciter/Enhancer", "Exciter/Enhancer"},
    {FxFourCC("tm1 "), "CFx013Dsp", "TM 1", "Talking Modulator", "TalkingModulator", "Talking Modulator"},
    {FxFourCC("dm1 "), "CFx014Dsp", "DCM1", "Decimator", "Decimator", "Decimator"},
    {FxFourCC("fl1 "), "CFx020Dsp", "FL 1", "Flanger", "Flanger", "Flanger"},
    {FxFourCC("ps1 "), "CFx023Dsp", "PS 1", "Phaser", "Phaser", "Phaser"},
    {FxFourCC("dvke"), "CFx999Dsp", "DKE1", "Dravik Ensemble", "Dravik Ensemble", "Dravik Ensemble"},
    {FxFourCC("mtd1"), "CFx018Dsp", "DLM1", "MultiTap Chs/Dly", "MultiTap Cho/Dly", "Multitap Chorus/Delay"},
    {FxFourCC("cd1 "), "CFx044Dsp", "DLC1", "Stereo/Cross Delay", "St./Cross. Delay", "Stereo/Cross Delay"},
    {FxFourCC("bd1 "), "CFx049Dsp", "DLB1", "LCR BPM Delay", "LCR BPM Delay", "LCR BPM Delay"},
    {FxFourCC("rvh1"), "CFx052Dsp", "RVH1", "Reverb-Hall", "Reverb Hall", "Reverb-Hall"},
    {FxFourCC("rvh2"), "CFx053Dsp", "RVH2", "Reverb-Smooth Hall", "Reverb Smooth H.", "Reverb-Smooth Hall"},
    {FxFourCC("rvp1"), "CFx054Dsp", "RVP1", "Reverb-Wet Plate", "Reverb Wet Plate", "Reverb-Wet Plate"},
    {FxFourCC("rvp2"), "CFx055Dsp", "RVP2", "Reverb-Dry Plate", "Reverb Dry Plate", "Reverb-Dry Plate"},
    {FxFourCC("odds"), "CFx998Dsp", "DST ", "Distortion", "Distortion", "Distortion"},
    {FxFourCC("nfrv"), "CFx997Dsp", "FRV ", "Feedback Reverb", "Feedback Reverb", "Feedback Reverb"},
};

uint32_t EffectIdFromIndex(int32_t n) {
    return n >= 0 && n < kEffectTypeCount ? EffectTypeTable[n].id : kInvalidEffectId;
}

int32_t EffectIndexFromId(uint32_t id) {
    for (int32_t n = 0; n < kEffectTypeCount; ++n) {
        if (EffectTypeTable[n].id == id) return n;
    }
    return -1;
}

}  // namespace pelm::z4410
