// The demo of the main command: factory sounds played through the built
// module by the render host, mixed and normalised, and it says what it played;
// it plays its echo out and ends in silence.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/AudioMeasure.h"
#include "support/TestEnvironment.h"
#include "support/WavFile.h"

namespace halvo::test {
namespace {

namespace fs = std::filesystem;

TEST(DemoRender, PlaysAPadABassAndALeadOfFactorySoundsAtMinusOneDbfs) {
    ScopedEnvironment environment;
    environment.UseFoldersInside(environment.root / "common", environment.root / "documents");
    const fs::path out = environment.root / "demo.wav";
    const fs::path said = environment.root / "said.txt";
    const std::string command = std::string("'") + HALVO_RENDER_PATH + "' --demo --float --plugin '" +
                                HALVO_MODULE_PATH + "' '" + out.string() + "' >'" + said.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(said).rdbuf();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
    for (const char* sound : {"Warm Pad", "Round Bass", "Glide Lead"}) EXPECT_NE(text.str().find(sound), std::string::npos) << sound;

    Wav wav;
    ASSERT_TRUE(ReadWav(out, wav));
    const size_t n = wav.left.size();
    ASSERT_GT(n, size_t(44100 * 8));
    EXPECT_LT(n, size_t(44100 * 20));  // eight seconds of music and its tail dying away
    float peak = 0.0f;
    for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(wav.left[i]), std::fabs(wav.right[i])});
    EXPECT_NEAR(20.0 * std::log10(peak), -1.0, 0.01);
    // Every second of the arrangement sounds; the bars where the lead plays are fuller.
    for (int second = 0; second < 8; ++second) {
        const auto a = static_cast<size_t>(second * 44100);
        EXPECT_GT(Rms(wav.left, a, a + 44100), 0.02) << second;
    }
    EXPECT_GT(Rms(wav.left, 44100 * 2, 44100 * 8), Rms(wav.left, 0, 44100 * 2));
    // It ends in silence, not inside the lead's echo: the echo has died away to
    // below -60 dBFS in the half second before the last 100 ms, which are exactly 0.
    const size_t silent = 4410;
    for (size_t i = n - silent; i < n; ++i) {
        ASSERT_EQ(wav.left[i], 0.0f) << "sample " << i << " of " << n;
        ASSERT_EQ(wav.right[i], 0.0f) << "sample " << i << " of " << n;
    }
    float before = 0.0f;
    for (size_t i = n - silent - 22050; i < n - silent; ++i)
        before = std::max({before, std::fabs(wav.left[i]), std::fabs(wav.right[i])});
    EXPECT_LT(20.0 * std::log10(std::max(before, 1e-30f)), -60.0);
}

}  // namespace
}  // namespace halvo::test
