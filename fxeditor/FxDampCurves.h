#pragma once
// The damping knobs' travel. High Damp is logarithmic in frequency from
// 20 Hz at the knob's left end to 20001 Hz at its right end (632 Hz, the
// geometric mean, at mid-travel), while its parameter stays linear in hertz
// over 20 .. 20001. Every panel with a High Damp knob uses this one range.

#include "fxeditor/FxPanelRow.h"

namespace pelm::synth::fx {

inline constexpr LogKnobRange kHighDampRange = MakeLogKnobRange(20.0f, 20001.0f);
// Low Damp: logarithmic from 1 Hz to 5300 Hz (73 Hz at mid-travel), its
// parameter linear in hertz over 1 .. 5300.
inline constexpr LogKnobRange kLowDampRange = MakeLogKnobRange(1.0f, 5300.0f);

}  // namespace pelm::synth::fx
