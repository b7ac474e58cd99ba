// The factory effect programs change the colour of a sound, not its loudness:
// on a chord at the level the factory sounds play each stays within 3 dB of
// the dry input and never reaches full scale, and the measurement that the
// start-up bank tool runs sees a loud one.
// The sounds' level is the level while they sound, whatever the pauses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/factory/FactoryFxLevels.h"
#include "tools/factory/FactoryPresetLevels.h"

namespace pelm::synth::factory {
namespace {

TEST(FxProgramLevels, EveryFactoryProgramStaysNearItsDryInputAtTheSoundsLevel) {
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
    // Resonance 65 and no output trim a chord at -12 dBFS reaches full scale.
    ASSERT_TRUE(fx.Make({"Loud Vowels", 8, {Reading("Sweep Mode", "LFO"), Reading("LFO Freq", "0.400"),
                                             Reading("Resonance", "65.0")}},
                        program, problems));
    const FxProgramLevel vowels = MeasureFxProgramLevel(program, -12.0);
    EXPECT_GT(vowels.gainDb, 6.0);
    EXPECT_GT(vowels.fullScale, 0);
}

TEST(PresetLevels, TheActiveLevelIsTheLevelWhileTheSoundPlays) {
    constexpr double kRate = 44100.0;
    // Seconds of a 440 Hz sine at each amplitude, one after another.
    const auto render = [](std::vector<std::pair<double, double>> parts) {
        std::vector<float> x;
        for (const auto& [seconds, amplitude] : parts)
            for (int i = 0; i < static_cast<int>(seconds * kRate); ++i)
                x.push_back(static_cast<float>(amplitude * std::sin(2.0 * M_PI * 440.0 * i / kRate)));
        return x;
    };
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> parts;
        double levelDb;
    } cases[] = {
        {"steady", {{2.0, 0.1}}, -23.01},
        {"pauses do not count", {{1.0, 0.1}, {3.0, 0.0}, {1.0, 0.1}}, -23.01},
        {"a tail 30 dB down does not count", {{1.0, 0.1}, {2.0, 0.00316}}, -23.01},
        {"a passage 6 dB down counts", {{1.0, 0.1}, {1.0, 0.05}}, -25.05},
        {"silence", {{1.0, 0.0}}, -300.0},
    };
    for (const auto& c : cases) {
        const std::vector<float> x = render(c.parts);
        EXPECT_NEAR(ActiveLevelDb(x, x, kRate), c.levelDb, 0.05) << c.what;
    }
}

}  // namespace
}  // namespace pelm::synth::factory
