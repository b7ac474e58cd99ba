// The envelope generators of a block against a plain one-lane model written
// straight from their rules, sample by sample and bit for bit: the reference
// phases (four scalar lanes), the same phases on the vector lanes, and the
// vector path's step of both generators at once. The stress comparisons only
// check the vector path against the reference, so a fault shared by both
// shows up here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EnvelopePair.h"
#include "engine/Envelopes.h"

namespace {

namespace z = pelm::synth;
using z::VoiceBlock;

constexpr float kUp = z::kKbdTriggerReleased;

// One lane of both generators, as the rules state them.
struct PlainLane {
    int32_t state1 = z::kEnvIdle, state2 = z::kEnvIdle;
    float level1 = 0.0f, delay1 = 0.0f, level2 = 0.0f, hold2 = 0.0f;
    float out1 = 0.0f, freq1 = 0.0f, rev1 = 0.0f, amp2 = 0.0f, cutoff2 = 0.0f, rev2 = 0.0f;
    bool gated = false;
};

struct Settings {
    z::Eg2Coefficients eg2;
    z::Eg1Coefficients eg1;
};

// What reaches the generators in one sample.
struct Inputs {
    std::array<float, 4> kbd{};  // "KBD TRIG IN"
    std::array<float, 4> eg1{};  // "EG1 TRIG IN" when patched
    bool eg1Patched = false;
    bool kbdFromSwitch = false;  // the momentary switch in "KBD TRIG IN" (and so in envelope 1's trigger)
    bool pressed = false;
};

float Flush(float x) { return (x + 1.0f) - 1.0f; }

struct PlainBlock {
    std::array<PlainLane, 4> lane;
    bool drone = false;  // every lane open, as a drone opens them
    int32_t lanes = 4;

    bool Active(int32_t p) const { return drone || lane[p].gated; }

