#pragma once
// The two external-modulation routes. Each route has one of fifteen sources.
// Global sources (controllers, the modulation generator) move the route value,
// which the engine smooths and feeds into the global pitch, pulse-width,
// cutoff and amplifier terms; per-note sources (velocity, key track) and the
// envelope sources write per-lane offsets instead.

#include <cstdint>

#include "engine/LaneVector.h"
#include "engine/VoiceBlock.h"

namespace pelm::synth {

enum class ExtModSource : int32_t {
    None = 0,
    Velocity = 1,
    KbdTrack = 2,
    Pressure = 3,
    PitchBend = 4,
    Modulation = 5,
    Breath = 6,
    Cc16 = 7,
    Cc17 = 8,
    MgTri = 9,
    MgPw = 10,
    Eg1 = 11,
    Eg1Rev = 12,
    Eg2 = 13,
    Eg2Rev = 14,
};

// Depths of the route destinations: each smoothed setting minus its offset, so
// 0 means no effect and the sign gives the direction.
struct ExtModDepths {
    // Route 1.
    float pulseWidth = 0.0f;  // bank 17 - 2
    float vco2Pitch = 0.0f;   // bank 18 - 2
    float hpf1 = 0.0f;        // bank 19 - 256
    float lpf1 = 0.0f;        // bank 20 - 256
    float amp = 0.0f;         // per-sample entry 5 - 2
    // Route 2.
    float fm = 0.0f;          // bank 21 - 414
    float hpf2 = 0.0f;        // bank 22 - 256
    float hpfMg = 0.0f;       // bank 23 - 558.5455
    float lpf2 = 0.0f;        // bank 24 - 256
    float lpfMg = 0.0f;       // bank 25 - 558.5455
};

class ExtMod {
public:
    static constexpr int32_t kSourceCount = 15;
    // Route value without modulation; route values span 1..2.
    static constexpr float kNeutralValue = 1.5f;

    // Stores the source of route `which` (0 or 1). Sources without a value of
    // their own (none, velocity, key track, modulation generator, envelopes)
    // return the route value to neutral. Anything else is ignored.
    void SetSource(uint32_t which, int32_t source);
    ExtModSource Source(uint32_t which) const { return source_[which & 1]; }

    // A controller value (0..1) for route `which`: it drives the route when
    // the route has a controller source (pressure to CC#17).
    void SetValue(uint32_t which, float value);

    // Where route `which` (0 or 1) settles: the engine smooths it into its
    // route value.
    float RouteValue(uint32_t which) const { return value_[which & 1]; }

    // Every fourth sample: the modulation-generator sources follow its jacks.
    void StepModGeneratorSources(float triangleOut, float pulseOut);

    // Note start on one lane: the velocity and key-track offsets; every
    // other source clears the lane's offsets of that route.
    void StartNote(VoiceBlock& block, int32_t lane, int32_t note, int32_t velocity,
                   const ExtModDepths& depths) const;

    // Every fourth sample, one block: the envelope sources. Envelope 1
    // sources update lanes whose envelope 1 is not idle, envelope 2 sources
    // lanes whose active bit is set.
    template <class L = NativeLanes>
    void StepEnvelopeSources(VoiceBlock& block, const ExtModDepths& depths) const;

    bool HasEnvelopeSource() const;

private:
    ExtModSource source_[2] = {ExtModSource::None, ExtModSource::None};
    float value_[2] = {kNeutralValue, kNeutralValue};
};

}  // namespace pelm::synth
