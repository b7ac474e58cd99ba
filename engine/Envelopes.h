#pragma once
// Envelope generators 1 (delay, attack, release) and 2 (hold, attack, decay,
// sustain, release), run per block of four lanes. Each sample has a gate
// phase (the trigger input decides the states) and a level phase.

#include <cstdint>

#include "engine/VoiceBlock.h"

namespace pelm::z4410 {

// Envelope 2 heads for this level during the attack and stops at its peak.
inline constexpr float kEg2AttackTarget = 1.773913f;
inline constexpr float kEg2Peak = 1.08f;
inline constexpr float kEg2HoldRelease = 0.6f;
inline constexpr float kEg2OutputScale = 0.36f;
inline constexpr float kEg1OutputScale = 0.3333f;

struct Eg1Coefficients {
    float delay = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float fast = 0.0f;
    bool monoSingle = false;  // Mono voice mode with single trigger
};

struct Eg2Coefficients {
    float hold = 0.0f;
    float attack = 0.0f;
    float decay = 0.0f;
    float release = 0.0f;
    float fast = 0.0f;
    float sustain = 0.0f;  // level, 0..1
};

// Level below which a release ends: long releases stop a little earlier.
float Eg2ReleaseThreshold(float release);

// Envelope 2 gate phase for lanes [0, lanesInUse) of the block; trigger holds
// the four lanes of "KBD TRIG IN".
void Eg2GatePhase(VoiceBlock& b, int32_t lanesInUse, const float* trigger, float hold);
// The same with "MOMENTARY SW OUT" patched into "KBD TRIG IN".
void Eg2SwitchGatePhase(VoiceBlock& b, int32_t lanesInUse, bool pressed, float hold);

// Envelope 2 level phase for lanes with their mask bit (or kMaskAllLanes).
// restart(pos) completes a pending restart: the lane takes its pending note.
template <class OnRestart>
void Eg2LevelPhase(VoiceBlock& b, const Eg2Coefficients& c, OnRestart&& restart) {
    const float threshold = Eg2ReleaseThreshold(c.release);
    for (int32_t p = 0; p < kLanesPerBlock; ++p) {
        if (!LaneActive(b, p)) continue;
        float level = b.eg2Level[p];
        switch (b.eg2State[p]) {
            case kEnvAttack:
                level = level * (1.0f - c.attack) + c.attack * kEg2AttackTarget;
                if (level >= kEg2Peak) {
                    level = kEg2Peak;
                    b.eg2State[p] = kEnvDecay;
                }
                break;
            case kEnvDecay:
                level = c.sustain * c.decay + (1.0f - c.decay) * level;
                break;
            case kEnvPendingRestart:
                if (level > 0.01f) {
                    level *= 1.0f - c.fast;
                } else {
                    restart(p);
                    b.eg2Hold[p] = 0.0f;
                    level = 0.0f;
                    b.eg2State[p] = kEnvAttack;
                }
                break;
            case kEnvRelease:
            case kEnvForcedRelease: {
                const bool forced = b.eg2State[p] == kEnvForcedRelease;
                if (level > (forced ? 0.001f : threshold)) {
                    level *= 1.0f - (forced ? c.fast : c.release);
                } else {
                    level = 0.0f;
                    b.eg2State[p] = kEnvIdle;
                    b.laneMask &= ~(1u << p);
                }
                break;
            }
            default:
                break;
        }
        level = (level + 1.0f) - 1.0f;
        b.eg2Level[p] = level;
        b.eg2AmpOut[p] = kEg2OutputScale * level;
        b.eg2CutoffOut[p] = kEg2OutputScale * level - kEg2OutputScale * c.sustain;
        b.eg2RevOut[p] = -b.eg2CutoffOut[p];
    }
}

// Envelope 1 gate phase for lanes with their mask bit (or kMaskAllLanes);
// trigger holds the four lanes of "EG1 TRIG IN" or, without a cable there, "KBD TRIG IN".
void Eg1GatePhase(VoiceBlock& b, const float* trigger, float delay);
// The same with "MOMENTARY SW OUT" patched into "EG1 TRIG IN".
void Eg1SwitchGatePhase(VoiceBlock& b, bool pressed, float delay);
// Envelope 1 level phase for lanes [0, lanesInUse) that are not idle; writes the outputs.
void Eg1LevelPhase(VoiceBlock& b, int32_t lanesInUse, const Eg1Coefficients& c);

}  // namespace pelm::z4410