    // Returns the lanes whose pending restart completed (bit per lane).
    uint32_t Step(const Inputs& in, const Settings& s, float sustain) {
        uint32_t restarts = 0;
        const float h = s.eg2.hold;
        // Envelope 2, gate phase.
        for (int32_t p = 0; p < lanes; ++p) {
            PlainLane& l = lane[p];
            const bool down = in.kbdFromSwitch ? in.pressed : in.kbd[p] <= z::kTriggerThreshold;
            if (in.kbdFromSwitch && !in.pressed && !l.gated) continue;
            if (down) {
                const bool keeps = (l.state2 == z::kEnvAttack || l.state2 == z::kEnvDecay ||
                                    (in.kbdFromSwitch && l.state2 == z::kEnvPendingRestart)) &&
                                   l.hold2 == 0.0f;
                if (!keeps && (in.kbdFromSwitch || l.state2 != z::kEnvPendingRestart)) l.state2 = z::kEnvAttack;
                l.hold2 = 0.0f;
                l.gated = true;
            } else if (l.gated) {
                const float after = l.hold2 * (1.0f - h) + h;
                if (l.hold2 < 0.6f && after >= 0.6f && l.state2 != z::kEnvForcedRelease) l.state2 = z::kEnvRelease;
                l.hold2 = after;
            } else {
                l.state2 = z::kEnvIdle;
            }
        }
        // Envelope 2, level phase.
        const float a = s.eg2.attack, d = s.eg2.decay, r = s.eg2.release, fast = s.eg2.fast;
        const float threshold = (1.0f - r) >= 0.9999659f ? 0.01f : (1.0f - r) >= 0.99981254f ? 0.005f : 0.001f;
        for (int32_t p = 0; p < 4; ++p) {
            PlainLane& l = lane[p];
            if (!Active(p)) continue;
            float x = l.level2;
            switch (l.state2) {
                case z::kEnvAttack:
                    x = x * (1.0f - a) + a * 1.773913f;
                    if (x >= 1.08f) {
                        x = 1.08f;
                        l.state2 = z::kEnvDecay;
                    }
                    break;
                case z::kEnvDecay: x = sustain * d + (1.0f - d) * x; break;
                case z::kEnvPendingRestart:
                    if (x > 0.01f) {
                        x *= 1.0f - fast;
                    } else {
                        restarts |= 1u << p;
                        l.hold2 = 0.0f;
                        x = 0.0f;
                        l.state2 = z::kEnvAttack;
                    }
                    break;
                case z::kEnvRelease:
                case z::kEnvForcedRelease:
                    if (x > (l.state2 == z::kEnvRelease ? threshold : 0.001f)) {
                        x *= 1.0f - (l.state2 == z::kEnvRelease ? r : fast);
                    } else {
                        x = 0.0f;
                        l.state2 = z::kEnvIdle;
                        l.gated = false;
                    }
                    break;
                default: break;
            }
            l.level2 = Flush(x);
            l.amp2 = 0.36f * l.level2;
            l.cutoff2 = l.amp2 - 0.36f * sustain;
            l.rev2 = -l.cutoff2;
        }
        // Envelope 1, gate phase: only the lanes still open after envelope 2.
        for (int32_t p = 0; p < 4; ++p) {
            PlainLane& l = lane[p];
            if (!Active(p)) continue;
            const float t = in.kbdFromSwitch && !in.eg1Patched ? (in.pressed ? 0.0f : 1.0f)
                            : in.eg1Patched                    ? in.eg1[p]
                                                               : in.kbd[p];
            if (t > z::kTriggerThreshold) {
                l.delay1 = 0.0f;
                l.state1 = z::kEnvRelease;
            } else if (l.state1 != z::kEnvPendingRestart) {
                l.delay1 += (1.0f - l.delay1) * s.eg1.delay;
                l.state1 = z::kEnvAttack;
            }
        }
        // Envelope 1, level phase.
        for (int32_t p = 0; p < lanes; ++p) {
            PlainLane& l = lane[p];
            float x = l.level1;
            const float rising = std::min(1.0f, x + (1.0f - x) * s.eg1.attack);
            if (l.state1 == z::kEnvIdle) {
            } else if (s.eg1.monoSingle) {
                if (l.delay1 >= 0.5f) {
                    l.state1 = z::kEnvAttack;
                    x = rising;
                } else if (x > 0.001f) {
                    l.state1 = z::kEnvRelease;
                    x *= 1.0f - s.eg1.release;
                } else {
                    x = 0.0f;
                    l.state1 = z::kEnvIdle;
                }
            } else if (l.state1 == z::kEnvAttack) {
                x = l.delay1 >= 0.5f ? rising : 0.0f;
            } else if (l.state1 == z::kEnvPendingRestart) {
                if (x > 0.01f) {
                    x *= 1.0f - s.eg1.fast;
                } else {
                    x = 0.0f;
                    l.state1 = z::kEnvAttack;
                }
            } else if (l.state1 == z::kEnvRelease) {
                if (x > 0.001f) {
                    x *= 1.0f - s.eg1.release;
                } else {
                    x = 0.0f;
                    l.state1 = z::kEnvIdle;
                }
            }
            l.level1 = Flush(x);
            l.out1 = 0.3333f * l.level1;
            l.freq1 = l.out1 - 0.3333f;
            l.rev1 = 0.3333f - l.out1;
        }
        return restarts;
    }
};

// A way of running one sample of both generators on a block.
using BlockStep = std::function<uint32_t(VoiceBlock&, const Inputs&, const Settings&, float sustain, int32_t lanes)>;

alignas(16) constexpr float kPressedLanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
alignas(16) constexpr float kReleasedLanes[4] = {1.0f, 1.0f, 1.0f, 1.0f};

const float* Eg1Trigger(const Inputs& in, const float* kbd, const float* eg1) {
    if (in.eg1Patched) return eg1;
    if (in.kbdFromSwitch) return in.pressed ? kPressedLanes : kReleasedLanes;
    return kbd;
}

// The phases one after another, as the reference runs them.
template <class L>
uint32_t StepPhases(VoiceBlock& b, const Inputs& in, const Settings& s, float sustain, int32_t lanes) {
    alignas(16) std::array<float, 4> kbd = in.kbd, eg1 = in.eg1;
    uint32_t restarts = 0;
    z::Eg2Coefficients c2 = s.eg2;
    c2.sustain = sustain;
    if (in.kbdFromSwitch) z::Eg2SwitchGatePhase<L>(b, lanes, in.pressed, c2.hold);
    else z::Eg2GatePhase<L>(b, lanes, kbd.data(), c2.hold);
    z::Eg2LevelPhase<L>(b, c2, [&](int32_t p) { restarts |= 1u << p; });
    z::Eg1GatePhase<L>(b, Eg1Trigger(in, kbd.data(), eg1.data()), s.eg1.delay);
    z::Eg1LevelPhase<L>(b, lanes, s.eg1);
    return restarts;
}

// The vector path's step of both generators.
uint32_t StepPair(VoiceBlock& b, const Inputs& in, const Settings& s, float sustain, int32_t lanes) {
    alignas(16) std::array<float, 4> kbd = in.kbd, eg1 = in.eg1;
    z::EnvelopeSources src;
    src.kbdTrigger = kbd.data();
    src.kbdFromSwitch = in.kbdFromSwitch;
    src.eg1Trigger = Eg1Trigger(in, kbd.data(), eg1.data());
    src.lanes = lanes;
    src.inUse = z::FirstLaneBits(lanes);
    z::EnvelopePairLanes<z::NativeLanes> c(s.eg2, s.eg1, in.pressed);
    c.SetSustain(sustain);
    uint32_t restarts = 0;
    z::StepEnvelopePair<z::NativeLanes>(b, src, c, [&](int32_t p) { restarts |= 1u << p; });
    return restarts;
}

// The same with what the engine keeps from sample to sample: the keyboard's
// trigger is the block's own, and what an event, a parameter or the patch
// would change (a key, the switch, a cable, a state the keyboard sets) makes
// the constants again and forgets the shortcuts, as the engine does.
struct ShortcutPair {
    struct Kept {
        z::EnvelopePairState<z::NativeLanes> state;
        Inputs last;
        std::array<float, 4> eg1{};  // "EG1 TRIG IN": a cable, read every sample
        bool started = false;
        int32_t skipped = 0, heldLane = 0;  // samples that took either shortcut
    };
    std::shared_ptr<Kept> kept = std::make_shared<Kept>();

