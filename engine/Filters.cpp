#include "engine/Filters.h"

#include <algorithm>

#include "engine/HalvoDsp.h"

namespace pelm::z4410 {

FilterCoefficientSet CutoffCoefficients(const Curve& pole, const Curve& fbPole, const Curve& maxPeak, float index,
                                        float peak) {
    FilterCoefficientSet c;
    float limit = 0.0f;
    if (!(index > 0.00001f)) {  // also catches NaN
        c.pole = pole[0];
        c.fbPole = fbPole[0];
        limit = maxPeak[0];
    } else if (index >= 128.0f) {
        c.pole = pole[128];
        c.fbPole = fbPole[128];
        limit = maxPeak[128];
    } else {
        const int32_t i = static_cast<int32_t>(index);
        const float f = index - static_cast<float>(i);
        c.pole = pole[i] + (pole[i + 1] - pole[i]) * f;
        c.fbPole = fbPole[i] + (fbPole[i + 1] - fbPole[i]) * f;
        limit = maxPeak[i] + (maxPeak[i + 1] - maxPeak[i]) * f;
    }
    c.peak = peak <= kMinPeak ? kMinPeak : std::min(peak, limit);
    return c;
}

namespace {

// Band-pass feedback: a differentiator, a one-pole high-pass and a one-pole low-pass.
inline void ResonanceLoop(float y, float r, float b, float& in1, float& hp, float& fb) {
    const float x = y * r;
    const float e = x - in1;
    in1 = x;
    const float g = (e + hp) * b + e;
    hp = g;
    fb = (fb - g) * b + g;
}

}  // namespace

void HighPassSample(const ShapeTables& t, VoiceBlock& b, int32_t p, float input) {
    const float d = (input - b.hpfPrevIn[p]) * 0.5f;
    b.hpfPrevIn[p] = input;
    const float h = (d + b.hpfH1[p]) * b.hpfPole[p] + d;
    b.hpfH1[p] = h;
    const float u = ((h + b.hpfFb[p]) + 1.0f) - 1.0f;
    const float y = Saturate(t, u);
    b.hpfOut[p] = y;
    ResonanceLoop(y, b.hpfPeak[p], b.hpfFbPole[p], b.hpfFbIn[p], b.hpfFbHp[p], b.hpfFb[p]);
}

void LowPassSample(const ShapeTables& t, VoiceBlock& b, int32_t p, float input) {
    const float a = b.lpfPole[p];
    b.lpfS1[p] = (b.lpfS1[p] - input) * a + input;
    b.lpfS2[p] = (b.lpfS2[p] - b.lpfS1[p]) * a + b.lpfS1[p];
    const float u = ((b.lpfS2[p] + b.lpfFb[p]) + 1.0f) - 1.0f;
    const float y = Saturate(t, u);
    b.lpfOut[p] = y;
    ResonanceLoop(y, b.lpfPeak[p], b.lpfFbPole[p], b.lpfFbIn[p], b.lpfFbHp[p], b.lpfFb[p]);
}

namespace halvo {

void CHalvoDsp::StepCutoff() {
    const float x1 = control_.Value(kBankExtModValue1) - 1.5f;
    const float x2 = control_.Value(kBankExtModValue2) - 1.5f;
    auto bank = [this](int32_t e) { return control_.Value(e); };
    const float mgH = (bank(kBankHpfMgDepth) - kFilterModScale) + 2.0f * (bank(kBankExt2HpfMgDepth) - kExtFilterModOffset) * x2;
    const float baseH = (bank(kBankHpfCutoff) - 128.0f) + 2.0f * (bank(kBankExt1HpfCutoff) - 256.0f) * x1 +
                        2.0f * (bank(kBankExt2HpfCutoff) - 256.0f) * x2;
    const float egH = bank(kBankHpfEgDepth) - kFilterModScale;
    const float mgL = (bank(kBankLpfMgDepth) - kFilterModScale) + 2.0f * (bank(kBankExt2LpfMgDepth) - kExtFilterModOffset) * x2;
    const float baseL = (bank(kBankLpfCutoff) - 128.0f) + 2.0f * (bank(kBankExt1LpfCutoff) - 256.0f) * x1 +
                        2.0f * (bank(kBankExt2LpfCutoff) - 256.0f) * x2;
    const float egL = bank(kBankLpfEgDepth) - kFilterModScale;
    const float peakH = bank(kBankHpfPeak);
    const float peakL = bank(kBankLpfPeak);

    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const float* total = signals_.Input(bi, kJackTotalIn);
        const float* hpfIn = signals_.Input(bi, kJackHpfCutoffIn);
        const float* lpfIn = signals_.Input(bi, kJackLpfCutoffIn);
        for (int32_t p = 0; p < kLanesPerBlock; ++p) {
            if (!LaneActive(b, p)) continue;
            const float t = std::clamp(total[p], -1.0f, 1.0f);
            const float high = std::clamp(mgH + b.hpfMgOffset2[p], 0.0f, kFilterModScale) * t + baseH + b.hpfOffset1[p] +
                               b.hpfOffset2[p] + std::clamp(hpfIn[p], -1.0f, 1.0f) * egH + b.drift[p];
            const float low = std::clamp(mgL + b.lpfMgOffset2[p], 0.0f, kFilterModScale) * t + baseL + b.lpfOffset1[p] +
                              b.lpfOffset2[p] + std::clamp(lpfIn[p], -1.0f, 1.0f) * egL + b.drift[p];
            const FilterCoefficientSet h = CutoffCoefficients(rates_.hpfPole, rates_.fbPole, curves_.maxPeak, high, peakH);
            const FilterCoefficientSet l = CutoffCoefficients(rates_.lpfPole, rates_.fbPole, curves_.maxPeak, low, peakL);
            b.hpfPole[p] = h.pole;
            b.hpfFbPole[p] = h.fbPole;
            b.hpfPeak[p] = h.peak;
            b.lpfPole[p] = l.pole;
            b.lpfFbPole[p] = l.fbPole;
            b.lpfPeak[p] = l.peak;
        }
    }
}

void CHalvoDsp::StepHighPass() {
    const ShapeTables& t = ShapeTables::Instance();
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        for (int32_t p = 0; p < kLanesPerBlock; ++p)
            if (LaneActive(b, p)) HighPassSample(t, b, p, b.mixerSum[p]);
    }
}

void CHalvoDsp::StepLowPass() {
    const ShapeTables& t = ShapeTables::Instance();
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        for (int32_t p = 0; p < kLanesPerBlock; ++p)
            if (LaneActive(b, p)) LowPassSample(t, b, p, b.hpfOut[p] * kLowPassInputGain);
    }
}

}  // namespace halvo

}  // namespace pelm::z4410
