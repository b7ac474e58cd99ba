#pragma once
// The editor's six view sizes: a scale of the 2048 x 1400 picture each, kept
// per user as an index, and the one fixed scale of the host that cannot
// resize its editor windows.

#include <cstdint>
#include <string>

namespace pelm::synth {

constexpr int32_t kViewSizeCount = 6;
constexpr int32_t kDefaultViewScalingIndex = 2;  // "Medium": 1024 x 700 at 96 dots per inch
// The host with one fixed editor size: this scale whatever the index.
constexpr float kFixedHostViewScale = 0.32285714f;

// The view scale of index 0..5; any other index gives the default size's.
float GetViewScale(int32_t index);
// "Tiny (80 %)" ... "Extended (130 %)"; "Unknown" outside 0..5.
std::string GetViewSizeLabel(int32_t index);
// A stored index outside 0..5 reads as the default.
int32_t SanitizeViewScalingIndex(int32_t index);

}  // namespace pelm::synth
