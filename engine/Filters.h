#pragma once
// High-pass and low-pass filters of each lane, both with a saturating
// resonance loop. Coefficients come from the cutoff tables at control rate;
// the filters run every sample.

#include <cstdint>

#include "engine/CurveTables.h"
#include "engine/ShapeTables.h"
#include "engine/VoiceBlock.h"

namespace pelm::z4410 {

// The low-pass filter's input gain after the high-pass.
inline constexpr float kLowPassInputGain = 1.2848654f;
inline constexpr float kMinPeak = 0.00001f;

struct FilterCoefficientSet {
    float pole = 0.0f;
    float fbPole = 0.0f;
    float peak = 0.0f;
};

// Coefficients at a cutoff index (index 64 = 523.25 Hz): end entries outside
// 0..128, linear interpolation between; the peak is limited by the maximum-peak curve.
FilterCoefficientSet CutoffCoefficients(const Curve& pole, const Curve& fbPole, const Curve& maxPeak, float index,
                                        float peak);

// One sample of one lane; the filters read the coefficients stored in the block.
void HighPassSample(const ShapeTables& t, VoiceBlock& b, int32_t p, float input);
void LowPassSample(const ShapeTables& t, VoiceBlock& b, int32_t p, float input);

}  // namespace pelm::z4410
