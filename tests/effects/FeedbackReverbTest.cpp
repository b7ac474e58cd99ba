// The Feedback Reverb: its DSP's parameters and texts, the engine's presets, network,
// control tick and level smoother, the feedback conditioning and the pitch shifter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FxTestFixture.h"
#include "effects/FeedbackReverbDsp.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace pelm::plugin::effect;
using namespace halvo::test;

namespace {

// What the unit does when the effect becomes current: reset state, rate, every
// parameter at its default, then on with the given dry/wet and a reset.
std::unique_ptr<FeedbackReverbDsp> MakeFeedbackReverb(float fs, float dryWet = 1.0f) {
    auto dsp = MakeDsp<FeedbackReverbDsp>();
    dsp->InitState();
    dsp->SetSampleRate(fs);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, fs, dryWet);
    return dsp;
}

// RMS of x after a band-pass (Q 4) at f, from frame `begin` on.
double BandRms(const std::vector<float>& x, double f, double fs, size_t begin) {
    FilterCoefficients c;
    BandPassCoefficients(static_cast<float>(f), 4.0f, c, static_cast<float>(fs));
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double y = c.b0 * x[i] + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = y;
        if (i >= begin) sum += y * y;
    }
    return std::sqrt(sum / static_cast<double>(x.size() - begin));
}

bool AllFinite(const StereoBuffer& b) {
    for (size_t i = 0; i < b.size(); ++i) {
        if (!std::isfinite(b.left[i]) || !std::isfinite(b.right[i])) return false;
    }
    return true;
}

double StereoEnergy(const StereoBuffer& b, size_t begin, size_t end) {
    return WindowEnergy(b.left, begin, end) + WindowEnergy(b.right, begin, end);
}

// An engine on a buffer of its own at the given rate, cleared.
struct EngineRig {
    std::vector<float> buffer = std::vector<float>(FennikFeedbackReverb::kBufferLength, 0.0f);
    FennikFeedbackReverb engine{buffer.data()};

    explicit EngineRig(float fs) {
        engine.SetSampleRate(fs);
        engine.Clear();
    }
    void Run(int frames, float input = 0.0f) {
        for (int i = 0; i < frames; ++i) {
            float l = input, r = input;
            engine.ProcessFrame(l, r);
        }
    }
};

}  // namespace

// --- DSP parameters ---

TEST(FxFeedbackReverb, ParameterTextsAndStoredSteps) {
    auto dsp = MakeFeedbackReverb(48000.0f);
    const struct {
        float value;
        const char* text;
    } types[] = {{0.0f, "Space"}, {1.0f / 3.0f, "Riser"}, {2.0f / 3.0f, "Submarine"}, {1.0f, "Horror"}};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(ParamDisplay(*dsp, kFeedbackReverbParamType, types[n].value), types[n].text);
        // Any value inside a step is stored as n/3.
        EXPECT_EQ(dsp->SetParameter(kFeedbackReverbParamType, types[n].value + (n < 3 ? 0.03f : -0.03f), 0),
                  StepToNorm(n, 4, 0));
        EXPECT_EQ(dsp->GetParameter(kFeedbackReverbParamType), StepToNorm(n, 4, 0));
        EXPECT_EQ(dsp->Engine().Type(), n);
    }
    EXPECT_EQ(ParamDisplay(*dsp, kFeedbackReverbParamTone, 0.0f), "100Hz");
    EXPECT_EQ(ParamDisplay(*dsp, kFeedbackReverbParamTone, 0.81f), "16219Hz");
    EXPECT_EQ(ParamDisplay(*dsp, kFeedbackReverbParamTone, 1.0f), "20000Hz");
    EXPECT_EQ(ParamDisplay(*dsp, kFeedbackReverbParamTime, 0.5f), "63");
    EXPECT_EQ(ParamDisplay(*dsp, kFeedbackReverbParamTime, 1.0f), "127");
    EXPECT_EQ(ParamDisplay(*dsp, kFeedbackReverbParamLevel, 1.0f), "100%");
    EXPECT_EQ(ParamDisplay(*dsp, kFeedbackReverbParamLevel, 0.0f), "0%");

    const char* names[] = {"Type", "Time", "Tone", "Level"};
    const float defaults[] = {0.333333f, 0.5f, 0.81f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ParamName(*dsp, 32 + k), names[k]);
        EXPECT_FLOAT_EQ(dsp->GetParameterDefault(32 + k), defaults[k]);
    }
    EXPECT_EQ(ParamName(*dsp, 36), "");
    EXPECT_EQ(ParamDisplay(*dsp, 36, 0.5f), "");
    EXPECT_EQ(dsp->GetParameter(40), 0.0f);
    EXPECT_EQ(dsp->SetParameter(40, 0.3f, 0), 0.3f);
    // Time, Tone and Level are stored on a 1001-step grid.
    EXPECT_EQ(dsp->SetParameter(kFeedbackReverbParamLevel, 0.12345f, 0), StepToNorm(123, 1001, 0));
}

