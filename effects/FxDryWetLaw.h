#pragma once
// Dry/wet laws and the dynamic-modulation target helper. Each effect's
// UpdateDryWetDMod picks one law and queues its gains through the smoothers.

#include "effects/FxSmoothing.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth {

// Base unipolar law: the effective dry/wet share w in [0, 1] (wet gain w, dry gain 1 - w).
inline float EffectiveDryWet(float dryWetRaw, float dmodAmount, float dmodBipolar) {
    return Clamp((2.0f * dmodAmount - 1.0f) * dmodBipolar + dryWetRaw, 0.0f, 1.0f);
}

// Signed (bipolar) effective dry/wet e in [-1, 1], from a dry/wet parameter stored as (e + 1) / 2.
inline float EffectiveSignedDryWet(float dryWetRaw, float dmodAmount, float dmodBipolar) {
    return Clamp((2.0f * dryWetRaw - 1.0f) + (2.0f * dmodAmount - 1.0f) * dmodBipolar, -1.0f, 1.0f);
}

struct FxDryWetGains {
    float wet;
    float dry;
};

// Split law: both gains 0.75 at the middle, so the centre is not 6 dB down.
inline FxDryWetGains SplitDryWetLaw(float e) {
    if (e < 0.5f) return {1.5f * e, 1.0f - 0.5f * e};
    return {0.5f * e + 0.5f, 1.5f - 1.5f * e};
}

// Signed split law: the split law at |e|, with the wet gain negated for e < 0.
inline FxDryWetGains SignedSplitDryWetLaw(float e) {
    const float h = std::fabs(std::fabs(e * 0.5f - 0.25f) - 0.5f) - 0.25f;
    return {e + h, 1.0f - std::fabs(e) + std::fabs(h)};
}

// A DMod-steered target: clamp(base + Lerp(amount, min, max) * scale * bipolar, lo, hi).
inline float DModTarget(float base, float amount, float amountMin, float amountMax, float scale, float bipolar,
                        float lo, float hi) {
    return Clamp(base + Lerp(amount, amountMin, amountMax) * scale * bipolar, lo, hi);
}

}  // namespace pelm::synth
