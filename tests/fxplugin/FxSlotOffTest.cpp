// Through the built plug-in: switching unit 1 off in the middle of a held chord
// runs the effect's bypass fade instead of cutting it. No sample step after the
// switch is larger than the largest of the 100 ms before it (or of the dry chord
// it fades to), and once the fade is over the output is exactly that of the same
// chord with the slot off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "FxPluginRig.h"
#include "effects/EffectTypeTable.h"

namespace halvo::test {
namespace {

using pelm::synth::EffectTypeTable;
using pelm::synth::kEffectTypeCount;
using pelm::synth::kFxParamOnOff;

float LargestStep(const std::vector<float>& x, size_t begin, size_t end) {
    float most = 0.0f;
    for (size_t i = std::max<size_t>(begin, 1); i < end; ++i) most = std::max(most, std::fabs(x[i] - x[i - 1]));
    return most;
}

class FxSlotOff : public ::testing::TestWithParam<int32_t> {};

TEST_P(FxSlotOff, SwitchingOffDuringAChordFadesToTheDrySignal) {
    const int32_t type = GetParam();
    FxPluginRig wet, dry;
    ASSERT_TRUE(wet.Open(type, OwnSetting::kFactory));
    ASSERT_TRUE(dry.Open(type, OwnSetting::kFactory, false));
    if (wet.Host().GetParameter(kUnit1Param + kFxParamOnOff) != 0.0f) GTEST_SKIP() << "the factory program is off";
    for (FxPluginRig* rig : {&wet, &dry}) {
        rig->Chord(true);
        rig->Render(0.6);
    }
    const size_t off = wet.Take().left.size();
    wet.Host().SetParameter(kUnit1Param + kFxParamOnOff, 1.0f);
    wet.Render(0.3);
    dry.Render(0.3);

    const size_t window = wet.Frames(0.1);
    for (auto channel : {&StereoTake::left, &StereoTake::right}) {
        const std::vector<float>& x = wet.Take().*channel;
        const std::vector<float>& y = dry.Take().*channel;
        // A smoothing effect (a drive's tone filter, the Decimator's damping) has smaller
        // steps than the dry chord it fades to: the dry chord's own steps are allowed too.
        const float before = std::max(LargestStep(x, off - window, off), LargestStep(y, off, off + window));
        const float after = LargestStep(x, off, off + window);
        EXPECT_LE(after, before) << "step after switching off";
        // 30 ms of fade, then the slot stops: from 50 ms on the output is the dry chord.
        for (size_t i = off + wet.Frames(0.05); i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << "sample " << i - off;
    }
}

std::string TypeName(const ::testing::TestParamInfo<int32_t>& info) {
    std::string name = EffectTypeTable[info.param].lcd;
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, 'x');
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FxSlotOff, ::testing::Range(0, kEffectTypeCount), TypeName);

}  // namespace
}  // namespace halvo::test