TEST(FxFeedbackReverb, EngineDescriptorsAndPresetValues) {
    EXPECT_EQ(FennikFeedbackReverb::GetParameterInfo(1)->name, std::string("Shft Dly Time"));
    EXPECT_EQ(FennikFeedbackReverb::GetParameterInfo(5), nullptr);
    EngineRig rig(48000.0f);
    EXPECT_EQ(std::string(rig.engine.GetName()), "Feedback Reverb");
    EXPECT_EQ(rig.engine.GetBufferLength(), 331776u);
    EXPECT_EQ(rig.engine.GetParameterCount(), 5);
    const struct {
        uint32_t predelay;
        float pitch, gain, offset, send;
    } rows[] = {
        {9601, 0.0f, 0.0f, 0.787402f * 70 + 30, 0.0f},
        {9301, 1.0f, 1.0f, 0.566929f * 70 + 30, 0.511811f},
        {7203, -1.0f, 1.0f, 0.850394f * 70 + 30, 0.629921f},
        {6815, 2.0f / 12 + 10.0f / 1200, 1.0f, 0.716535f * 70 + 30, 0.779528f},
    };
    for (int n = 0; n < 4; ++n) {
        rig.engine.SetParameter(kFeedbackReverbType, n / 3.0f);
        EXPECT_EQ(rig.engine.PredelayLength(), rows[n].predelay) << n;
        EXPECT_FLOAT_EQ(rig.engine.FeedbackPitch(), rows[n].pitch) << n;
        EXPECT_EQ(rig.engine.FeedbackGain(), rows[n].gain) << n;
        EXPECT_FLOAT_EQ(rig.engine.DiffusionOffset(), rows[n].offset) << n;
        EXPECT_EQ(rig.engine.DirectSend(), rows[n].send) << n;
        // A type change starts from half the preset's input gain until the next tick.
        EXPECT_EQ(rig.engine.InputGain(), 0.25f) << n;
    }
    // Shelf gains: +3 dB at the top of the preset range, -24 dB (squared) below the middle.
    rig.engine.SetParameter(kFeedbackReverbType, 0.0f);
    EXPECT_NEAR(ToDb(rig.engine.ShelfGain(0)), 3.0, 1e-4);  // Space's low shelf at 1.0
    rig.engine.SetParameter(kFeedbackReverbType, 2.0f / 3.0f);
    const double d = 2.0 * (0.15748 - 0.5);
    EXPECT_NEAR(ToDb(rig.engine.ShelfGain(1)), -24.0 * d * d, 1e-3);  // Submarine's high shelf
    EXPECT_NEAR(rig.engine.ShelfFrequency(1), 0.80315 * 0.80315 * 9800 + 100, 0.01);
}

