#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FxTestFixture.h"
#include "effects/PhaserDsp.h"
#include "effects/FxDspFactory.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

constexpr int kWaveform = 32;
constexpr int kShape = 33;
constexpr int kPhase = 34;
constexpr int kLfoFreq = 35;
constexpr int kTempoSync = 36;
constexpr int kSyncTempo = 37;
constexpr int kBaseNote = 38;
constexpr int kLfoTimes = 39;
constexpr int kManual = 40;
constexpr int kDepth = 41;
constexpr int kResonance = 42;
constexpr int kHighDamp = 43;

// As the unit starts a type: fresh state, rate, every default, then on.
std::unique_ptr<PhaserDsp> MakePhaser(float fs, float dryWet) {
    auto dsp = MakeDsp<PhaserDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, dryWet);
    return dsp;
}

// Coefficient 0: every stage is a plain delay of D samples, no feedback.
std::unique_ptr<PhaserDsp> MakeStillPhaser(float fs, float dryWet) {
    auto dsp = MakePhaser(fs, dryWet);
    dsp->SetParameter(kManual, 0.0f, 0);
    dsp->SetParameter(kDepth, 0.0f, 0);
    dsp->SetParameter(kResonance, 0.5f, 0);
    return dsp;
}

StereoBuffer SettledImpulseResponse(PhaserDsp& dsp, float fs, size_t frames) {
    FxRenderer r(DspBlock(dsp), fs);
    r.Settle(0.2);
    return r.ImpulseResponse(frames);
}

void SetDMod(PhaserDsp& dsp, int slot, float amount, float value) {
    dsp.SetParameter(DModSourceParam(slot), StepToNorm(1, kFxDModSourceCount), 0);
    dsp.SetParameter(DModAmountParam(slot), amount, 0);
    dsp.SetParameter(DModValueParam(slot), value, 0);
}

// LFO frequency heard in the output. A tone at fs/16 mixed half dry, half wet: with a
// small coefficient range (manual 0, depth 0.4, no shape) the chain's phase at that tone,
// and so the mix's level, follows the triangle monotonically; the level envelope then
// crosses its middle once upwards per LFO cycle.
double HeardLfoHz(PhaserDsp& dsp, float fs, double seconds) {
    dsp.SetParameter(kWaveform, 0.0f, 0);
    dsp.SetParameter(kShape, 0.5f, 0);
    dsp.SetParameter(kManual, 0.0f, 0);
    dsp.SetParameter(kDepth, 0.4f, 0);
    dsp.SetParameter(kResonance, 0.5f, 0);
    FxRenderer r(DspBlock(dsp), fs, 512);
    r.Settle(0.1);
    const StereoBuffer out = r.Render(Sine(fs / 16.0, 0.5f, fs, r.Frames(seconds)));
    constexpr size_t kWindow = 32;  // two periods of the tone
    const std::vector<double> env = RmsEnvelope(out.left, kWindow);
    const auto [lo, hi] = std::minmax_element(env.begin(), env.end());
    const double middle = 0.5 * (*lo + *hi);
    std::vector<float> centred(env.size());
    for (size_t i = 0; i < env.size(); ++i) centred[i] = static_cast<float>(env[i] - middle);
    return ZeroCrossingFrequency(centred, fs / kWindow);
}

}  // namespace

TEST(PhaserDspTest, IsBuiltByTheFactory) {
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(11, nullptr, 4));
    ASSERT_NE(dynamic_cast<PhaserDsp*>(dsp.get()), nullptr);
}

// Wet only with a fixed coefficient (depth 0, manual 90 gives -0.9) and no feedback: a pure
// all-pass chain.
TEST(PhaserDspTest, WetOnlyWithoutSweepIsFlat) {
    const float fs = 48000.0f;
    auto dsp = MakePhaser(fs, 1.0f);
    dsp->SetParameter(kDepth, 0.0f, 0);
    dsp->SetParameter(kManual, 0.9f, 0);
    dsp->SetParameter(kResonance, 0.5f, 0);
    FxRenderer r(DspBlock(*dsp), fs);
    r.Settle(0.2);
    for (double f : {100.0, 1000.0, 10000.0}) {
        EXPECT_NEAR(r.ToneGainDb(f, 0.5f, 0.5, 0.2, 0), 0.0, 0.01) << f;
        EXPECT_NEAR(r.ToneGainDb(f, 0.5f, 0.5, 0.2, 1), 0.0, 0.01) << f;
    }
}

// With coefficient 0 each stage delays by D samples; the mixed signal is the stage-4 output of
// the row D samples back, so an impulse comes out 5 D samples late.
TEST(PhaserDspTest, StageDelayStretchesWithTheRate) {
    struct Case {
        float fs;
        size_t arrival;
    };
    for (const Case& c : {Case{44100.0f, 5}, Case{48000.0f, 5}, Case{96000.0f, 10}, Case{144000.0f, 15},
                          Case{192000.0f, 20}}) {
        auto dsp = MakeStillPhaser(c.fs, 1.0f);
        const StereoBuffer out = SettledImpulseResponse(*dsp, c.fs, 64);
        EXPECT_EQ(FirstNonZero(out.left, 0.5f), c.arrival) << c.fs;
        EXPECT_NEAR(out.left[c.arrival], 1.0f, 1e-4f) << c.fs;
        EXPECT_EQ(FirstNonZero(out.right, 0.5f), c.arrival) << c.fs;
    }
    EXPECT_EQ(PhaserDsp::StageDelayForRate(96000.0f), 2u);
    EXPECT_EQ(PhaserDsp::StageDelayForRate(192000.0f), 4u);
}

