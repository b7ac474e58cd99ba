#pragma once
// The modulation layer's geometry as plain constants: the layer code places
// its controls by them and the skin generator draws the layer's windows
// around the same places.

#include <cstdint>

namespace pelm::synth::fx::dmod_layer {

inline constexpr int32_t kWidth = 200;
inline constexpr int32_t kHeight = 182;

struct Place {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The source display and the amount field take their backgrounds at their own places.
inline constexpr Place kSource{16, 84, 150, 20};
inline constexpr Place kAmount{14, 148, 170, 24};
// The close box sits at (4, 4) with its image's size and takes its background from (82, 3).
inline constexpr int32_t kCloseX = 4, kCloseY = 4;
inline constexpr int32_t kClosePatchX = 82, kClosePatchY = 3;

}  // namespace pelm::synth::fx::dmod_layer