TEST(FxFeedbackReverb, NetworkLengthsFollowTheRateAtClear) {
    const struct {
        float fs;
        uint32_t lengths[4];
    } rows[] = {{96000.0f, {14206, 13246, 11902, 11038}},
                {48000.0f, {7103, 6623, 5951, 5519}},
                {44100.0f, {6525, 6084, 5467, 5070}}};
    for (const auto& row : rows) {
        auto dsp = MakeFeedbackReverb(row.fs);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(dsp->Engine().NetworkLength(k), row.lengths[k]) << row.fs;
    }
    // A new rate lays the lines out again at once; the same rate again keeps them.
    auto dsp = MakeFeedbackReverb(48000.0f);
    dsp->SetSampleRate(96000.0f);
    EXPECT_EQ(dsp->Engine().NetworkLength(0), 14206u);
    dsp->SetSampleRate(96000.0f);
    dsp->Reset();
    EXPECT_EQ(dsp->Engine().NetworkLength(0), 14206u);
    // Above 192 kHz the lines keep their capacity.
    auto fast = MakeFeedbackReverb(384000.0f);
    for (int k = 0; k < 4; ++k) EXPECT_LE(fast->Engine().NetworkLength(k), FennikFeedbackReverb::kNetworkMask);
}

// --- control tick ---

TEST(FxFeedbackReverb, LevelSmootherStartsFromZeroAndStepsEvery64Samples) {
    EngineRig rig(48000.0f);
    EXPECT_EQ(rig.engine.SmoothedLevel(), 0.0f);
    rig.Run(1);  // the first sample ticks
    const float first = rig.engine.SmoothedLevel();
    EXPECT_NEAR(first, 0.003112887f, 1e-9);
    rig.Run(63);
    EXPECT_EQ(rig.engine.SmoothedLevel(), first);
    rig.Run(1);
    EXPECT_GT(rig.engine.SmoothedLevel(), first);
    // After n ticks the level is 1 - (1 - 0.003112887)^n of its target.
    rig.Run(64 * 98);
    EXPECT_NEAR(rig.engine.SmoothedLevel(), 1.0 - std::pow(1.0 - 0.003112887, 100.0), 1e-4);
    // Input gain returns to 1 at the tick after a type change.
    rig.engine.SetParameter(kFeedbackReverbType, 1.0f);
    EXPECT_EQ(rig.engine.InputGain(), 0.25f);
    rig.Run(64);
    EXPECT_EQ(rig.engine.InputGain(), 1.0f);
}

TEST(FxFeedbackReverb, TimeSelectsTheDecayTableAndToneTheDamping) {
    EngineRig rig(48000.0f);
    rig.engine.SetParameter(kFeedbackReverbTime, 1.0f);   // index 127: 10 s
    rig.engine.SetParameter(kFeedbackReverbTone, 0.0f);   // 100 Hz
    rig.Run(64);
    EXPECT_NEAR(rig.engine.LineFeedbackGain(0), std::pow(0.001, 0.14795834 / 10.0), 1e-6);
    EXPECT_NEAR(rig.engine.LineFeedbackGain(1), -std::pow(0.001, 0.13795833 / 10.0), 1e-6);
    EXPECT_LT(rig.engine.LineFeedbackGain(3), 0.0f);
    const double c = std::exp(-2.0 * M_PI * 100.0 / 48000.0);
    EXPECT_NEAR(rig.engine.LineDamping(0), c, 1e-6);
    for (int k = 1; k < 4; ++k) {
        EXPECT_NEAR(rig.engine.LineDamping(k), c * rig.engine.NetworkLength(k) / rig.engine.NetworkLength(0), 1e-6);
    }
    rig.engine.SetParameter(kFeedbackReverbTime, 0.0f);   // index 0: 0.1 s
    rig.Run(64);
    EXPECT_NEAR(rig.engine.LineFeedbackGain(0), std::pow(0.001, 0.14795834 / 0.1), 1e-7);
}

TEST(FxFeedbackReverb, DampingRatiosFollowTheLengthsAfterARateChange) {
    // Tone set at one rate, lines cleared at another: the shorter lines must never get
    // more damping than line 0 (a coefficient of 1 would freeze a line).
    auto dsp = MakeFeedbackReverb(44100.0f);
    dsp->SetParameter(kFeedbackReverbParamTone, 0.0f, 0);
    dsp->SetSampleRate(96000.0f);
    dsp->Reset();
    FxRenderer r(DspBlock(*dsp), 96000.0);
    r.Settle(0.01);
    const auto& e = dsp->Engine();
    for (int k = 1; k < 4; ++k) {
        EXPECT_NEAR(e.LineDamping(k), e.LineDamping(0) * e.NetworkLength(k) / e.NetworkLength(0), 1e-6) << k;
        EXPECT_LT(e.LineDamping(k), e.LineDamping(0)) << k;
    }
}