// Signed dry/wet: the split law at |w|, negative w inverts the all-pass signal.
TEST(PhaserDspTest, DryWetIsSignedAndSymmetric) {
    const float fs = 48000.0f;
    struct Case {
        float dryWet, dry, wet;
    };
    for (const Case& c : {Case{0.0f, 0.0f, -1.0f}, Case{0.25f, 0.75f, -0.75f}, Case{0.5f, 1.0f, 0.0f},
                          Case{0.75f, 0.75f, 0.75f}, Case{1.0f, 0.0f, 1.0f}}) {
        auto dsp = MakeStillPhaser(fs, c.dryWet);
        const StereoBuffer out = SettledImpulseResponse(*dsp, fs, 16);
        EXPECT_NEAR(out.left[0], c.dry, 1e-4f) << c.dryWet;
        EXPECT_NEAR(out.left[5], c.wet, 1e-4f) << c.dryWet;
    }
}

// After a rate change with no further writes the wet and dry gains still settle on the law.
TEST(PhaserDspTest, GainsSettleAfterARateChangeWithoutFurtherWrites) {
    auto dsp = MakeStillPhaser(48000.0f, 0.75f);
    FxRenderer before(DspBlock(*dsp), 48000.0f);
    before.Settle(0.2);
    dsp->SetSampleRate(96000.0f);
    const StereoBuffer out = SettledImpulseResponse(*dsp, 96000.0f, 32);
    EXPECT_NEAR(out.left[0], 0.75f, 1e-4f);
    EXPECT_NEAR(out.left[10], 0.75f, 1e-4f);
}

// The chain's output returns to its input: with plain delays the loop repeats every 5 samples
// by the resonance gain, which stops short of 1.
TEST(PhaserDspTest, ResonanceFeedsTheChainBackBelowUnity) {
    const float fs = 48000.0f;
    const float limit = 0.999969482421875f;
    for (float resonance : {1.0f, 0.0f}) {
        auto dsp = MakeStillPhaser(fs, 1.0f);
        dsp->SetParameter(kResonance, resonance, 0);
        const float r = resonance > 0.5f ? limit : -limit;
        const StereoBuffer out = SettledImpulseResponse(*dsp, fs, 32);
        EXPECT_NEAR(out.left[5], 1.0f, 1e-5f) << resonance;
        EXPECT_NEAR(out.left[10], r, 1e-5f) << resonance;
        EXPECT_NEAR(out.left[15], r * r, 1e-5f) << resonance;
    }
}

// The free LFO stays within 0.02..20 Hz whatever DMod slot 0 adds; the synchronised one is not
// limited and ignores DMod.
TEST(PhaserDspTest, LfoRateIsClampedWhenFreeAndFollowsTheTempoWhenSynced) {
    struct Case {
        float fs;
        float lfoKnob;    // normalised
        float dmodAmount; // normalised; DMod value +1 from a chosen source
        bool sync;
        double seconds;
        double expectedHz;
    };
    const Case cases[] = {
        {8000.0f, 49.0f / 229.0f, 0.5f, false, 4.0, 1.0},   // knob 50: 1 Hz, no modulation
        {48000.0f, 1.0f, 1.0f, false, 1.0, 20.0},           // 20 Hz + 20 Hz held at 20
        {8000.0f, 0.0f, 0.0f, false, 130.0, 0.02},          // 0.02 Hz - 20 Hz held at 0.02
        {48000.0f, 0.0f, 1.0f, true, 1.0, 400.0 * 4.0 / 60.0},  // 400 BPM, 1/16, times 1
    };
    for (const Case& c : cases) {
        auto dsp = MakePhaser(c.fs, 0.75f);
        dsp->SetParameter(kLfoFreq, c.lfoKnob, 0);
        SetDMod(*dsp, 0, c.dmodAmount, 1.0f);
        if (c.sync) {
            dsp->SetParameter(kTempoSync, 1.0f, 0);
            dsp->SetParameter(kSyncTempo, 1.0f, 0);  // 400 BPM
            dsp->SetParameter(kBaseNote, 0.0f, 0);   // 1/16
            dsp->SetParameter(kLfoTimes, 0.0f, 0);   // 1
        }
        const double hz = HeardLfoHz(*dsp, c.fs, c.seconds);
        EXPECT_NEAR(hz, c.expectedHz, 0.01 * c.expectedHz) << c.expectedHz;
    }
}

