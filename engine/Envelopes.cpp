#include "engine/Envelopes.h"

#include <algorithm>

#include "engine/HalvoDsp.h"

namespace pelm::z4410 {

namespace {

void Eg2KeyDown(VoiceBlock& b, int32_t p) {
    const int32_t state = b.eg2State[p];
    if (state != kEnvPendingRestart) {
        const bool holding = (state == kEnvAttack || state == kEnvDecay) && b.eg2Hold[p] == 0.0f;
        if (!holding) b.eg2State[p] = kEnvAttack;
    }
    b.eg2Hold[p] = 0.0f;
    b.laneMask |= 1u << p;
}

// Key up: the hold integrator runs; the release starts when it reaches 0.6.
void Eg2KeyUpHold(VoiceBlock& b, int32_t p, float hold) {
    const float before = b.eg2Hold[p];
    const float after = before * (1.0f - hold) + hold;
    b.eg2Hold[p] = after;
    // A forced release keeps its fast damp.
    if (before < kEg2HoldRelease && after >= kEg2HoldRelease && b.eg2State[p] != kEnvForcedRelease)
        b.eg2State[p] = kEnvRelease;
}

void Eg1KeyDown(VoiceBlock& b, int32_t p, float delay) {
    if (b.eg1State[p] == kEnvPendingRestart) return;
    b.eg1Delay[p] += (1.0f - b.eg1Delay[p]) * delay;
    b.eg1State[p] = kEnvAttack;
}

void Eg1KeyUp(VoiceBlock& b, int32_t p) {
    b.eg1Delay[p] = 0.0f;
    b.eg1State[p] = kEnvRelease;
}

}  // namespace

float Eg2ReleaseThreshold(float release) {
    const float keep = 1.0f - release;
    if (keep >= 0.9999659f) return 0.01f;
    if (keep >= 0.99981254f) return 0.005f;
    return 0.001f;
}

void Eg2GatePhase(VoiceBlock& b, int32_t lanesInUse, const float* trigger, float hold) {
    for (int32_t p = 0; p < lanesInUse; ++p) {
        if (trigger[p] <= kTriggerThreshold) Eg2KeyDown(b, p);
        else if (b.laneMask & (1u << p)) Eg2KeyUpHold(b, p, hold);
        else b.eg2State[p] = kEnvIdle;
    }
}

void Eg2SwitchGatePhase(VoiceBlock& b, int32_t lanesInUse, bool pressed, float hold) {
    for (int32_t p = 0; p < lanesInUse; ++p) {
        if (pressed) {
            const int32_t state = b.eg2State[p];
            const bool keep = (state == kEnvAttack || state == kEnvDecay || state == kEnvPendingRestart) &&
                              b.eg2Hold[p] == 0.0f;
            if (!keep) b.eg2State[p] = kEnvAttack;
            b.eg2Hold[p] = 0.0f;
            b.laneMask |= 1u << p;
        } else if (b.laneMask & (1u << p)) {
            Eg2KeyUpHold(b, p, hold);
        }
    }
}

void Eg1GatePhase(VoiceBlock& b, const float* trigger, float delay) {
    for (int32_t p = 0; p < kLanesPerBlock; ++p) {
        if (!LaneActive(b, p)) continue;
        if (trigger[p] > kTriggerThreshold) Eg1KeyUp(b, p);
        else Eg1KeyDown(b, p, delay);
    }
}

void Eg1SwitchGatePhase(VoiceBlock& b, bool pressed, float delay) {
    for (int32_t p = 0; p < kLanesPerBlock; ++p) {
        if (!LaneActive(b, p)) continue;
        if (pressed) Eg1KeyDown(b, p, delay);
        else Eg1KeyUp(b, p);
    }
}

void Eg1LevelPhase(VoiceBlock& b, int32_t lanesInUse, const Eg1Coefficients& c) {
    for (int32_t p = 0; p < lanesInUse; ++p) {
        float level = b.eg1Level[p];
        if (b.eg1State[p] != kEnvIdle) {
            if (c.monoSingle) {
                if (b.eg1Delay[p] >= 0.5f) {
                    b.eg1State[p] = kEnvAttack;
                    level = std::min(1.0f, level + (1.0f - level) * c.attack);
                } else if (level > 0.001f) {
                    b.eg1State[p] = kEnvRelease;
                    level *= 1.0f - c.release;
                } else {
                    level = 0.0f;
                    b.eg1State[p] = kEnvIdle;
                }
            } else {
                switch (b.eg1State[p]) {
                    case kEnvAttack:
                        level = b.eg1Delay[p] >= 0.5f ? std::min(1.0f, level + (1.0f - level) * c.attack) : 0.0f;
                        break;
                    case kEnvPendingRestart:
                        if (level > 0.01f) {
                            level *= 1.0f - c.fast;
                        } else {
                            level = 0.0f;
                            b.eg1State[p] = kEnvAttack;
                        }
                        break;
                    case kEnvRelease:
                        if (level > 0.001f) {
                            level *= 1.0f - c.release;
                        } else {
                            level = 0.0f;
                            b.eg1State[p] = kEnvIdle;
                        }
                        break;
                    default:
                        break;
                }
            }
        }
        level = (level + 1.0f) - 1.0f;
        b.eg1Level[p] = level;
        b.eg1Out[p] = kEg1OutputScale * level;
        b.eg1FreqOut[p] = kEg1OutputScale * level - kEg1OutputScale;
        b.eg1RevOut[p] = kEg1OutputScale - kEg1OutputScale * level;
    }
}

namespace halvo {

void CHalvoDsp::StepEnvelope2() {
    Eg2Coefficients c;
    c.hold = eg2Hold_;
    c.attack = eg2Attack_;
    c.decay = eg2Decay_;
    c.release = eg2Release_;
    c.fast = rates_.fastRelease;
    c.sustain = control_.Value(kBankSustain) - 1.0f;
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const int32_t lanes = std::min(kLanesPerBlock, layout_.totalLanes - bi * kLanesPerBlock);
        if (signals_.FromMomentarySwitch(bi, kJackKbdTrigIn)) Eg2SwitchGatePhase(b, lanes, switchPressed_, c.hold);
        else Eg2GatePhase(b, lanes, signals_.Input(bi, kJackKbdTrigIn), c.hold);
        Eg2LevelPhase(b, c, [this, &b](int32_t p) { CompletePendingRestart(b, p); });
    }
}

void CHalvoDsp::StepEnvelope1() {
    Eg1Coefficients c;
    c.delay = eg1Delay_;
    c.attack = eg1Attack_;
    c.release = eg1Release_;
    c.fast = rates_.fastRelease;
    c.monoSingle = !polyMode_ && !multiTrigger_;
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi) {
        VoiceBlock& b = blocks_[bi];
        const int32_t lanes = std::min(kLanesPerBlock, layout_.totalLanes - bi * kLanesPerBlock);
        // "EG1 TRIG IN" when patched, else "KBD TRIG IN"; either may carry the momentary switch.
        const int32_t source = signals_.Input(bi, kJackEg1TrigIn) != nullptr ? kJackEg1TrigIn : kJackKbdTrigIn;
        if (signals_.FromMomentarySwitch(bi, source)) Eg1SwitchGatePhase(b, switchPressed_, c.delay);
        else Eg1GatePhase(b, signals_.Input(bi, source), c.delay);
        Eg1LevelPhase(b, lanes, c);
    }
}

}  // namespace halvo

}  // namespace pelm::z4410