// --- feedback conditioning ---

TEST(FxFeedbackReverb, DcBlockerRemovesAConstantFeedback) {
    FeedbackDcBlocker dc;
    dc.Design(48000.0f);
    float y = 0.0f;
    for (int i = 0; i < 48000; ++i) y = dc.Process(0.5f);
    // The flush around 1.0 leaves a remainder near its resolution (about -100 dB).
    EXPECT_LT(std::fabs(y), 2e-5f);
    // A 1 kHz feedback passes.
    FeedbackDcBlocker pass;
    pass.Design(48000.0f);
    std::vector<float> out(4800);
    for (size_t i = 0; i < out.size(); ++i) out[i] = pass.Process(static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * i / 48000.0)));
    EXPECT_NEAR(ToDb(Goertzel(out, 1000.0, 48000.0, 2400, 4800) / 0.5), 0.0, 0.05);
}

TEST(FxFeedbackReverb, LimiterHoldsTheFeedbackBelowOne) {
    FeedbackLimiter limiter;
    // Small signals pass unchanged.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(limiter.Process(0.5f), 0.5f);
    // Large ones are scaled by 1 / (peak + 0.2).
    for (float x : {0.9f, 2.0f, -10.0f, 1000.0f}) {
        const float y = limiter.Process(x);
        EXPECT_LT(std::fabs(y), 1.0f) << x;
        EXPECT_NEAR(y, x / (std::fabs(x) + 0.2f), 1e-6) << x;
    }
}

// --- pitch shifter ---

TEST(FxFeedbackReverb, ShifterMovesATone) {
    // The grains (one every 4096 samples) spread the shifted tone into sidebands about
    // 11 Hz apart, so its level is measured in a band, not at one frequency.
    const struct {
        float octaves;
        double expected;
    } rows[] = {{1.0f, 880.0}, {-1.0f, 220.0}, {0.0f, 440.0}};
    for (const auto& row : rows) {
        std::vector<float> buffer(FeedbackPitchShifter::kMaxLength);
        FeedbackPitchShifter shifter;
        shifter.AttachBuffer(buffer.data());
        shifter.Clear();
        std::vector<float> out(44100);
        for (size_t i = 0; i < out.size(); ++i) {
            shifter.SetPitch(row.octaves);
            out[i] = shifter.Process(static_cast<float>(0.5 * std::sin(2 * M_PI * 440.0 * i / 44100.0)));
        }
        const double sineRms = 0.5 / std::sqrt(2.0);
        const double wanted = BandRms(out, row.expected, 44100.0, 22050);
        EXPECT_GT(ToDb(wanted / sineRms), -6.0) << row.octaves;
        if (row.octaves != 0.0f) {
            const double original = BandRms(out, 440.0, 44100.0, 22050);
            EXPECT_GT(ToDb(wanted / original), 12.0) << row.octaves;
        }
    }
}

TEST(FxFeedbackReverb, ShorterShifterWindowsPlaySofter) {
    FeedbackPitchShifter shifter;
    shifter.SetLength(4096);
    EXPECT_EQ(shifter.OutputGain(), 1.0f);
    shifter.SetLength(3072);
    EXPECT_EQ(shifter.OutputGain(), 1.0f);
    shifter.SetLength(1024);
    EXPECT_FLOAT_EQ(shifter.OutputGain(), 0.25f / 0.75f * 0.5f + 0.5f);
    // The DSP always plays the full window.
    auto dsp = MakeFeedbackReverb(48000.0f);
    EXPECT_EQ(dsp->Engine().Shifter().Length(), 4096u);
}

// --- sound ---