    void Forget() const { kept->state.shortcuts.Forget(); }

    uint32_t operator()(VoiceBlock& b, const Inputs& in, const Settings& s, float sustain, int32_t lanes) const {
        Kept& k = *kept;
        if (!k.started || in.kbd != k.last.kbd || in.eg1Patched != k.last.eg1Patched ||
            in.kbdFromSwitch != k.last.kbdFromSwitch || in.pressed != k.last.pressed)
            k.state.Prepare(s.eg2, s.eg1, in.pressed);
        k.started = true;
        k.last = in;
        std::copy(in.kbd.begin(), in.kbd.end(), b.kbdTrig);
        k.eg1 = in.eg1;
        z::EnvelopeSources src;
        src.kbdTrigger = b.kbdTrig;
        src.kbdFromSwitch = in.kbdFromSwitch;
        src.eg1Trigger = Eg1Trigger(in, b.kbdTrig, k.eg1.data());
        src.lanes = lanes;
        src.inUse = z::FirstLaneBits(lanes);
        if (k.state.SetSustain(sustain) & 1u) {
            ++k.skipped;
            return 0;
        }
        if (k.state.shortcuts.heldLane & 1u) ++k.heldLane;
        uint32_t restarts = 0;
        z::StepEnvelopeBlock<z::NativeLanes>(b, 1u, src, k.state, [&](int32_t p) { restarts |= 1u << p; });
        return restarts;
    }
};

// A scripted case: settings, sustain level, lanes in use, and per sample the
// inputs plus what the keyboard or the allocator does to the lanes before it.
struct Case {
    std::string name;
    Settings settings;
    float sustain = 0.5f;
    std::function<float(int32_t)> sustainAt;  // when it moves
    int32_t lanes = 4;
    bool drone = false;
    int32_t samples = 3000;
    std::function<Inputs(int32_t)> inputs;
    // Keyboard and allocator actions at the start of a sample: set a lane's
    // states as they do (pending restart, forced release).
    std::function<void(int32_t, std::array<PlainLane, 4>&)> actions;
    // Stretches where the keys stay and every level reaches its last value:
    // the shortcuts skip steps (and, with one lane held, step it alone).
    bool settles = false;
    bool oneLaneSettles = false;
};

Settings Typical();

Case Named(const std::string& name) {
    Case c;
    c.name = name;
    c.settings = Typical();
    return c;
}

Settings Typical() {
    Settings s;
    s.eg2.hold = 0.05f;
    s.eg2.attack = 0.01f;
    s.eg2.decay = 0.005f;
    s.eg2.release = 0.003f;
    s.eg2.fast = 0.02f;
    s.eg1.delay = 0.01f;
    s.eg1.attack = 0.02f;
    s.eg1.release = 0.004f;
    s.eg1.fast = 0.02f;
    return s;
}

// Keys of lane p down during [on, off).
Inputs Keys(int32_t t, const std::array<std::pair<int32_t, int32_t>, 4>& spans) {
    Inputs in;
    for (int32_t p = 0; p < 4; ++p) in.kbd[p] = (t >= spans[p].first && t < spans[p].second) ? 0.0f : kUp;
    return in;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto staggered = [](int32_t t) { return Keys(t, {{{0, 1500}, {40, 900}, {900, 920}, {5000, 5000}}}); };
    {
        Case c = Named("StaggeredKeysTypical");
        c.inputs = staggered;
        cases.push_back(c);
    }
    {
        Case c = Named("FastestAttackSustainZero");
        c.settings.eg2.attack = 1.0f;
        c.settings.eg1.attack = 1.0f;
        c.settings.eg1.delay = 1.0f;
        c.sustain = 0.0f;
        c.inputs = staggered;
        cases.push_back(c);
    }
    {
        Case c = Named("SustainFullInstantDecayAndRelease");
        c.settings.eg2.decay = 1.0f;
        c.settings.eg2.release = 1.0f;
        c.settings.eg1.release = 1.0f;
        c.sustain = 1.0f;
        c.inputs = staggered;
        cases.push_back(c);
    }
    {
        // Long releases end at the higher thresholds; no delay never opens envelope 1.
        Case c = Named("LongReleasesNoDelay");
        c.settings.eg2.release = 0.00001f;
        c.settings.eg2.attack = 0.2f;
        c.settings.eg1.delay = 0.0f;
        c.samples = 12000;
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 300}, {0, 300}, {5, 6}, {20000, 20000}}}); };
        cases.push_back(c);
    }
    {
        Case c = Named("MediumReleaseThreshold");
        c.settings.eg2.release = 0.0001f;
        c.settings.eg2.attack = 0.3f;
        c.samples = 6000;
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 200}, {50, 100}, {50, 51}, {0, 2}}}); };
        cases.push_back(c);
    }
    {
        // Pressed again within the hold (restart without release), after it
        // (from the release), and a hold that ends at once or never.
        Case c = Named("RetriggerAroundTheHold");
        c.inputs = [](int32_t t) {
            Inputs in = Keys(t, {{{0, 400}, {0, 400}, {0, 400}, {0, 400}}});
            if ((t >= 410 && t < 800) || t >= 1500) in.kbd[0] = 0.0f;  // 10 samples up
            if ((t >= 500 && t < 800) || t >= 1800) in.kbd[1] = 0.0f;
            return in;
        };
        cases.push_back(c);
        c.name = "HoldEndsAtOnce";
        c.settings.eg2.hold = 1.0f;
        cases.push_back(c);
        c.name = "HoldNeverEnds";
        c.settings.eg2.hold = 0.0f;
        cases.push_back(c);
        // Envelope 1 held open by its own cable while a key comes and goes.
        c.name = "RetriggerWithEnvelope1Held";
        c.settings.eg2.hold = 0.05f;
        c.lanes = 1;
        const auto keys = c.inputs;
        c.inputs = [keys](int32_t t) {
            Inputs in = keys(t);
            in.eg1Patched = true;
            return in;
        };
        cases.push_back(c);
    }
    {
        // A key pressed again while its lane sounds: both generators damp,
        // then envelope 2's lane takes the pending note and both restart.
        Case c = Named("PendingRestart");
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 600}, {0, 2000}, {700, 3000}, {0, 0}}}); };
        c.actions = [](int32_t t, std::array<PlainLane, 4>& lanes) {
            if (t == 300 || t == 900) lanes[1].state2 = z::kEnvPendingRestart;
            if (t == 300) lanes[1].state1 = z::kEnvPendingRestart;
            if (t == 1000) {  // while releasing
                lanes[0].state2 = z::kEnvPendingRestart;
                if (lanes[0].state1 != z::kEnvIdle) lanes[0].state1 = z::kEnvPendingRestart;
            }
        };
        cases.push_back(c);
    }
    {
        // A stolen voice: fast damp whatever the release, the key let go.
        Case c = Named("ForcedRelease");
        c.settings.eg2.release = 0.00002f;
        c.actions = [](int32_t t, std::array<PlainLane, 4>& lanes) {
            if (t == 500) lanes[0].state2 = z::kEnvForcedRelease;  // key let go with it
            if (t == 400) lanes[1].state2 = z::kEnvForcedRelease;  // key still down for a while
            if (t == 1200) lanes[2].state2 = z::kEnvForcedRelease;
        };
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 500}, {0, 800}, {0, 1200}, {0, 3000}}}); };
        cases.push_back(c);
    }
    {
        Case c = Named("MonoSingleTrigger");
        c.settings.eg1.monoSingle = true;
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 700}, {0, 700}, {20, 2000}, {900, 1000}}}); };
        c.actions = [](int32_t t, std::array<PlainLane, 4>& lanes) {
            if (t == 300) lanes[2].state1 = z::kEnvPendingRestart;
        };
        cases.push_back(c);
    }
    {
        Case c = Named("MomentarySwitch");
        c.lanes = 3;
        c.inputs = [](int32_t t) {
            Inputs in;
            in.kbd.fill(kUp);
            in.kbdFromSwitch = true;
            in.pressed = (t >= 10 && t < 900) || (t >= 1000 && t < 1010) || t >= 2500;
            return in;
        };
        c.actions = [](int32_t t, std::array<PlainLane, 4>& lanes) {
            if (t == 2600) lanes[0].state2 = z::kEnvPendingRestart;
        };
        cases.push_back(c);
    }
    {
        // Cables into both triggers: levels around the threshold, each lane
        // on its own beat; envelope 1 follows its own cable.
        Case c = Named("CablesIntoTheTriggers");
        c.inputs = [](int32_t t) {
            Inputs in;
            const float levels[4] = {z::kTriggerThreshold, std::nextafter(z::kTriggerThreshold, 1.0f), -0.5f, 0.33333f};
            for (int32_t p = 0; p < 4; ++p) {
                in.kbd[p] = ((t / (97 + 31 * p)) % 3 == 0) ? levels[(t / 53 + p) % 4] : levels[p % 2];
                in.eg1[p] = ((t / (61 + 17 * p)) % 2 == 0) ? 0.0f : levels[(t / 29 + p) % 4];
            }
            in.eg1Patched = true;
            return in;
        };
        cases.push_back(c);
    }
    {
        // One key at a time beside resting lanes, held until both generators
        // stop moving, on four, three and one lanes in use.
        Case c = Named("OneLaneHeldUntilItSettles");
        c.settings.eg2.attack = 0.05f;
        c.settings.eg2.decay = 0.02f;
        c.settings.eg2.release = 0.02f;
        c.settings.eg1.delay = 0.05f;
        c.settings.eg1.attack = 0.05f;
        c.settings.eg1.release = 0.02f;
        c.samples = 7500;
        c.settles = c.oneLaneSettles = true;
        c.inputs = [](int32_t t) { return Keys(t, {{{3500, 7000}, {0, 0}, {10, 3000}, {0, 0}}}); };
        cases.push_back(c);
        c.name = "OneLaneOfThreeHeldUntilItSettles";
        c.lanes = 3;
        cases.push_back(c);
        c.name = "OneLaneInUseHeldUntilItSettles";
        c.lanes = 1;
        cases.push_back(c);
        // Two held beside two resting, then all four.
        c.name = "LanesHeldUntilTheySettle";
        c.lanes = 4;
        c.samples = 10000;
        c.oneLaneSettles = false;
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 9000}, {50, 9000}, {0, 600}, {6000, 9000}}}); };
        cases.push_back(c);
        // With an instant decay the level is the sustain level on the grid
        // (x + 1) - 1 leaves, twice as coarse as the float spacing at 0.5: a
        // sustain level moving one step at a time keeps the levels every
        // other step while the cutoff outputs follow it.
        c.name = "SustainMovesAfterTheLevelsSettle";
        c.oneLaneSettles = true;
        c.settings.eg2.decay = 1.0f;
        c.samples = 4000;
        c.sustainAt = [](int32_t t) {
            const uint32_t steps = t < 2000 ? 0u : static_cast<uint32_t>(t - 2000) / 3u;
            return std::bit_cast<float>(std::bit_cast<uint32_t>(0.5f) + steps);
        };
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 0}, {0, 4000}, {0, 0}, {0, 0}}}); };
        cases.push_back(c);
        c.name = "SustainMovesAfterTwoLanesSettle";
        c.oneLaneSettles = false;
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 0}, {0, 4000}, {0, 0}, {20, 4000}}}); };
        cases.push_back(c);
    }
    {
        // A cable into envelope 1's trigger lets go (no event) after the
        // levels settled, beside a key on its own and then beside another.
        Case c = Named("Envelope1CableLetsGoAfterTheLevelsSettle");
        c.settings.eg1.delay = 0.05f;
        c.settings.eg1.attack = 0.05f;
        c.settings.eg2.decay = 1.0f;
        c.samples = 6000;
        c.inputs = [](int32_t t) {
            Inputs in = Keys(t, {{{0, 0}, {0, 6000}, {0, 0}, {0, 0}}});
            in.eg1 = {kUp, t < 2500 ? 0.0f : kUp, kUp, kUp};
            in.eg1Patched = true;
            return in;
        };
        cases.push_back(c);
        c.name = "Envelope1CableLetsGoBesideAnotherKey";
        c.inputs = [](int32_t t) {
            Inputs in = Keys(t, {{{0, 0}, {0, 6000}, {0, 0}, {0, 6000}}});
            in.eg1 = {kUp, t < 2500 ? 0.0f : kUp, kUp, 0.0f};
            in.eg1Patched = true;
            return in;
        };
        cases.push_back(c);
    }
    {
        // A drone opens all four lanes though only two are in use.
        Case c = Named("DroneTwoLanesInUse");
        c.lanes = 2;
        c.drone = true;
        c.inputs = [](int32_t t) { return Keys(t, {{{0, 800}, {100, 200}, {0, 3000}, {0, 3000}}}); };
        cases.push_back(c);
    }
    return cases;
}

