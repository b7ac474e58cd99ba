// The four-band EQ panel's curve against a writer: one thread moves the
// bands through the unit and plays blocks while the test thread ticks the
// editor, whose panel reads the running equaliser's coefficients at every
// change, for HALVO_STRESS_SECONDS. Every band the graph is given is one
// the equaliser ran, never a mix of two.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "FxEditorRig.h"
#include "fxeditor/FourBandEqPanel.h"
#include "gui/GuiEqGraph.h"
#include "stress/StressSupport.h"

namespace halvo::test {
namespace {

using pelm::synth::fx::FourBandEqPanel;

constexpr int32_t kBands = 4;
// Two gains and two frequencies; a band runs any of the four pairs.
constexpr float kGains[2] = {0.2f, 0.8f};
constexpr float kFreqs[2] = {0.3f, 0.6f};

bool SameCoefficients(const GuiEqBand& a, const GuiEqBand& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

TEST_F(FxEditorRig, EqCurveReadsRaceTheBandWriterAndTheAudioThread)
{
    OpenEditors();
    auto* panel = OpenPanel<FourBandEqPanel>(6);
    ASSERT_NE(panel, nullptr);
    GuiEqGraph* graph = panel->GetEqGraph();

    GuiEqBand ran[4][kBands];  // pair g + 2f
    for (int32_t pair = 0; pair < 4; ++pair) {
        for (int32_t b = 0; b < kBands; ++b) {
            SetUnitParam(0, 37 + 3 * b, kGains[pair % 2]);
            SetUnitParam(0, 35 + 3 * b, kFreqs[pair / 2]);
        }
        Tick();
        for (int32_t b = 0; b < kBands; ++b)
            ran[pair][b] = graph->GetBand(b);
    }
    ASSERT_FALSE(SameCoefficients(ran[0][1], ran[3][1]));

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        Sequence random(11);
        std::vector<float> left, right;
        while (!stop.load()) {
            const auto band = static_cast<int32_t>(random.Below(kBands));
            SetUnitParam(0, 37 + 3 * band, kGains[random.Below(2)]);
            host->ProcessReplacing(64, left, right);
            SetUnitParam(0, 35 + 3 * band, kFreqs[random.Below(2)]);
            host->ProcessReplacing(64, left, right);
        }
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
    int64_t ticks = 0, unknown = 0;
    while (std::chrono::steady_clock::now() < end || ticks < 50) {
        Tick();
        ++ticks;
        for (int32_t b = 0; b < kBands; ++b) {
            bool known = false;
            for (int32_t pair = 0; pair < 4; ++pair)
                known = known || SameCoefficients(graph->GetBand(b), ran[pair][b]);
            unknown += !known;
        }
    }
    stop.store(true);
    writer.join();
    EXPECT_EQ(unknown, 0) << "of " << ticks << " ticks";
}

}  // namespace
}  // namespace halvo::test