TEST(FxFeedbackReverb, SpaceTailGrowsWithTime) {
    auto tailEnergy = [](float time) {
        auto dsp = MakeFeedbackReverb(48000.0f);
        dsp->SetParameter(kFeedbackReverbParamType, 0.0f, 0);
        dsp->SetParameter(kFeedbackReverbParamTime, time, 0);
        dsp->SetParameter(kFeedbackReverbParamLevel, 1.0f, 0);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Settle(2.0);  // the level smoother starts from 0
        StereoBuffer in = WhiteNoise(0.5f, r.Frames(1.5));
        for (size_t i = r.Frames(0.01); i < in.size(); ++i) in.left[i] = in.right[i] = 0.0f;
        const StereoBuffer out = r.Render(in);
        return std::pair{StereoEnergy(out, r.Frames(0.51), r.Frames(1.01)),
                         StereoEnergy(out, r.Frames(1.01), r.Frames(1.51))};
    };
    const auto longTail = tailEnergy(1.0f);
    const auto shortTail = tailEnergy(0.0f);
    // Even at Time 0 the two series diffusers ring on with their own decay (about
    // -100 dB/s: gain 0.52 per 56 ms loop), so the first half second after the burst
    // differs by about 17 dB; from then on the network's decay time dominates.
    EXPECT_GE(10.0 * std::log10(longTail.first / shortTail.first), 15.0);
    EXPECT_GE(10.0 * std::log10(longTail.second / shortTail.second), 50.0);
}

TEST(FxFeedbackReverb, LevelRisesFromZeroOnceAndSurvivesResets) {
    auto dsp = MakeFeedbackReverb(48000.0f);
    EXPECT_EQ(dsp->Engine().SmoothedLevel(), 0.0f);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(3.0);  // 2250 ticks: within 0.1 % of the target
    EXPECT_NEAR(dsp->Engine().SmoothedLevel(), 1.0f, 1e-3);
    dsp->Reset();
    EXPECT_NEAR(dsp->Engine().SmoothedLevel(), 1.0f, 1e-3);
}

TEST(FxFeedbackReverb, FeedbackTypesStayFiniteUnderFullScaleNoise) {
    for (float type : {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}) {
        auto dsp = MakeFeedbackReverb(48000.0f);
        dsp->SetParameter(kFeedbackReverbParamType, type, 0);
        dsp->SetParameter(kFeedbackReverbParamTime, 1.0f, 0);
        dsp->SetParameter(kFeedbackReverbParamLevel, 1.0f, 0);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        const StereoBuffer out = r.Render(WhiteNoise(1.0f, r.Frames(10.0)));
        EXPECT_TRUE(AllFinite(out)) << type;
        EXPECT_GT(Rms(out.left, r.Frames(9.0)), 1e-3) << type;
    }
}

TEST(FxFeedbackReverb, RiserAndSubmarineFeedBackAnOctaveAway) {
    // A 300 Hz burst: the tail carries the shifted octave relative to 300 Hz far more
    // than the Space's (which has no feedback).
    auto octaveShare = [](float type, double octave) {
        auto dsp = MakeFeedbackReverb(48000.0f);
        dsp->SetParameter(kFeedbackReverbParamType, type, 0);
        dsp->SetParameter(kFeedbackReverbParamTime, 0.3f, 0);
        FxRenderer r(DspBlock(*dsp), 48000.0);
        r.Settle(2.0);
        StereoBuffer in = Sine(300.0, 0.5f, 48000.0, r.Frames(2.0));
        for (size_t i = r.Frames(0.3); i < in.size(); ++i) in.left[i] = in.right[i] = 0.0f;
        const StereoBuffer out = r.Render(in);
        const double shifted = Goertzel(out.left, octave, 48000.0, r.Frames(0.6), r.Frames(1.2));
        const double base = Goertzel(out.left, 300.0, 48000.0, r.Frames(0.6), r.Frames(1.2));
        return ToDb(shifted / base);
    };
    EXPECT_GT(octaveShare(1.0f / 3.0f, 600.0) - octaveShare(0.0f, 600.0), 15.0);
    EXPECT_GT(octaveShare(2.0f / 3.0f, 150.0) - octaveShare(0.0f, 150.0), 15.0);
}

