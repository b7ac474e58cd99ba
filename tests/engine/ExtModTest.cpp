/*
 * Unit tests for ExtMod's two modulation routes, each with its own source. A route's value is
 * kNeutralValue (1.5) unless a controller source moves it to the last value + 1, or a modulation
 * generator source sweeps it between 1 and 2. StartNote writes the ten per-lane destination
 * offsets from velocity or key tracking, and clears them for other sources. StepEnvelopeSources
 * writes them from envelope levels, on lanes chosen separately for each route.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/ExtMod.h"

namespace pelm::synth {
namespace {

constexpr float kNeutral = ExtMod::kNeutralValue;

TEST(ExtModTest, SourceChoiceSettlesTheRouteValue)
{
    // Sources without a value of their own return the route to neutral (1.5);
    // controller sources keep the last value.
    for (int32_t source = 0; source < ExtMod::kSourceCount; ++source) {
        ExtMod mod;
        // Pressure with 0.8 leaves route 1 at 1.8 before the source under test is chosen.
        mod.SetSource(1, static_cast<int32_t>(ExtModSource::Pressure));
        mod.SetValue(1, 0.8f);
        mod.SetSource(1, source);
        // Sources 3 to 8 count as controllers and keep the last value.
        const bool controller = source >= 3 && source <= 8;
        EXPECT_FLOAT_EQ(mod.RouteValue(1), controller ? 1.8f : kNeutral) << "source " << source;
        EXPECT_EQ(mod.Source(1), static_cast<ExtModSource>(source));
        // Route 0 was never set and keeps its default None.
        EXPECT_EQ(mod.Source(0), ExtModSource::None);
    }
}

TEST(ExtModTest, InvalidSourceOrRouteIsIgnored)
{
    ExtMod mod;
    mod.SetSource(0, static_cast<int32_t>(ExtModSource::Breath));
    mod.SetValue(0, 1.0f);
    mod.SetSource(2, 1);
    mod.SetSource(0, -1);
    mod.SetSource(0, 15);
    EXPECT_EQ(mod.Source(0), ExtModSource::Breath);
    // Breath with value 1.0 gives 2.0; none of the invalid calls above changed it.
    EXPECT_FLOAT_EQ(mod.RouteValue(0), 2.0f);
}

TEST(ExtModTest, ValueEventsByRouteSource)
{
    // Controller sources move the route to value + 1; the others keep it neutral.
    struct Case {
        ExtModSource source;
        float expected;
    };
    for (const Case c : {Case{ExtModSource::None, kNeutral}, Case{ExtModSource::Velocity, kNeutral},
                         Case{ExtModSource::KbdTrack, kNeutral}, Case{ExtModSource::Pressure, 1.8f},
                         Case{ExtModSource::PitchBend, 1.8f}, Case{ExtModSource::Cc17, 1.8f},
                         Case{ExtModSource::Eg1, kNeutral}, Case{ExtModSource::Eg2Rev, kNeutral}}) {
        ExtMod mod;
        mod.SetSource(0, static_cast<int32_t>(c.source));
        mod.SetValue(0, 0.8f);
        EXPECT_NEAR(mod.RouteValue(0), c.expected, 1e-6f) << static_cast<int>(c.source);
    }
}

TEST(ExtModTest, ValueEventsDoNotDisturbTheModulationGenerator)
{
    ExtMod mod;
    mod.SetSource(0, static_cast<int32_t>(ExtModSource::MgTri));
    mod.StepModGeneratorSources(0.1f, 0.0f);
    // The value set by the generator step; a value event must not replace it.
    const float target = mod.RouteValue(0);
    mod.SetValue(0, 0.8f);
    EXPECT_EQ(mod.RouteValue(0), target);
}

TEST(ExtModTest, NonFiniteValuesAndBadRoutesAreIgnored)
{
    ExtMod mod;
    mod.SetSource(0, static_cast<int32_t>(ExtModSource::Modulation));
    mod.SetValue(0, 0.3f);
    mod.SetValue(0, std::numeric_limits<float>::quiet_NaN());
    mod.SetValue(0, std::numeric_limits<float>::infinity());
    mod.SetValue(0, -std::numeric_limits<float>::infinity());
    mod.SetValue(2, 1.0f);
    // 0.3 + 1 stays; the non-finite values and the bad route 2 are dropped.
    EXPECT_FLOAT_EQ(mod.RouteValue(0), 1.3f);
}

TEST(ExtModTest, ModulationGeneratorSourcesSpanTheWholeRoute)
{
    ExtMod mod;
    mod.SetSource(0, static_cast<int32_t>(ExtModSource::MgTri));
    mod.SetSource(1, static_cast<int32_t>(ExtModSource::MgPw));
    // Triangle at its peaks (±0.16665) and the pulse low/high: both span 1..2.
    mod.StepModGeneratorSources(0.16665f, 0.0f);
    EXPECT_NEAR(mod.RouteValue(0), 2.0f, 1e-4f);
    // The pulse at 0 puts route 1 at the bottom of its span; at 0.3333 it reaches the top.
    EXPECT_NEAR(mod.RouteValue(1), 1.0f, 1e-6f);
    mod.StepModGeneratorSources(-0.16665f, 0.3333f);
    EXPECT_NEAR(mod.RouteValue(0), 1.0f, 1e-4f);
    EXPECT_NEAR(mod.RouteValue(1), 2.0f, 1e-4f);
}

// Depths with distinct values, so every destination is told apart.
ExtModDepths SampleDepths()
{
    ExtModDepths d;
    d.pulseWidth = 0.5f;
    d.vco2Pitch = -0.25f;
    d.hpf1 = 100.0f;
    d.lpf1 = -60.0f;
    d.amp = 0.75f;
    d.fm = 200.0f;
    d.hpf2 = 30.0f;
    d.hpfMg = -400.0f;
    d.lpf2 = 90.0f;
    d.lpfMg = 250.0f;
    return d;
}

// Field order matches the order Read fills and ExpectOffsets checks.
struct Offsets {
    float pw, vco2, hpf1, lpf1, amp, fm, hpf2, hpfMg, lpf2, lpfMg;
};

// Gathers one lane's ten offsets in struct order.
Offsets Read(const VoiceBlock& b, int lane)
{
    return {b.pulseWidthOffset[lane], b.vco2PitchOffset[lane], b.hpfOffset1[lane], b.lpfOffset1[lane],
            b.ampOffset[lane],        b.fmOffset[lane],        b.hpfOffset2[lane], b.hpfMgOffset2[lane],
            b.lpfOffset2[lane],       b.lpfMgOffset2[lane]};
}

void ExpectOffsets(const Offsets& got, const Offsets& want)
{
    EXPECT_NEAR(got.pw, want.pw, 1e-4f);
    EXPECT_NEAR(got.vco2, want.vco2, 1e-4f);
    EXPECT_NEAR(got.hpf1, want.hpf1, 1e-3f);
    EXPECT_NEAR(got.lpf1, want.lpf1, 1e-3f);
    EXPECT_NEAR(got.amp, want.amp, 1e-5f);
    EXPECT_NEAR(got.fm, want.fm, 1e-3f);
    EXPECT_NEAR(got.hpf2, want.hpf2, 1e-3f);
    EXPECT_NEAR(got.hpfMg, want.hpfMg, 1e-3f);
    EXPECT_NEAR(got.lpf2, want.lpf2, 1e-3f);
    EXPECT_NEAR(got.lpfMg, want.lpfMg, 1e-3f);
}

// Every offset starts at 9 as a marker, so lanes and destinations that were not written are easy
// to spot.
VoiceBlock FilledBlock()
{
    VoiceBlock b;
    std::memset(&b, 0, sizeof b);
    for (int lane = 0; lane < 4; ++lane) {
        b.pulseWidthOffset[lane] = b.vco2PitchOffset[lane] = b.hpfOffset1[lane] = b.lpfOffset1[lane] = 9.0f;
        b.ampOffset[lane] = b.fmOffset[lane] = b.hpfOffset2[lane] = b.hpfMgOffset2[lane] = 9.0f;
        b.lpfOffset2[lane] = b.lpfMgOffset2[lane] = 9.0f;
    }
    return b;
}

TEST(ExtModTest, VelocityOffsetsAtNoteStart)
{
    const ExtModDepths d = SampleDepths();
    ExtMod mod;
    mod.SetSource(0, static_cast<int32_t>(ExtModSource::Velocity));
    mod.SetSource(1, static_cast<int32_t>(ExtModSource::Velocity));
    VoiceBlock b = FilledBlock();
    // Lane 2, note 64, velocity 100, with both routes on velocity so all ten destinations get
    // offsets.
    mod.StartNote(b, 2, 64, 100, d);
    // x = 100/127 − 0.5 ≈ 0.287, so the pulse width offset is 2 · 0.5 · 0.287 ≈ 0.287.
    const float x = 100.0f / 127.0f - 0.5f;
    const float level = 100.0f / 127.0f;
    // The amplifier uses the squared level instead: (0.787² − 0.5) · 0.75 ≈ 0.090. The VCO 2
    // offset works out to −0.25 · 36 · 24 / 63 ≈ −3.43.
    ExpectOffsets(Read(b, 2), {2 * d.pulseWidth * x, d.vco2Pitch * 36.0f * 24.0f / 63.0f, 2 * d.hpf1 * x,
                               2 * d.lpf1 * x, (level * level - 0.5f) * d.amp, 2 * d.fm * x, 2 * d.hpf2 * x,
                               2 * d.hpfMg * x, 2 * d.lpf2 * x, 2 * d.lpfMg * x});
    // Other lanes are untouched.
    EXPECT_EQ(b.pulseWidthOffset[1], 9.0f);
}

TEST(ExtModTest, KeyTrackOffsetsAtNoteStart)
{
    const ExtModDepths d = SampleDepths();
    ExtMod mod;
    mod.SetSource(0, static_cast<int32_t>(ExtModSource::KbdTrack));
    mod.SetSource(1, static_cast<int32_t>(ExtModSource::KbdTrack));
    VoiceBlock b = FilledBlock();
    // Note 72 at velocity 1; key tracking ignores the velocity.
    mod.StartNote(b, 0, 72, 1, d);
    // x = 75.5/127 − 0.5 ≈ 0.0945. The amplifier gets 4 · 0.75 · 0.0945 ≈ 0.28, and VCO 2 gets 2 ·
    // −0.25 · 12 = −6.
    const float x = (72.0f + 3.5f) / 127.0f - 0.5f;
    ExpectOffsets(Read(b, 0), {2 * d.pulseWidth * x, 2 * d.vco2Pitch * 12.0f, 2 * d.hpf1 * x, 2 * d.lpf1 * x,
                               4 * d.amp * x, 2 * d.fm * x, 2 * d.hpf2 * x, 2 * d.hpfMg * x, 2 * d.lpf2 * x,
                               2 * d.lpfMg * x});
}

TEST(ExtModTest, OtherSourcesClearTheNoteOffsets)
{
    for (const ExtModSource s : {ExtModSource::None, ExtModSource::Pressure, ExtModSource::MgTri,
                                 ExtModSource::Eg2}) {
        ExtMod mod;
        mod.SetSource(0, static_cast<int32_t>(s));
        mod.SetSource(1, static_cast<int32_t>(s));
        VoiceBlock b = FilledBlock();
        mod.StartNote(b, 3, 60, 127, SampleDepths());
        // Every marker on lane 3 is overwritten with 0.
        ExpectOffsets(Read(b, 3), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
}

TEST(ExtModTest, VelocityOnTheAmplifierRoute)
{
    // Depth 0.5 (parameter 53 at 0.75): velocity 127 adds 0.25 to the
    // amplifier's 0.5, velocity 1 takes 0.25 away: a 3:1 level ratio.
    ExtModDepths d;
    d.amp = 0.5f;
    ExtMod mod;
    mod.SetSource(0, static_cast<int32_t>(ExtModSource::Velocity));
    VoiceBlock b = FilledBlock();
    mod.StartNote(b, 0, 60, 127, d);
    mod.StartNote(b, 1, 60, 1, d);
    EXPECT_NEAR(b.ampOffset[0] + 0.5f, 0.75f, 1e-6f);
    // Velocity 1 gives ((1/127)² − 0.5) · 0.5, which sits just above −0.25.
    EXPECT_NEAR(b.ampOffset[1] + 0.5f, 0.25f + 0.5f / (127.0f * 127.0f), 1e-6f);
}

TEST(ExtModTest, EnvelopeSourcesFollowTheirLanes)
{
    const ExtModDepths d = SampleDepths();
    VoiceBlock b = FilledBlock();
    // Lane 0 running, lane 1 envelope 1 idle, lane 2 inactive, lane 3 active.
    const float eg1[4] = {0.4f, 0.6f, 0.2f, 0.9f};
    const float eg2[4] = {1.08f, 0.5f, 0.3f, 0.25f};
    const int32_t eg1State[4] = {kEnvAttack, kEnvIdle, kEnvRelease, kEnvAttack};
    for (int lane = 0; lane < 4; ++lane) {
        b.eg1Level[lane] = eg1[lane];
        b.eg2Level[lane] = eg2[lane];
        b.eg1State[lane] = eg1State[lane];
    }
    // Mask 0xB: lanes 0, 1 and 3 active, lane 2 not.
    b.laneMask = 0x1 | 0x2 | 0x8;

    ExtMod mod;
    mod.SetSource(0, static_cast<int32_t>(ExtModSource::Eg1));
    mod.SetSource(1, static_cast<int32_t>(ExtModSource::Eg2Rev));
    mod.StepEnvelopeSources(b, d);

    // Route 1 from envelope 1: lanes 0, 2 and 3 (envelope 1 not idle).
    for (const int lane : {0, 2, 3}) {
        const float y = eg1[lane];
        EXPECT_NEAR(b.pulseWidthOffset[lane], d.pulseWidth * y, 1e-5f) << lane;
        EXPECT_NEAR(b.vco2PitchOffset[lane], 24 * d.vco2Pitch * y, 1e-5f) << lane;
        EXPECT_NEAR(b.hpfOffset1[lane], d.hpf1 * y, 1e-4f) << lane;
        EXPECT_NEAR(b.lpfOffset1[lane], d.lpf1 * y, 1e-4f) << lane;
        // Lane 0: (0.4² − 0.5) · 0.75 = −0.255.
        EXPECT_NEAR(b.ampOffset[lane], (y * y - 0.5f) * d.amp, 1e-6f) << lane;
    }
    // Lane 1's envelope 1 is idle, so route 1 skips it even though its active bit is set.
    EXPECT_EQ(b.pulseWidthOffset[1], 9.0f);
    // Route 2 from 1 - min(1, envelope 2): lanes 0, 1 and 3 (active bits).
    for (const int lane : {0, 1, 3}) {
        // Lane 0's 1.08 is capped at 1, giving y = 0. Lane 3's 0.25 gives y = 0.75, so fm = 150.
        const float y = 1.0f - std::fmin(1.0f, eg2[lane]);
        EXPECT_NEAR(b.fmOffset[lane], d.fm * y, 1e-4f) << lane;
        EXPECT_NEAR(b.hpfOffset2[lane], d.hpf2 * y, 1e-4f) << lane;
        EXPECT_NEAR(b.hpfMgOffset2[lane], d.hpfMg * y, 1e-4f) << lane;
        EXPECT_NEAR(b.lpfOffset2[lane], d.lpf2 * y, 1e-4f) << lane;
        EXPECT_NEAR(b.lpfMgOffset2[lane], d.lpfMg * y, 1e-4f) << lane;
    }
    // Lane 2 has no active bit, so route 2 leaves its marker, even though route 1 wrote to that
    // lane.
    EXPECT_EQ(b.fmOffset[2], 9.0f);
}

}  // namespace
}  // namespace pelm::synth
