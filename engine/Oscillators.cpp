#include "engine/Oscillators.h"

#include <algorithm>
#include <cmath>

#include "engine/HalvoDsp.h"
#include "engine/Noise.h"
#include "engine/PitchConverter.h"

namespace pelm::z4410 {

int32_t AdvancePhase(float& phase, float pitch, const OscillatorFrame& f) {
    float p = pitch;
    if (!(p > 0.0f)) p = 0.0f;  // also catches NaN
    p = std::min(p, 127.0f);
    const int32_t i = static_cast<int32_t>(p);
    const int32_t fine = std::min(static_cast<int32_t>(128.0f * (p - static_cast<float>(i))), 127);
    phase += f.noteIncrement[i] * f.tuning[fine];
    if (phase >= 1.0f) phase -= 1.0f;
    return i;
}

float ReadTable(const HalvoWaveTables::Row& row, float phase, float offset) {
    if (offset >= 1.0f) offset -= 1.0f;
    phase += offset;
    if (phase >= 1.0f) phase -= 1.0f;
    const float q = static_cast<float>(HalvoWaveTables::kLength) * phase;
    const int32_t k = std::min(static_cast<int32_t>(q), HalvoWaveTables::kLength - 1);
    return row[k] + (row[k + 1] - row[k]) * (q - static_cast<float>(k));
}

float RingModulate(float s, float a) {
    const float t = 1.0f - s * a;
    return (1.0f - (1.0f - t * s) * (1.0f - t * a)) * kRingModLevel;
}

namespace {

template <int32_t kWave, bool kRingReady>
void Vco1(VoiceBlock& b, const OscillatorFrame& f) {
    constexpr bool kSquare = kWave == kVco1PulseWidth || kRingReady;
    for (int32_t p = 0; p < kLanesPerBlock; ++p) {
        if (!LaneActive(b, p)) continue;
        const float pitch = b.unisonDetune[p] + b.vco1Pitch[p] + b.scaleOffset[p] + b.drift[p] + f.global;
        const int32_t i = AdvancePhase(b.vco1Phase[p], pitch, f);
        const float phase = b.vco1Phase[p];
        const HalvoWaveTables::Row& saw = f.waves->saw[i];
        float sawNow = 0.0f;
        float pw = 0.0f;
        if constexpr (kSquare) {
            sawNow = ReadTable(saw, phase);
            pw = std::clamp(f.pulseWidth + b.pulseWidthOffset[p], -1.0f, 1.0f);
        }
        if constexpr (kWave == kVco1Triangle) b.vco1Out[p] = ReadTable(f.waves->triangle[i], phase);
        else if constexpr (kWave == kVco1Saw) b.vco1Out[p] = kSawLevel * ReadTable(saw, phase);
        else if constexpr (kWave == kVco1PulseWidth)
            b.vco1Out[p] = (sawNow - ReadTable(saw, phase, 0.5f + 0.5f * pw)) * kPulseLevel;
        else b.vco1Out[p] = b.whiteNoise[p];
        if constexpr (kSquare) {
            float a = std::abs(pw);
            if constexpr (kRingReady) a = std::clamp(a, 0.00001f, 1.0f);
            b.vco1Square[p] = sawNow - ReadTable(saw, phase, 0.5f + 0.5f * a) +
                              f.waves->pulseOffset[i][static_cast<int32_t>(1024.0f * a)];
        }
    }
}

template <int32_t kWave>
void Vco2(VoiceBlock& b, const OscillatorFrame& f) {
    for (int32_t p = 0; p < kLanesPerBlock; ++p) {
        if (!LaneActive(b, p)) continue;
        const float pitch =
            b.unisonDetune[p] + b.vco2Pitch[p] + b.scaleOffset[p] + b.drift[p] + b.vco2PitchOffset[p] + f.global;
        const int32_t i = AdvancePhase(b.vco2Phase[p], pitch, f);
        const float phase = b.vco2Phase[p];
        const HalvoWaveTables::Row& saw = f.waves->saw[i];
        if constexpr (kWave == kVco2Saw) {
            b.vco2Out[p] = kSawLevel * ReadTable(saw, phase);
        } else if constexpr (kWave == kVco2Pulse50) {
            b.vco2Out[p] = (ReadTable(saw, phase) - ReadTable(saw, phase, 0.5f)) * kPulseLevel;
        } else if constexpr (kWave == kVco2Pulse10) {
            b.vco2Out[p] = (ReadTable(saw, phase) - ReadTable(saw, phase, 0.95f)) * kPulseLevel;
        } else {
            const float s = std::clamp(
                (ReadTable(saw, phase) - ReadTable(saw, phase, 0.5f) + f.waves->pulseOffset[i][0]) * 0.5f, 0.0f, 1.0f);
            const float a = std::clamp(0.5f * b.vco1Square[p], 0.0f, 1.0f);
            b.vco2Out[p] = RingModulate(s, a);
        }
    }
}

}  // namespace

OscillatorStage Vco1Stage(int32_t waveform, bool ringReady) {
    static constexpr OscillatorStage kPlain[4] = {Vco1<kVco1Triangle, false>, Vco1<kVco1Saw, false>,
                                                  Vco1<kVco1PulseWidth, false>, Vco1<kVco1Noise, false>};
    static constexpr OscillatorStage kRing[4] = {Vco1<kVco1Triangle, true>, Vco1<kVco1Saw, true>,
                                                 Vco1<kVco1PulseWidth, true>, Vco1<kVco1Noise, true>};
    const int32_t w = std::clamp(waveform, 0, 3);
    return ringReady ? kRing[w] : kPlain[w];
}

OscillatorStage Vco2Stage(int32_t waveform) {
    static constexpr OscillatorStage kStages[4] = {Vco2<kVco2Saw>, Vco2<kVco2Pulse50>, Vco2<kVco2Pulse10>,
                                                   Vco2<kVco2RingMod>};
    return kStages[std::clamp(waveform, 0, 3)];
}

namespace halvo {

void CHalvoDsp::SelectOscillatorStages() {
    vco1Stage_ = Vco1Stage(vco1Waveform_, vco2Waveform_ == kVco2RingMod);
    vco2Stage_ = Vco2Stage(vco2Waveform_);
}

void CHalvoDsp::StepNoiseSource() {
    for (int32_t lane = 0; lane < layout_.totalLanes; ++lane)
        blocks_[lane / kLanesPerBlock].noiseRaw[lane % kLanesPerBlock] = NextNoise(noiseRegister_);
}

void CHalvoDsp::StepNoiseFilters() {
    const float white = rates_.whiteNoisePole;
    const float pink = rates_.pinkNoisePole;
    for (int32_t lane = 0; lane < layout_.totalLanes; ++lane) {
        VoiceBlock& b = blocks_[lane / kLanesPerBlock];
        const int32_t p = lane % kLanesPerBlock;
        b.whiteNoise[p] = b.noiseRaw[p] + white * (b.whiteNoise[p] - b.noiseRaw[p]);
        const float x = std::clamp(30.0f * b.whiteNoise[p], -1.0f, 1.0f);
        b.pinkNoise[p] = x + pink * (b.pinkNoise[p] - x);
    }
}

void CHalvoDsp::StepPitch() {
    const PitchConverter& converter = PitchConverter::Instance();
    const float fine = control_.Value(kBankFineTune) - 3.0f;
    const float x2 = control_.Value(kBankExtModValue2) - 1.5f;
    const float mgDepth = (control_.Value(kBankPitchMgDepth) - kMgDepthScale) +
                          2.0f * (control_.Value(kBankExt2Fm) - 2.0f * kMgDepthScale) * x2;
    const float egDepth = control_.Value(kBankPitchEgDepth) - kMgDepthScale;
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const float* total = signals_.Input(bi, kJackTotalIn);
        const float* freq = signals_.Input(bi, kJackVcoFreqIn);
        const float* cv1 = signals_.Input(bi, kJackVcoCvIn);
        const float* cv2 = signals_.Input(bi, kJackVco2CvIn);
        if (cv2 == nullptr) cv2 = cv1;
        for (int32_t p = 0; p < kLanesPerBlock; ++p) {
            if (!LaneActive(b, p)) continue;
            const float mod = std::clamp(mgDepth + b.fmOffset[p], 0.0f, kMgDepthScale) * total[p] + freq[p] * egDepth;
            b.vco1Pitch[p] = converter.Semitones(cv1[p]) + fine + mod;
            b.vco2Pitch[p] = converter.Semitones(cv2[p]) + fine + mod;
        }
    }
}

void CHalvoDsp::StepOscillators() {
    const float bend = bendRange_ * control_.Value(kBankPitchBend);
    const float x1 = control_.Value(kBankExtModValue1) - 1.5f;
    OscillatorFrame vco1{waves_, rates_.noteIncrement.data(), rates_.tuning.data()};
    OscillatorFrame vco2 = vco1;
    vco1.global = bend + vco1Scale_ + static_cast<float>(transpose_);
    vco1.pulseWidth = 2.0f * x1 * (control_.Value(kBankExt1PulseWidth) - 2.0f) + (control_.Value(kBankPulseWidth) - 1.0f);
    vco2.global = 48.0f * x1 * (control_.Value(kBankExt1Vco2Pitch) - 2.0f) + vco2Scale_ +
                  (control_.Value(kBankVco2Tune) - 36.0f) + bend + static_cast<float>(transpose_);
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        vco1Stage_(blocks_[bi], vco1);
        vco2Stage_(blocks_[bi], vco2);
    }
}

void CHalvoDsp::StepMixer() {
    const float level1 = control_.Value(kBankVco1Level) - 1.0f;
    const float level2 = control_.Value(kBankVco2Level) - 1.0f;
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const float* ext = signals_.Input(bi, kJackExtSignalIn);
        for (int32_t p = 0; p < kLanesPerBlock; ++p) {
            if (!LaneActive(b, p)) continue;
            b.mixerSum[p] = level1 * b.vco1Out[p] + level2 * b.vco2Out[p] + 0.0001f * b.whiteNoise[p] + ext[p];
        }
    }
}

}  // namespace halvo

}  // namespace pelm::z4410