TEST(FxFeedbackReverb, StaysFiniteAtTheLowestHostRate) {
    for (float type : {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}) {
        auto dsp = MakeFeedbackReverb(8000.0f);
        dsp->SetParameter(kFeedbackReverbParamType, type, 0);
        dsp->SetParameter(kFeedbackReverbParamTime, 1.0f, 0);
        FxRenderer r(DspBlock(*dsp), 8000.0);
        const StereoBuffer out = r.Render(WhiteNoise(1.0f, r.Frames(5.0)));
        EXPECT_TRUE(AllFinite(out)) << type;
        EXPECT_GT(Rms(out.left, r.Frames(4.0)), 1e-3) << type;
    }
}

TEST(FxFeedbackReverb, DryWetUsesTheSplitLaw) {
    const struct {
        float dryWet, wet, dry;
    } rows[] = {{0.2f, 0.3f, 0.9f}, {0.5f, 0.75f, 0.75f}, {1.0f, 1.0f, 0.0f}};
    for (const auto& row : rows) {
        auto dsp = MakeFeedbackReverb(44100.0f, row.dryWet);
        FxRenderer r(DspBlock(*dsp), 44100.0);
        r.Settle(0.2);
        EXPECT_NEAR(dsp->Common().smoothed[kLaneDryWet], row.wet, 1e-4) << row.dryWet;
        EXPECT_NEAR(dsp->Common().smoothed2[kLaneSplitDry], row.dry, 1e-4) << row.dryWet;
    }
}

TEST(FxFeedbackReverb, ProcessStoresLikeProcessReplacing) {
    auto a = MakeFeedbackReverb(48000.0f);
    auto b = MakeFeedbackReverb(48000.0f);
    StereoBuffer inA = WhiteNoise(0.5f, 2048);
    StereoBuffer inB = inA;
    StereoBuffer outA = Dc(0.25f, 2048);
    StereoBuffer outB(2048);
    float* ia[2] = {inA.left.data(), inA.right.data()};
    float* ib[2] = {inB.left.data(), inB.right.data()};
    float* oa[2] = {outA.left.data(), outA.right.data()};
    float* ob[2] = {outB.left.data(), outB.right.data()};
    a->Process(ia, oa, 2048);
    b->ProcessReplacing(ib, ob, 2048);
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_EQ(outA.right, outB.right);
}

TEST(FxFeedbackReverb, ResetSilencesTheTail) {
    auto dsp = MakeFeedbackReverb(48000.0f);
    dsp->SetParameter(kFeedbackReverbParamTime, 1.0f, 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Render(WhiteNoise(0.5f, r.Frames(2.0)));
    dsp->Reset();
    r.Settle(0.1);
    const StereoBuffer out = r.Render(Silence(r.Frames(1.0)));
    EXPECT_EQ(Rms(out.left), 0.0);
    EXPECT_EQ(Rms(out.right), 0.0);
}

TEST(FxFeedbackReverb, LinesFollowTheAttachedWorkArea) {
    // The unit alternates two areas: after AttachWorkArea the effect must work only in the new one.
    FxWorkArea* other = CreateSharedWork();
    ASSERT_NE(other, nullptr);
    auto dsp = MakeFeedbackReverb(48000.0f);
    FxWorkArea* first = dsp->GetWorkArea();
    dsp->AttachWorkArea(other);
    dsp->InitState();
    dsp->SetSampleRate(48000.0f);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i) dsp->SetParameter(i, dsp->GetParameterDefault(i), 0);
    PrepareDsp(*dsp, 48000.0f);
    std::memset(first->effectMemory, 0x5A, kFxEffectMemoryBytes);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    const StereoBuffer out = r.Render(WhiteNoise(0.5f, r.Frames(1.0)));
    EXPECT_TRUE(AllFinite(out));
    EXPECT_GT(Rms(out.left, r.Frames(0.5)), 1e-3);
    size_t touched = 0;
    for (size_t i = 0; i < kFxEffectMemoryBytes; ++i) touched += first->effectMemory[i] != 0x5A;
    EXPECT_EQ(touched, 0u);
    dsp->AttachWorkArea(first);  // leave the DSP on the area it frees
    FreeSharedWork(other);
}
