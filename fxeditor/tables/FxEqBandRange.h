#pragma once
// The equalisers' band frequency: linear in 20..20000 Hz for the parameter,
// the 4 Band EQ's frequency knob travelling logarithmically over it.

namespace pelm::synth::fx {

constexpr float kEqBandHzMin = 20.0f, kEqBandHzMax = 20000.0f;

}  // namespace pelm::synth::fx
