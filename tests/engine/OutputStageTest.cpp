/*
 * Checks the last stage of the signal path. A pan position from 0 to 2, with 1 as centre, scales a
 * stereo pair. Both pan and output gain clip to ±1. A fade level moves linearly by a fixed step
 * and is squared before it is used as a gain.
 */
#include "engine/OutputStage.h"

#include <gtest/gtest.h>

namespace {

using pelm::synth::ApplyOutputGain;
using pelm::synth::ApplyPan;
using pelm::synth::OutputFade;

TEST(OutputStage, PanGainsAtCentreAndEnds) {
    struct Case {
        float pan, left, right;
    };
    // Centre leaves both sides at unity, and each quarter position expects a quarter of the signal
    // on the far side: 0.5 × 0.25 = 0.125.
    for (const Case c : {Case{1.0f, 0.5f, 0.5f}, Case{0.0f, 0.5f, 0.0f}, Case{2.0f, 0.0f, 0.5f},
                         Case{0.5f, 0.5f, 0.125f}, Case{1.5f, 0.125f, 0.5f}}) {
        const auto out = ApplyPan(0.5f, 0.5f, c.pan);
        EXPECT_FLOAT_EQ(out.left, c.left) << "pan " << c.pan;
        EXPECT_FLOAT_EQ(out.right, c.right) << "pan " << c.pan;
    }
}

TEST(OutputStage, OutputsClipAtUnity) {
    // 3 at centre pan clips to 1, and below 0.9 × 4 = 3.6 clips too.
    const auto panned = ApplyPan(3.0f, -3.0f, 1.0f);
    EXPECT_EQ(panned.left, 1.0f);
    EXPECT_EQ(panned.right, -1.0f);
    const auto out = ApplyOutputGain({0.9f, -0.9f}, 4.0f);
    EXPECT_EQ(out.left, 1.0f);
    EXPECT_EQ(out.right, -1.0f);
}

TEST(OutputStage, FadeInFollowsLevelSquaredOver882Steps) {
    OutputFade fade;
    // A step of 1 / (0.02 × 44100) = 1/882 crosses the whole range in 20 ms at 44.1 kHz; the 2000
    // cap in the loop stops a fade that never arrives.
    fade.SetStep(static_cast<float>(1.0 / (0.02 * 44100.0)));
    fade.SetLevel(0.0f);
    fade.SetFadingOut(false);
    int32_t steps = 0;
    while (fade.Level() < 1.0f && steps < 2000) {
        const float level = fade.Advance();
        ++steps;
        // After n steps the level should be n/882, so the gain is its square, capped at 1 once the
        // level overshoots.
        const float expected = static_cast<float>(steps) / 882.0f;
        EXPECT_NEAR(ApplyOutputGain({1.0f, 1.0f}, level * level).left, std::min(1.0f, expected * expected), 1e-4f);
    }
    // One extra step is allowed for rounding in the float sum.
    EXPECT_GE(steps, 882);
    EXPECT_LE(steps, 883);
}

TEST(OutputStage, FadeOutReachesExactZeroAndStays) {
    OutputFade fade;
    fade.SetStep(static_cast<float>(1.0 / (0.02 * 44100.0)));
    fade.SetLevel(1.0f);
    fade.SetFadingOut(true);
    int32_t steps = 0;
    // The loop needs an exact 0.0, so a fade that only approached zero would hit the cap and fail
    // the step count.
    while (fade.Level() != 0.0f && steps < 2000) {
        fade.Advance();
        ++steps;
    }
    EXPECT_GE(steps, 882);
    EXPECT_LE(steps, 883);
    for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(fade.Advance(), 0.0f);
}

}  // namespace
