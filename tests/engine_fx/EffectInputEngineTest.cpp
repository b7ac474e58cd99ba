// The effect-input edition's engine: the host's stereo input in every active
// lane's mixer sum and in the external signal processor's input, by lane
// route, with its gain and clip; the output gain; and input that is not a
// number or out of range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

#include "engine/EngineParams.h"
#include "engine/VoiceEngine.h"
#include "engine/JackIds.h"
#include "support/AudioMeasure.h"

namespace halvo::test {
namespace {

namespace z = pelm::synth;
using pelm::synth::halvo::VoiceEngine;

constexpr float kRate = 44100.0f;
// The white-noise floor the mixer always adds (0.0001 of the noise).
constexpr float kNoiseFloor = 0.0001f;
// Parameter value of a linear input or output gain: 10^((60 v - 48) / 20).
float GainParam(float gain) { return static_cast<float>((20.0 * std::log10(gain) + 48.0) / 60.0); }

struct Input {
    std::vector<float> left, right;
};
using Stereo = Input;

Input Sine(int32_t frames, float amplitude, double hz, bool left, bool right) {
    Input in;
    in.left.assign(static_cast<size_t>(frames), 0.0f);
    in.right.assign(static_cast<size_t>(frames), 0.0f);
    for (int32_t i = 0; i < frames; ++i) {
        const auto s = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
        if (left) in.left[static_cast<size_t>(i)] = s;
        if (right) in.right[static_cast<size_t>(i)] = s;
    }
    return in;
}

// Renders the input (ProcessReplacing, or Process into a buffer of ones) in blocks.
Stereo Render(VoiceEngine& dsp, const Input& in, bool adding = false, int32_t block = 256) {
    const auto frames = static_cast<int32_t>(in.left.size());
    Stereo out;
    out.left.assign(in.left.size(), adding ? 1.0f : 0.0f);
    out.right.assign(in.right.size(), adding ? 1.0f : 0.0f);
    for (int32_t done = 0; done < frames; done += block) {
        const int32_t n = std::min(block, frames - done);
        const float* inputs[2] = {in.left.data() + done, in.right.data() + done};
        float* outputs[2] = {out.left.data() + done, out.right.data() + done};
        if (adding) dsp.Process(inputs, outputs, n);
        else dsp.ProcessReplacing(inputs, outputs, n);
    }
    return out;
}

// One sample of a constant input.
void Step(VoiceEngine& dsp, float left, float right) {
    const float* inputs[2] = {&left, &right};
    float l = 0.0f, r = 0.0f;
    float* outputs[2] = {&l, &r};
    dsp.ProcessReplacing(inputs, outputs, 1);
}

// Oscillators silent, so the mixer sum is the input plus the noise floor.
void SilenceOscillators(VoiceEngine& dsp) {
    dsp.SetParameter(0, z::kParamVco1Level, 0.0f);
    dsp.SetParameter(0, z::kParamVco2Level, 0.0f);
}

float Routed(int32_t route, float left, float right) {
    switch (route) {
        case 0: return left + right;
        case 1: return left;
        case 2: return right;
        default: return 0.0f;
    }
}

TEST(EffectInputEngine, StartsWithTheInputOnAndTheGainsAtAQuarter) {
    VoiceEngine dsp(kRate, 1);
    EXPECT_EQ(dsp.ExtAudioInOn(), 1);
    EXPECT_EQ(dsp.EspAudioInOn(), 1);
    EXPECT_EQ(dsp.ExtInputGain(), 0.25f);
    EXPECT_EQ(dsp.ExtOutputGain(), 0.25f);
}

// Unison voices lay lanes out left, right and both; every active lane's mixer
// sum takes its route's share of the input, inactive lanes nothing.
TEST(EffectInputEngine, EachActiveLaneMixesTheInputOfItsRoute) {
    struct Case {
        int32_t unison;
        int32_t extAudioIn;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{3, 0}}) {
        SCOPED_TRACE(testing::Message() << "unison " << c.unison << " ext in " << c.extAudioIn);
        VoiceEngine dsp(kRate, 1);
        SilenceOscillators(dsp);
        dsp.SetParameter(0, z::kParamPolyVoices, 3.0f / 32.0f);  // four voices: one block
        dsp.SetParameter(0, z::kParamUnisonVoices, static_cast<float>(c.unison - 1) / 16.0f);
        dsp.SetParameter(0, z::kParamExtAudioIn, c.extAudioIn ? 1.0f : 0.0f);
        dsp.SetParameter(0, z::kParamExtAudioInputGain, GainParam(1.0f));
        const float gain = dsp.ExtInputGain();
        dsp.NoteOn(0, 60, 100);
        std::set<int32_t> routes;
        for (int i = 0; i < 64; ++i) {
            const float left = 0.5f * std::sin(0.1f * i), right = 0.25f * std::cos(0.07f * i);
            Step(dsp, left, right);
            const auto& block = dsp.Block(0);
            const uint32_t active = z::ActiveLaneBits(block);
            for (int32_t lane = 0; lane < 4; ++lane) {
                if (!(active & (1u << lane))) {
                    EXPECT_EQ(block.mixerSum[lane], 0.0f) << "inactive lane " << lane;
                    continue;
                }
                routes.insert(block.laneRoute[lane]);
                const float expected = c.extAudioIn ? Routed(block.laneRoute[lane], left * gain, right * gain) : 0.0f;
                EXPECT_NEAR(block.mixerSum[lane], expected, 1.5f * kNoiseFloor) << "lane " << lane << " sample " << i;
            }
        }
        if (c.unison == 3) {
            EXPECT_EQ(routes, (std::set<int32_t>{0, 1, 2}));
        }
    }
}

// Gain and clip as a sample enters the voices, for ordinary and bad samples:
// a NaN enters as 0, infinities and huge values clip, denormals vanish.
TEST(EffectInputEngine, InputSamplesEnterScaledAndClipped) {
    struct Case {
        float sample;
        float gain;  // 0: the initial gain
        float enters;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.9f, 2.0f, 1.0f},  {0.9f, 0.0f, 0.225f},     {-0.9f, 2.0f, -1.0f}, {-0.5f, 0.0f, -0.125f},
        {nan, 2.0f, 0.0f},   {-nan, 0.0f, 0.0f},       {inf, 0.0f, 1.0f},    {-inf, 2.0f, -1.0f},
        {FLT_MAX, 0.0f, 1.0f}, {-FLT_MAX, 2.0f, -1.0f}, {1e-38f, 2.0f, 0.0f}, {1e-9f, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sample " << c.sample << " gain " << c.gain);
        VoiceEngine dsp(kRate, 1);
        SilenceOscillators(dsp);
        if (c.gain > 0.0f) dsp.SetParameter(0, z::kParamExtAudioInputGain, GainParam(c.gain));
        dsp.NoteOn(0, 60, 100);
        Step(dsp, c.sample, 0.0f);
        Step(dsp, c.sample, 0.0f);  // the note has started
        const auto& block = dsp.Block(0);
        ASSERT_EQ(block.laneRoute[0], 0);
        EXPECT_NEAR(block.mixerSum[0], c.enters, 1e-4f + kNoiseFloor);
    }
}

// Measures the ESP amplifier output of every lane over a sine input.
std::vector<double> EspLaneLevels(VoiceEngine& dsp, const Input& in) {
    std::vector<std::vector<float>> lanes(4);
    for (size_t i = 0; i < in.left.size(); ++i) {
        Step(dsp, in.left[i], in.right[i]);
        for (int32_t lane = 0; lane < 4; ++lane) lanes[lane].push_back(dsp.Block(0).espAmpOut[lane]);
    }
    std::vector<double> levels;
    for (const auto& lane : lanes) levels.push_back(Rms(lane, lane.size() / 2));
    return levels;
}

// The ESP hears the routed input on top of its patched source (here a
// constant, which its input high-pass removes), only while its switch is on.
TEST(EffectInputEngine, TheEspHearsTheRoutedInput) {
    struct Case {
        bool left, right;
        int32_t espAudioIn;
    };
    for (const Case c : {Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 1}, Case{true, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << " right " << c.right << " esp in " << c.espAudioIn);
        VoiceEngine dsp(kRate, 1);
        dsp.SetParameter(0, z::kParamPolyVoices, 3.0f / 32.0f);
        dsp.SetParameter(0, z::kParamUnisonVoices, 2.0f / 16.0f);  // three lanes: left, right, both
        dsp.SetParameter(0, z::kParamEspSignalLevel, 0.5f);
        dsp.SetParameter(0, z::kParamEspAudioIn, static_cast<float>(c.espAudioIn));
        dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackEspSignalIn, 1);
        dsp.NoteOn(0, 60, 100);
        const std::vector<double> levels = EspLaneLevels(dsp, Sine(8820, 0.5f, 220.0, c.left, c.right));
        const auto& block = dsp.Block(0);
        for (int32_t lane = 0; lane < 3; ++lane) {
            const int32_t route = block.laneRoute[lane];
            const bool hears = c.espAudioIn && ((route != 2 && c.left) || (route != 1 && c.right));
            if (hears) EXPECT_GT(levels[lane], 0.005) << "lane " << lane << " route " << route;
            else EXPECT_LT(levels[lane], 0.0005) << "lane " << lane << " route " << route;
        }
    }
}