VoiceBlock BlockFrom(const std::array<PlainLane, 4>& lanes, bool drone) {
    VoiceBlock b{};
    b.laneMask = drone ? z::kMaskAllLanes : 0u;
    for (int32_t p = 0; p < 4; ++p) {
        b.eg1State[p] = lanes[p].state1;
        b.eg2State[p] = lanes[p].state2;
    }
    return b;
}

// Copies the states a scripted action set into the block.
void ApplyStates(VoiceBlock& b, const std::array<PlainLane, 4>& lanes) {
    for (int32_t p = 0; p < 4; ++p) {
        b.eg1State[p] = lanes[p].state1;
        b.eg2State[p] = lanes[p].state2;
    }
}

::testing::AssertionResult SameAsPlain(const VoiceBlock& b, const PlainBlock& plain) {
    const auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
    for (int32_t p = 0; p < 4; ++p) {
        const PlainLane& l = plain.lane[p];
        const bool gated = (b.laneMask >> p) & 1u;
        if (b.eg1State[p] != l.state1 || b.eg2State[p] != l.state2 || gated != l.gated ||
            !same(b.eg1Level[p], l.level1) || !same(b.eg1Delay[p], l.delay1) || !same(b.eg2Level[p], l.level2) ||
            !same(b.eg2Hold[p], l.hold2) || !same(b.eg1Out[p], l.out1) || !same(b.eg1FreqOut[p], l.freq1) ||
            !same(b.eg1RevOut[p], l.rev1) || !same(b.eg2AmpOut[p], l.amp2) || !same(b.eg2CutoffOut[p], l.cutoff2) ||
            !same(b.eg2RevOut[p], l.rev2)) {
            return ::testing::AssertionFailure()
                   << "lane " << p << ": states " << b.eg1State[p] << "/" << b.eg2State[p] << " vs " << l.state1 << "/"
                   << l.state2 << ", levels " << b.eg1Level[p] << "/" << b.eg2Level[p] << " vs " << l.level1 << "/"
                   << l.level2 << ", hold " << b.eg2Hold[p] << " vs " << l.hold2 << ", delay " << b.eg1Delay[p]
                   << " vs " << l.delay1 << ", mask " << b.laneMask;
        }
    }
    return ::testing::AssertionSuccess();
}