// With the sync tempo at "MIDI" the host tempo drives the synchronised LFO.
TEST(PhaserDspTest, SyncedLfoFollowsTheHostTempoBelowTwenty) {
    const float fs = 48000.0f;
    auto dsp = MakePhaser(fs, 0.75f);
    dsp->SetParameter(kTempoSync, 1.0f, 0);
    dsp->SetParameter(kSyncTempo, 0.0f, 0);  // 19: MIDI
    dsp->SetParameter(kBaseNote, 0.0f, 0);   // 1/16
    dsp->SetParameter(kLfoTimes, 0.0f, 0);
    dsp->SetTempo(150.0f);
    EXPECT_NEAR(HeardLfoHz(*dsp, fs, 1.0), 10.0, 0.1);
}

// +180 and -180 degrees are the same half-cycle offset; 0 sweeps both channels together.
TEST(PhaserDspTest, PlusAndMinusHalfCycleAreTheSameOffset) {
    const float fs = 48000.0f;
    auto render = [&](float phaseNorm) {
        auto dsp = MakePhaser(fs, 0.75f);
        dsp->SetParameter(kManual, 0.0f, 0);
        dsp->SetParameter(kDepth, 1.0f, 0);
        dsp->SetParameter(kLfoFreq, 1.0f, 0);
        dsp->SetParameter(kPhase, phaseNorm, 0);
        FxRenderer r(DspBlock(*dsp), fs);
        StereoBuffer mono = WhiteNoise(0.3f, 9600);
        mono.right = mono.left;
        return r.Render(mono);
    };
    const StereoBuffer minus = render(0.0f);
    const StereoBuffer plus = render(1.0f);
    const StereoBuffer together = render(0.5f);
    EXPECT_EQ(minus.right, plus.right);
    EXPECT_EQ(minus.left, together.left);
    EXPECT_NE(minus.right, together.right);
    EXPECT_EQ(together.left, together.right);  // a mono input stays mono at 0 degrees
}

TEST(PhaserDspTest, SelectorsReturnTheirQuantisedValue) {
    auto dsp = MakePhaser(48000.0f, 0.75f);
    EXPECT_EQ(dsp->SetParameter(kWaveform, 0.7f, 0), 1.0f);
    EXPECT_EQ(dsp->SetParameter(kTempoSync, 0.3f, 0), 0.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kBaseNote, 0.125f, 0), 1.0f / 7.0f);
    EXPECT_FLOAT_EQ(dsp->SetParameter(kLfoTimes, 0.5f, 0), 8.0f / 15.0f);
    EXPECT_EQ(dsp->SetParameter(kManual, 0.33f, 0), 0.33f);
    EXPECT_EQ(dsp->GetParameter(kManual), 0.33f);
    EXPECT_EQ(dsp->SetParameter(50, 0.4f, 0), 0.4f);
    EXPECT_EQ(dsp->GetParameter(50), 0.0f);
}

TEST(PhaserDspTest, TextsNamesAndDefaults) {
    auto dsp = MakePhaser(48000.0f, 0.75f);
    struct Case {
        int index;
        float value;
        const char* text;
    };
    for (const Case& c : {Case{kFxParamDryWet, 0.75f, "050:+050"}, Case{kFxParamDryWet, 0.0f, "000:-100"},
                          Case{DModAmountParam(0), 1.0f, "20.000"}, Case{DModAmountParam(1), 0.0f, "-100.000"},
                          Case{kWaveform, 0.49f, "Triangle"}, Case{kWaveform, 0.5f, "Sine"},
                          Case{kLfoFreq, 34.0f / 229.0f, " 0.700"}, Case{kTempoSync, 1.0f, "On"},
                          Case{kSyncTempo, 0.0f, "MIDI"}, Case{kBaseNote, 0.0f, "1/16"},
                          Case{kLfoTimes, 1.0f, "     16"}, Case{kManual, 0.9f, " 90.0"},
                          Case{kResonance, 1.0f, "+100.0"}, Case{kHighDamp, 1.0f, "Thru "},
                          Case{kPhase, 0.75f, "+ 90.0"}, Case{45, 0.3f, ""}}) {
        EXPECT_EQ(ParamDisplay(*dsp, c.index, c.value), c.text) << c.index;
    }
    EXPECT_EQ(ParamName(*dsp, DModValueParam(0)), "DMod:LFO Freq");
    EXPECT_EQ(ParamName(*dsp, DModValueParam(1)), "DMod:Depth");
    EXPECT_EQ(ParamName(*dsp, kSyncTempo), "");
    EXPECT_EQ(ParamName(*dsp, kManual), "Manual");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(0)), "Hz");
    EXPECT_EQ(ParamLabel(*dsp, DModAmountParam(1)), "");
    EXPECT_EQ(ParamLabel(*dsp, kHighDamp), "Hz");
    EXPECT_EQ(dsp->GetParameterDefault(kFxParamDryWet), 0.75f);
    EXPECT_EQ(dsp->GetParameterDefault(kPhase), 0.75f);
    EXPECT_EQ(dsp->GetParameterDefault(kManual), 0.9f);
    EXPECT_EQ(dsp->GetParameterDefault(kResonance), 0.7f);
    EXPECT_EQ(dsp->GetParameterDefault(kHighDamp), 1.0f);
}