// "ESP Audio In" feeds the processor only while "ESP SIGNAL IN" has a cable:
// without one the processor does not run, whatever reaches the host input,
// and it stops again once the cable is pulled.
TEST(EffectInputEngine, TheEspRunsOnlyWhileItsSignalInputHasACable) {
    VoiceEngine dsp(kRate, 1);
    dsp.SetParameter(0, z::kParamPolyVoices, 3.0f / 32.0f);
    dsp.SetParameter(0, z::kParamUnisonVoices, 2.0f / 16.0f);
    dsp.SetParameter(0, z::kParamEspSignalLevel, 0.5f);
    ASSERT_EQ(dsp.EspAudioInOn(), 1);
    dsp.NoteOn(0, 60, 100);
    const Input in = Sine(8820, 0.5f, 220.0, true, true);
    auto loudest = [](const std::vector<double>& levels) { return *std::max_element(levels.begin(), levels.end()); };

    EXPECT_EQ(loudest(EspLaneLevels(dsp, in)), 0.0) << "never patched";
    EXPECT_FALSE(dsp.Esp().Active());

    dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackEspSignalIn, 1);
    EXPECT_GT(loudest(EspLaneLevels(dsp, in)), 0.005) << "patched";

    dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackEspSignalIn, 0);
    EXPECT_EQ(loudest(EspLaneLevels(dsp, in)), 0.0) << "unplugged";
    EXPECT_FALSE(dsp.Esp().Active());
}

