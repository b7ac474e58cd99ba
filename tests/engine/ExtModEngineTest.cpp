/*
 * Tests the external modulation routes inside the full VoiceEngine. Choosing a source and sending
 * value events sets each route's value in the control bank: neutral 1.5, or value + 1 for
 * controller sources. Invalid sources, routes and non-finite values leave a route alone. The tests
 * also check that a modulation generator source sweeps its route, that velocity and envelope
 * sources write per-lane offsets, and the audible results, measured with a 440 Hz Goertzel level
 * or a zero-crossing pitch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTestSupport.h"
#include "engine/EngineParams.h"
#include "engine/ExtMod.h"
#include "engine/VoiceEngine.h"
#include "support/AudioMeasure.h"

namespace {

using halvo::test::Skip;
using pelm::synth::ExtModSource;
using pelm::synth::halvo::VoiceEngine;
namespace z = pelm::synth;

// Route 0 reads the first bank entry; any other value reads the second.
float RouteValue(const VoiceEngine& dsp, int which)
{
    return dsp.ControlBank().Value(which == 0 ? z::kBankExtModValue1 : z::kBankExtModValue2);
}

TEST(ExtModEngine, RouteValuesByTheirSourceAndValueEvents)
{
    struct Case {
        int32_t source;
        float value;     // sent as a type-4 event
        float settled;   // route value
    };
    // Controller sources (3 to 8 here) settle at value + 1. Sources 0, 1, 2, 11 and 14 stay at the
    // neutral 1.5 whatever value is sent.
    for (const Case c : {Case{0, 0.9f, 1.5f}, Case{1, 0.9f, 1.5f}, Case{2, 0.0f, 1.5f}, Case{3, 0.9f, 1.9f},
                         Case{5, 0.2f, 1.2f}, Case{8, 1.0f, 2.0f}, Case{11, 0.9f, 1.5f}, Case{14, 0.0f, 1.5f}}) {
        VoiceEngine dsp(44100.0f, 1);
        dsp.SetExtModSource(1, c.source);
        dsp.SetExtModValue(1, c.value, 10);
        // 2000 samples let the bank's smoothing reach the value.
        Skip(dsp, 2000);
        EXPECT_NEAR(RouteValue(dsp, 1), c.settled, 1e-3f) << "source " << c.source;
        // Route 0 was never set and stays neutral.
        EXPECT_NEAR(RouteValue(dsp, 0), 1.5f, 1e-3f);
    }
}

TEST(ExtModEngine, BadSourcesAndValuesAreIgnored)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetExtModSource(0, static_cast<int32_t>(ExtModSource::Pressure));
    // A valid setup: Pressure with 0.4 settles route 0 at 1.4. Every call after it is invalid and
    // must change nothing.
    dsp.SetExtModValue(0, 0.4f, 0);
    dsp.SetExtModSource(2, 0);
    dsp.SetExtModSource(-1, 0);
    dsp.SetExtModSource(0, 15);
    dsp.SetExtModSource(0, -1);
    dsp.SetExtModValue(0, std::numeric_limits<float>::quiet_NaN(), 0);
    dsp.SetExtModValue(0, std::numeric_limits<float>::infinity(), 0);
    dsp.SetExtModValue(2, 1.0f, 0);
    Skip(dsp, 2000);
    EXPECT_EQ(dsp.ExtModRoutes().Source(0), ExtModSource::Pressure);
    EXPECT_NEAR(RouteValue(dsp, 0), 1.4f, 1e-3f);
    EXPECT_TRUE(std::isfinite(dsp.ControlBank().Value(z::kBankExtModValue1)));
}

TEST(ExtModEngine, ModulationGeneratorSourceSweepsTheRoute)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamMgFrequency, 0.0f);  // 0.115 Hz: the smoothing keeps up
    dsp.SetExtModSource(0, static_cast<int32_t>(ExtModSource::MgTri));
    float lo = 3.0f, hi = 0.0f;
    // 400 · 1000 samples ≈ 9.1 s, about one period at 0.115 Hz, so both extremes are seen.
    for (int i = 0; i < 400; ++i) {
        Skip(dsp, 1000);
        lo = std::min(lo, RouteValue(dsp, 0));
        hi = std::max(hi, RouteValue(dsp, 0));
    }
    EXPECT_NEAR(lo, 1.0f, 0.01f);
    EXPECT_NEAR(hi, 2.0f, 0.01f);
}

TEST(ExtModEngine, VelocityOnTheAmplifierRoute)
{
    // Depth 0.5 (parameter 53 at 0.75): velocity 127 opens the amplifier to
    // 0.75, velocity 1 to 0.25 (m = offset + 0.5 with the route neutral).
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamPolyVoices, 1.0f / 32.0f);  // two voices
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamExt1Amplifier, 0.75f);
    dsp.SetExtModSource(0, static_cast<int32_t>(ExtModSource::Velocity));
    Skip(dsp, 10000);
    // The two notes take lanes 0 and 1 of block 0, as the checks below assume.
    dsp.NoteOn(0, 60, 127);
    dsp.NoteOn(0, 64, 1);
    // Velocity offsets are written when the note starts, so one sample is enough.
    Skip(dsp, 1);
    EXPECT_NEAR(dsp.Block(0).ampOffset[0] + 0.5f, 0.75f, 1e-3f);
    EXPECT_NEAR(dsp.Block(0).ampOffset[1] + 0.5f, 0.25f, 1e-3f);
}

TEST(ExtModEngine, EnvelopeSourceWritesLaneOffsetsEveryFourthSample)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamExt1PulseWidth, 1.0f);  // depth 1
    dsp.SetParameter(0, z::kParamExt2HpfCutoff, 0.0f);   // depth -128
    dsp.SetParameter(0, z::kParamEg2Sustain, 0.5f);
    // Route 0 follows envelope 1 and route 1 follows envelope 2 reversed.
    dsp.SetExtModSource(0, static_cast<int32_t>(ExtModSource::Eg1));
    dsp.SetExtModSource(1, static_cast<int32_t>(ExtModSource::Eg2Rev));
    Skip(dsp, 4000);
    dsp.NoteOn(0, 60, 100);
    Skip(dsp, 20000);  // both envelopes settled: envelope 1 at 1, envelope 2 at sustain
    const auto& b = dsp.Block(0);
    ASSERT_NEAR(b.eg2Level[0], 0.5f, 0.05f);
    EXPECT_NEAR(b.pulseWidthOffset[0], b.eg1Level[0], 1e-3f);
    // Route 2 reads 1 − min(1, level) times the depth: at sustain 0.5 that is −128 · 0.5 = −64.
    EXPECT_NEAR(b.hpfOffset2[0], -128.0f * (1.0f - std::fmin(1.0f, b.eg2Level[0])), 0.05f);
}

}  // namespace

namespace {

// Level of a held note with velocity on the amplifier route at depth 0.5.
double VelocityLevel(uint32_t velocity)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamVco1Scale, 0.5f);
    dsp.SetParameter(0, z::kParamVco2Level, 0.0f);
    dsp.SetParameter(0, z::kParamLpfCutoff, 1.0f);
    dsp.SetParameter(0, z::kParamExt1Amplifier, 0.75f);
    dsp.SetExtModSource(0, static_cast<int32_t>(ExtModSource::Velocity));
    Skip(dsp, 10000);
    dsp.NoteOn(0, 69, velocity);
    // Half a second into the note, then the 440 Hz level of the next half second is measured.
    Skip(dsp, 22050);
    return halvo::test::Goertzel(halvo::test::RenderEngine(dsp, 22050).left, 440.0, 44100.0);
}

TEST(ExtModEngine, VelocityChangesTheNoteLevelByTheAmplifierLaw)
{
    // m = ((v/127)^2 - 0.5) * 0.5 + 0.5: 0.75 at velocity 127, 0.25 at 1.
    const double loud = VelocityLevel(127);
    const double soft = VelocityLevel(1);
    const double mid = VelocityLevel(90);
    const double midFactor = ((90.0 / 127.0) * (90.0 / 127.0) - 0.5) * 0.5 + 0.5;
    // At velocity 1 the law gives ((1/127)^2 − 0.5) · 0.5 + 0.5 = 0.25 + 0.5 / 127². Both ratios
    // are compared in dB within 0.15.
    EXPECT_NEAR(halvo::test::ToDb(loud / soft), halvo::test::ToDb(0.75 / (0.25 + 0.5 / (127.0 * 127.0))), 0.15);
    EXPECT_NEAR(halvo::test::ToDb(loud / mid), halvo::test::ToDb(0.75 / midFactor), 0.15);
}

}  // namespace

namespace {

TEST(ExtModEngine, ControllerOnRouteOneTransposesVco2)
{
    // Route 1 at full depth to VCO 2 pitch: 48 * (route value - 1.5) semitones.
    struct Case {
        float value;
        double semitones;
    };
    // Route values 1.5, 1.0, 1.75 and 2.0 give 0, −24, 12 and 24 semitones.
    for (const Case c : {Case{0.5f, 0.0}, Case{0.0f, -24.0}, Case{0.75f, 12.0}, Case{1.0f, 24.0}}) {
        VoiceEngine dsp(44100.0f, 1);
        // VCO 1 silenced, so the zero crossings measure VCO 2 alone.
        dsp.SetParameter(0, z::kParamVco1Level, 0.0f);
        dsp.SetParameter(0, z::kParamVco2Scale, 0.25f);  // 8'
        dsp.SetParameter(0, z::kParamLpfCutoff, 1.0f);
        dsp.SetParameter(0, z::kParamExt1Vco2Pitch, 1.0f);
        dsp.SetExtModSource(0, static_cast<int32_t>(ExtModSource::Pressure));
        dsp.SetExtModValue(0, c.value, 0);
        // MIDI note 57 is 220 Hz in equal temperament, the base of the expected pitch.
        dsp.NoteOn(0, 57, 100);
        Skip(dsp, 22050);
        const auto x = halvo::test::RenderEngine(dsp, 44100).left;
        const double expected = 220.0 * std::exp2(c.semitones / 12.0);
        // The measured pitch must lie within 5 cents of 220 · 2^(semitones/12).
        EXPECT_NEAR(halvo::test::Cents(halvo::test::ZeroCrossingFrequency(x, 44100.0), expected), 0.0, 5.0)
            << c.value;
    }
}

}  // namespace
