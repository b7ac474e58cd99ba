// The effect editors' close against their tick: one thread closes and opens
// both unit editors in the synthesizer's window, a second ticks them, a third
// switches the units' effect types and marks parameters through the units
// while the audio thread plays, for HALVO_STRESS_SECONDS.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "FxEditorRig.h"
#include "effects/EffectTypeTable.h"
#include "stress/StressSupport.h"

namespace halvo::test {
namespace {

TEST_F(FxEditorRig, CloseAndOpenRaceTheTickTypeChangesAndTheAudioThread)
{
    OpenEditors();
    Tick();
    std::atomic<bool> stop{false};
    std::atomic<int> ticks{0};

    std::thread ticker([&] {
        Sequence random(3);
        while (!stop.load()) {
            for (int32_t unit = 0; unit < 2; ++unit)
                FxEditor(unit)->IdleEmbedded();
            ++ticks;
            // The refresh thread rests between ticks. Without a rest this
            // thread takes the UI lock back at once and a close waiting for it
            // seldom gets in; a rest of random length still lets ticks fall at
            // any point of a close or an open.
            std::this_thread::sleep_for(std::chrono::microseconds(20 + random.Below(300)));
        }
    });
    std::thread unitThread([&] {
        Sequence random(5);
        std::vector<float> left, right;
        while (!stop.load()) {
            const int32_t unit = static_cast<int32_t>(random.Below(2));
            SetUnitParam(unit, 15, TypeValue(static_cast<int32_t>(random.Below(22))));
            for (int32_t p : {1, 2, 3, 5, 6})
                SetUnitParam(unit, p, random.Unit());
            host->SendMidi({{{0x90, static_cast<uint8_t>(48 + random.Below(24)), 100}, 0}});
            host->ProcessReplacing(256, left, right);
        }
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end || rounds < 20 || ticks.load() < 20) {
        for (int32_t unit = 0; unit < 2; ++unit) {
            int32_t x = 0, y = 0;
            FxEditor(unit)->GetPanelOrigin(&x, &y);
            FxEditor(unit)->CloseEmbedded();
            EXPECT_EQ(FxPanel(unit), nullptr);
            ASSERT_TRUE(FxEditor(unit)->OpenEmbedded(x, y, editor->GetHandle(), editor));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        ++rounds;
    }
    stop.store(true);
    ticker.join();
    unitThread.join();

    // Once the race is over each panel follows its unit again.
    Tick();
    Tick();
    for (int32_t unit = 0; unit < 2; ++unit) {
        ASSERT_NE(FxPanel(unit), nullptr);
        EXPECT_EQ(FxPanel(unit)->GetEffectId(), fxprobe::EffectType(Unit(unit)));
        EXPECT_EQ(editor->GetLayerIndex(FxPanel(unit)) >= 0, true);
    }
}

}  // namespace
}  // namespace halvo::test
