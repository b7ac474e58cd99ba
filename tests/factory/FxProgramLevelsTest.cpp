// The factory effect programs change the colour of a sound, not its loudness:
// on a chord each stays within 2 dB of the dry input and never reaches full
// scale, and the measurement that the start-up bank tool runs sees a loud one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/factory/FactoryFxLevels.h"

namespace pelm::z4410::factory {
namespace {

TEST(FxProgramLevels, EveryFactoryProgramStaysWithinTwoDecibelsOfItsDryInput) {
    FxProgramMaker fx;
    ASSERT_TRUE(fx.IsReady());
    EXPECT_EQ(FxProgramLevelErrors(fx), std::vector<std::string>{});
}

TEST(FxProgramLevels, TheMeasurementHearsGainAndFullScale) {
    FxProgramMaker fx;
    FxProgramBytes program{};
    std::vector<std::string> problems;
    ASSERT_TRUE(fx.Make({"Plus Six", 0, {Reading("Output Gain", "6.000")}}, program, problems));
    ASSERT_TRUE(problems.empty()) << problems.front();
    const FxProgramLevel loud = MeasureFxProgramLevel(program);
    EXPECT_NEAR(loud.gainDb, 6.0, 0.05);
    EXPECT_EQ(loud.fullScale, 0);
    // The Talking Modulator's four formants add up without normalisation: at
    // Resonance 65 and no output trim the chord reaches full scale.
    ASSERT_TRUE(fx.Make({"Loud Vowels", 8, {Reading("Sweep Mode", "LFO"), Reading("LFO Freq", "0.400"),
                                             Reading("Resonance", "65.0")}},
                        program, problems));
    const FxProgramLevel vowels = MeasureFxProgramLevel(program);
    EXPECT_GT(vowels.gainDb, 6.0);
    EXPECT_GT(vowels.fullScale, 0);
}

}  // namespace
}  // namespace pelm::z4410::factory