// Notes held on silent oscillators: the input alone is heard, scaled by the
// output gain before the output clip.
TEST(EffectInputEngine, TheOutputGainScalesTheFinalOutputBeforeTheClip) {
    const Input in = Sine(22050, 1.0f, 440.0, true, true);
    auto render = [&](float outputGain) {
        VoiceEngine dsp(kRate, 1);
        SilenceOscillators(dsp);
        dsp.SetParameter(0, z::kParamExtAudioInputGain, 1.0f);  // +12 dB
        if (outputGain > 0.0f) dsp.SetParameter(0, z::kParamExtAudioOutputGain, GainParam(outputGain));
        dsp.SetParameter(0, z::kParamPolyVoices, 7.0f / 32.0f);  // eight voices take the input eight times
        for (uint32_t note = 60; note < 68; ++note) dsp.NoteOn(0, note, 100);
        return std::make_pair(Render(dsp, in), dsp.ExtOutputGain());
    };
    const auto [quarter, quarterGain] = render(0.0f);  // the initial 0.25
    ASSERT_EQ(quarterGain, 0.25f);
    EXPECT_GT(Goertzel(quarter.left, 440.0, kRate, 11025), 0.01);
    float peak = 0.0f;
    for (float s : quarter.left) peak = std::max(peak, std::fabs(s));
    ASSERT_GT(peak, 0.25f / 3.981f) << "too quiet to reach the clip at +12 dB";
    for (const float gain : {1.0f, 3.981f}) {
        SCOPED_TRACE(gain);
        const auto [out, applied] = render(gain);
        bool clipped = false;
        for (size_t i = 0; i < out.left.size(); ++i) {
            const float expected = std::clamp(quarter.left[i] / 0.25f * applied, -1.0f, 1.0f);
            ASSERT_NEAR(out.left[i], expected, 2e-6f) << i;
            clipped |= std::fabs(out.left[i]) == 1.0f;
        }
        EXPECT_EQ(clipped, gain > 2.0f);
    }
}

