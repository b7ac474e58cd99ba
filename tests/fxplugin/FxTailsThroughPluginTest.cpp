// Through the built plug-in: every effect type, with its factory program and
// with all its own parameters at 0 and at 1, after a chord and then silence,
// falls below -150 dBFS and keeps falling within min(2 x its reverb or delay
// time + 5 s, 30 s). Settings that sustain on purpose are named with why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FxPluginRig.h"
#include "effects/EffectTypeTable.h"

namespace halvo::test {
namespace {

using pelm::synth::EffectTypeTable;
using pelm::synth::kEffectTypeCount;

struct TailCase {
    int32_t type;
    OwnSetting own;
};

// A case that sustains on purpose is skipped; one whose decay is slow by its
// settings gets the longest horizon (30 s) instead of min(2 x time + 5 s, 30 s).
struct Exemption {
    int32_t type;
    OwnSetting own;
    const char* reason;
    double horizon = 0.0;  // seconds to wait instead of skipping; 0 skips
};

const Exemption kExempt[] = {
    {3, OwnSetting::kAllZero, "Multi Band Limiter at slope 1: the band gain law holds its last gain"},
    {8, OwnSetting::kAllOne, "Talking Modulator at Resonance 100 is an almost undamped resonator"},
    {10, OwnSetting::kAllZero, "Flanger at -100 % feedback"},
    {10, OwnSetting::kAllOne, "Flanger at 100 % feedback"},
    {11, OwnSetting::kAllOne, "Phaser at full resonance"},
    {13, OwnSetting::kAllZero, "Multitap at -100 % feedback"},
    {13, OwnSetting::kAllOne, "Multitap at 100 % feedback"},
    {14, OwnSetting::kAllZero, "Stereo/Cross Delay at -100 % feedback"},
    {14, OwnSetting::kAllOne, "Stereo/Cross Delay at 100 % feedback"},
    {15, OwnSetting::kAllZero, "LCR BPM Delay at -100 % feedback"},
    {15, OwnSetting::kAllOne, "LCR BPM Delay at 100 % feedback"},
    {17, OwnSetting::kAllZero, "Smooth Hall at High Damp 0 Hz holds its first comb (damping coefficient 1)"},
    {18, OwnSetting::kAllZero, "Wet Plate at High Damp 0 Hz holds its first comb (damping coefficient 1)"},
    {19, OwnSetting::kAllZero, "Dry Plate at High Damp 0 Hz holds its first comb (damping coefficient 1)"},
    {21, OwnSetting::kAllOne, "Feedback Reverb at full feedback"},
    {14, OwnSetting::kFactory, "Stereo Echo repeats every 375 ms (1/16 x 3) at 35 % feedback: 150 dB take 6 s", 30.0},
    {15, OwnSetting::kFactory, "Tempo Echo repeats at note lengths up to 1/1 (2 s) at 25 % feedback", 30.0},
    {16, OwnSetting::kAllOne, "Reverb Time 10 s falls 6 dB/s: 150 dB take 25 s", 30.0},
    {17, OwnSetting::kAllOne, "Reverb Time 10 s falls 6 dB/s: 150 dB take 25 s", 30.0},
    {18, OwnSetting::kAllOne, "Reverb Time 10 s falls 6 dB/s: 150 dB take 25 s", 30.0},
    {19, OwnSetting::kAllOne, "Reverb Time 10 s falls 6 dB/s: 150 dB take 25 s", 30.0},
    {21, OwnSetting::kFactory, "Feedback Space (Time 80) is a long feedback tail", 30.0},
};

const Exemption* ExemptionFor(const TailCase& c) {
    for (const Exemption& e : kExempt) {
        if (e.type == c.type && e.own == c.own) return &e;
    }
    return nullptr;
}

class FxTailsThroughPlugin : public ::testing::TestWithParam<TailCase> {};

TEST_P(FxTailsThroughPlugin, AfterTheChordTheOutputFallsBelowMinus150DbfsAndKeepsFalling) {
    const TailCase c = GetParam();
    const Exemption* exemption = ExemptionFor(c);
    if (exemption && exemption->horizon == 0.0) GTEST_SKIP() << exemption->reason;
    if (exemption) RecordProperty("slow decay", exemption->reason);
    FxPluginRig rig;
    ASSERT_TRUE(rig.Open(c.type, c.own));
    const double horizon = exemption ? exemption->horizon : std::min(2.0 * rig.TailTime(c.type) + 5.0, 30.0);
    rig.Chord(true);
    rig.Render(0.5);
    rig.Chord(false);
    rig.Render(horizon);

    const StereoTake& take = rig.Take();
    const size_t end = take.left.size();
    const size_t second = rig.Frames(1.0);
    // The factory program lets the chord through (some settings at 0 mute it).
    if (c.own == OwnSetting::kFactory) {
        ASSERT_GT(take.PeakOver(0, rig.Frames(0.5)), 0.01f) << "the chord must sound";
    }
    const float last = take.PeakOver(end - second, end);
    const float before = take.PeakOver(end - 2 * second, end - second);
    EXPECT_LT(last, 3.1622777e-8f) << "after " << horizon << " s";  // -150 dBFS
    EXPECT_LE(last, before) << "after " << horizon << " s";
}

std::vector<TailCase> AllCases() {
    std::vector<TailCase> cases;
    for (int32_t type = 0; type < kEffectTypeCount; ++type) {
        for (OwnSetting s : {OwnSetting::kFactory, OwnSetting::kAllZero, OwnSetting::kAllOne}) cases.push_back({type, s});
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TailCase>& info) {
    std::string name = EffectTypeTable[info.param.type].lcd;
    name += info.param.own == OwnSetting::kFactory ? "_Factory" : info.param.own == OwnSetting::kAllZero ? "_OwnAt0" : "_OwnAt1";
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)) && ch != '_'; }, 'x');
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FxTailsThroughPlugin, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace halvo::test
