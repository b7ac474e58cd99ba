/*
 * Keeps the fixed list of effect types, one constant row per type number, and translates between a
 * type's number and its four-character id. EffectIdFromIndex goes from number to id and
 * EffectIndexFromId goes back. Both only read the table, so they need no setup and no order of
 * calls.
 */
#include "effects/EffectTypeTable.h"

#include "effects/FxRecords.h"

namespace pelm::synth {

// A row's position is its type number, so inserting or reordering rows renumbers every later type.
// Row 0's id must equal kNoEffectId, and ids must stay distinct because the lookup returns the
// first match. Three-letter ids carry a trailing blank, as in "cp1 ".
const EffectTypeRow EffectTypeTable[kEffectTypeCount] = {
    {FxFourCC("nofx"), "NoEffectDsp", "----", "No Effect", "No Effect", "No Effect"},
    {FxFourCC("dc1 "), "DynamicCompressorDsp", "DNC1", "Dynamic Compressor", "Dyna Compressor", "Dynamic Compressor"},
    {FxFourCC("cp1 "), "CompressorDsp", "CP 1", "Compressor", "Compressor", "Compressor"},
    {FxFourCC("mlt1"), "MultiBandLimiterDsp", "MBL1", "Multi Band Limiter", "MultiBandLimiter", "Multi Band Limiter"},
    {FxFourCC("ml1 "), "MasteringLimiterDsp", "ML 1", "Mastering Limiter", "MasteringLimiter", "Mastering Limiter"},
    {FxFourCC("odw1"), "OverdriveWahDsp", "ODW1", "Overdrive/Hi.G+Wah", "OD/Hi.Gain + Wah", "Overdrive/High Gain + Wah"},
    {FxFourCC("eq1 "), "FourBandEqDsp", "EQ 4", "4 Band EQ", "4 Band EQ", "4 Band EQ"},
    {FxFourCC("ex1 "), "ExciterDsp", "EXH1", "Exciter/Enhancer", "Exciter/Enhancer", "Exciter/Enhancer"},
    {FxFourCC("tm1 "), "TalkingModulatorDsp", "TM 1", "Talking Modulator", "TalkingModulator", "Talking Modulator"},
    {FxFourCC("dm1 "), "DecimatorDsp", "DCM1", "Decimator", "Decimator", "Decimator"},
    {FxFourCC("fl1 "), "FlangerDsp", "FL 1", "Flanger", "Flanger", "Flanger"},
    {FxFourCC("ps1 "), "PhaserDsp", "PS 1", "Phaser", "Phaser", "Phaser"},
    {FxFourCC("dvke"), "EnsembleDsp", "DKE1", "Dravik Ensemble", "Dravik Ensemble", "Dravik Ensemble"},
    {FxFourCC("mtd1"), "MultitapDelayDsp", "DLM1", "MultiTap Chs/Dly", "MultiTap Cho/Dly", "Multitap Chorus/Delay"},
    {FxFourCC("cd1 "), "StereoCrossDelayDsp", "DLC1", "Stereo/Cross Delay", "St./Cross. Delay", "Stereo/Cross Delay"},
    {FxFourCC("bd1 "), "LcrDelayDsp", "DLB1", "LCR BPM Delay", "LCR BPM Delay", "LCR BPM Delay"},
    {FxFourCC("rvh1"), "HallReverbDsp", "RVH1", "Reverb-Hall", "Reverb Hall", "Reverb-Hall"},
    {FxFourCC("rvh2"), "SmoothHallReverbDsp", "RVH2", "Reverb-Smooth Hall", "Reverb Smooth H.", "Reverb-Smooth Hall"},
    {FxFourCC("rvp1"), "WetPlateReverbDsp", "RVP1", "Reverb-Wet Plate", "Reverb Wet Plate", "Reverb-Wet Plate"},
    {FxFourCC("rvp2"), "DryPlateReverbDsp", "RVP2", "Reverb-Dry Plate", "Reverb Dry Plate", "Reverb-Dry Plate"},
    {FxFourCC("odds"), "DistortionDsp", "DST ", "Distortion", "Distortion", "Distortion"},
    {FxFourCC("nfrv"), "FeedbackReverbDsp", "FRV ", "Feedback Reverb", "Feedback Reverb", "Feedback Reverb"},
};

uint32_t EffectIdFromIndex(int32_t n) {
    // Negative numbers and numbers past the end, such as 22, give kInvalidEffectId instead of
    // reading outside the table.
    return n >= 0 && n < kEffectTypeCount ? EffectTypeTable[n].id : kInvalidEffectId;
}

int32_t EffectIndexFromId(uint32_t id) {
    for (int32_t n = 0; n < kEffectTypeCount; ++n) {
        // Scans the 22 rows in order. An id that is in no row, kInvalidEffectId included, falls
        // through to -1.
        if (EffectTypeTable[n].id == id) return n;
    }
    return -1;
}

}  // namespace pelm::synth