class EnvelopeRules : public ::testing::TestWithParam<size_t> {};

TEST_P(EnvelopeRules, EveryPathFollowsThePlainModel) {
    const Case c = Cases()[GetParam()];
    const ShortcutPair shortcuts;
    struct Path {
        const char* name;
        BlockStep step;
        std::function<void()> wake;  // what the engine does on an event
    };
    const std::array<Path, 4> paths = {{
        {"reference phases", StepPhases<z::ScalarLanes>, [] {}},
        {"vector phases", StepPhases<z::NativeLanes>, [] {}},
        {"vector pair", StepPair, [] {}},
        {"vector pair with shortcuts", shortcuts, [&] { shortcuts.Forget(); }},
    }};
    for (const auto& [pathName, step, wake] : paths) {
        PlainBlock plain;
        plain.drone = c.drone;
        plain.lanes = c.lanes;
        VoiceBlock b = BlockFrom(plain.lane, c.drone);
        uint32_t modelRestarts = 0, restarts = 0;
        int32_t counts[6][6] = {};  // states visited, to show the case covers what it says
        for (int32_t t = 0; t < c.samples; ++t) {
            if (c.actions) {
                const std::array<PlainLane, 4> before = plain.lane;
                c.actions(t, plain.lane);
                ApplyStates(b, plain.lane);
                for (int32_t p = 0; p < 4; ++p)
                    if (before[p].state1 != plain.lane[p].state1 || before[p].state2 != plain.lane[p].state2) wake();
            }
            const Inputs in = c.inputs(t);
            const float sustain = c.sustainAt ? c.sustainAt(t) : c.sustain;
            const uint32_t expected = plain.Step(in, c.settings, sustain);
            const uint32_t got = step(b, in, c.settings, sustain, c.lanes);
            modelRestarts += static_cast<uint32_t>(std::popcount(expected));
            restarts += static_cast<uint32_t>(std::popcount(got));
            ASSERT_EQ(got, expected) << pathName << ", sample " << t;
            ASSERT_TRUE(SameAsPlain(b, plain)) << pathName << ", sample " << t;
            for (int32_t p = 0; p < c.lanes; ++p) ++counts[plain.lane[p].state1][plain.lane[p].state2];
        }
        EXPECT_EQ(restarts, modelRestarts) << pathName;
        if (c.name == "PendingRestart") {
            EXPECT_GE(modelRestarts, 3u);
        }
        int32_t moving = 0;
        for (int32_t s1 = 0; s1 < 5; ++s1)
            for (int32_t s2 = 0; s2 < 5; ++s2) moving += counts[s1][s2];
        EXPECT_GT(moving, 0) << "the case never opens an envelope";
    }
    if (c.settles) {
        EXPECT_GT(shortcuts.kept->skipped, 0) << "no step skipped";
    }
    if (c.oneLaneSettles) {
        EXPECT_GT(shortcuts.kept->heldLane, 0) << "no held lane stepped alone";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeRules, ::testing::Range<size_t>(0, Cases().size()),
                         [](const auto& info) { return Cases()[info.param].name; });

}  // namespace
