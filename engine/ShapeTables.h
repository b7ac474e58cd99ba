#pragma once
// Saturation gain of the filters' resonance loops and the voice amplifier's
// gain curve: smooth monotonic curves through measured points.

#include <array>
#include <cstdint>

namespace pelm::z4410 {

struct ShapeTables {
    static constexpr int32_t kSatSize = 513;  // index 512·|u|
    static constexpr int32_t kVcaSize = 501;  // index 1500·control
    std::array<float, kSatSize> sat{};
    std::array<float, kVcaSize> vca{};

    ShapeTables();
    static const ShapeTables& Instance();
};

// The filters' saturator: u·Sat(512·|u|) below |u| = 1, else the limit ±0.233536.
inline constexpr float kSaturationLimit = 0.233536f;
float Saturate(const ShapeTables& t, float u);

// Voice amplifier for one lane: control ctl = 1500·(initial gain + envelope
// output), m the modulation gain. Fully open at 500 (clamping its input to
// ±0.33333), silent at 0.00001 and below.
inline constexpr float kAmplifierClamp = 0.33333f;
float AmplifierGain(const ShapeTables& t, float input, float ctl, float m);

}  // namespace pelm::z4410