// Both entries render the same; Process adds. A silent input changes nothing:
// the render equals the one with both inputs switched off, bit for bit.
TEST(EffectInputEngine, ASilentInputChangesNothing) {
    auto make = [](bool inputsOn) {
        auto dsp = std::make_unique<VoiceEngine>(kRate, 1);
        dsp->SetParameter(0, z::kParamPolyVoices, 3.0f / 32.0f);
        dsp->SetParameter(0, z::kParamUnisonVoices, 2.0f / 16.0f);
        dsp->SetParameter(0, z::kParamEspSignalLevel, 0.7f);
        dsp->ConnectJacks(0, z::kJackEspAmpOut, z::kJackExtSignalIn, 1);
        dsp->ConnectJacks(0, z::kJackMgTriOut, z::kJackEspSignalIn, 1);
        dsp->SetParameter(0, z::kParamExtAudioIn, inputsOn ? 1.0f : 0.0f);
        dsp->SetParameter(0, z::kParamEspAudioIn, inputsOn ? 1.0f : 0.0f);
        dsp->NoteOn(0, 57, 100);
        return dsp;
    };
    const Input silence = Sine(8192, 0.0f, 1.0, true, true);
    auto on = make(true), off = make(false), adding = make(true);
    const Stereo a = Render(*on, silence), b = Render(*off, silence), c = Render(*adding, silence, true);
    ASSERT_GT(Rms(a.left), 0.01);
    for (size_t i = 0; i < a.left.size(); ++i) {
        ASSERT_EQ(a.left[i], b.left[i]) << i;
        ASSERT_EQ(a.right[i], b.right[i]) << i;
        ASSERT_EQ(c.left[i], 1.0f + a.left[i]) << i;
    }
    // A host without input buffers plays silence.
    auto unconnected = make(true);
    Stereo d;
    d.left.assign(a.left.size(), 0.0f);
    d.right.assign(a.right.size(), 0.0f);
    float* channels[2] = {d.left.data(), d.right.data()};
    unconnected->ProcessReplacing(nullptr, channels, static_cast<int32_t>(d.left.size()));
    EXPECT_EQ(d.left, a.left);
    // A block of no samples renders nothing.
    float l = 5.0f, r = 5.0f;
    float* outputs[2] = {&l, &r};
    const float* inputs[2] = {&l, &r};
    on->ProcessReplacing(inputs, outputs, 0);
    EXPECT_EQ(l, 5.0f);
}

// Seconds of NaN bursts, infinities, huge values and denormals with notes
// held: the output stays finite, and once the input is clean again the voices
// sound as they do for an engine that never saw bad input.
TEST(EffectInputEngine, BadInputNeverPoisonsTheVoices) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[] = {nan, inf, -inf, FLT_MAX, -FLT_MAX, 1e-40f, -1e-45f, nan};
    auto make = [] {
        auto dsp = std::make_unique<VoiceEngine>(kRate, 1);
        dsp->SetParameter(0, z::kParamPolyVoices, 3.0f / 32.0f);
        dsp->SetParameter(0, z::kParamLpfPeak, 0.9f);
        dsp->SetParameter(0, z::kParamEspSignalLevel, 1.0f);
        dsp->ConnectJacks(0, z::kJackEspAmpOut, z::kJackExtSignalIn, 1);
        dsp->ConnectJacks(0, z::kJackWheelOut, z::kJackEspSignalIn, 1);
        for (uint32_t note : {48u, 55u, 64u}) dsp->NoteOn(0, note, 100);
        return dsp;
    };
    auto dsp = make();
    Input in = Sine(3 * 44100, 0.5f, 330.0, true, true);
    for (size_t i = 0; i < in.left.size(); ++i) {
        if ((i / 2048) % 2 == 0) continue;  // bursts of bad samples between clean stretches
        in.left[i] = bad[(i / 7) % std::size(bad)];
        in.right[i] = bad[(i / 5) % std::size(bad)];
    }
    const Stereo out = Render(*dsp, in);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;

    const Input clean = Sine(44100, 0.5f, 330.0, true, true);
    auto reference = make();
    Render(*reference, Sine(3 * 44100, 0.5f, 330.0, true, true));
    const Stereo after = Render(*dsp, clean), expected = Render(*reference, clean);
    const double level = Rms(after.left, 22050), expectedLevel = Rms(expected.left, 22050);
    ASSERT_GT(expectedLevel, 0.01);
    EXPECT_NEAR(ToDb(level / expectedLevel), 0.0, 1.0);
}

}  // namespace
}  // namespace halvo::test
