// The browser open while the plug-in plays: rows clicked (each loads a
// sound), the columns scrolled, the audition started and stopped and slots
// filled from the context menu on the test thread, while an audio thread
// plays notes and MIDI program changes through the slots, and the library is
// rebuilt now and then, for HALVO_STRESS_SECONDS.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "BrowserRig.h"
#include "stress/StressSupport.h"

namespace halvo::test {
namespace {

using Browser = pelm::synth::SoundBrowserLayer;

TEST_F(BrowserRig, ClicksScrollsAndRebuildsRaceTheAudioThreadsNotesAndProgramChanges)
{
    WriteLibrary();
    OpenBrowser();
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        Sequence random(5);
        std::vector<float> left, right;
        while (!stop.load()) {
            const uint8_t note = static_cast<uint8_t>(48 + random.Below(24));
            host->SendMidi({{{0x90, note, 100}, 0}, {{0xC0, static_cast<uint8_t>(random.Below(6)), 0}, 0}});
            host->ProcessReplacing(256, left, right);
            host->SendMidi({{{0x80, note, 0}, 0}});
            host->ProcessReplacing(256, left, right);
            for (float sample : left)
                if (!std::isfinite(sample))
                    finite.store(false);
        }
    });

    Sequence random(9);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end || rounds < 10) {
        ScrollProgram(static_cast<int32_t>(random.Below(8)));
        const int32_t top = List(Browser::kProgramList).GetTopRow();
        ClickRow(Browser::kProgramList, top + static_cast<int32_t>(random.Below(13)));
        if (random.OneIn(3))
            PressButton(Browser::kPlayButton);
        if (random.OneIn(4)) {
            menus.ChooseId(Browser::kMenuFirstSlot + random.Below(6));
            RightClickRow(Browser::kProgramList, top + static_cast<int32_t>(random.Below(13)));
        }
        if (random.OneIn(5))
            Key(random.OneIn(2) ? kVkDown : kVkUp);
        if (random.OneIn(8))
            Library().Reload();
        if (random.OneIn(6))
            Choose(random.OneIn(2) ? "All" : "Program Change", "All");
        Tick();
        ++rounds;
    }
    stop.store(true);
    audio.join();
    EXPECT_TRUE(finite.load());
    // The library and the browser still agree after all of it.
    EXPECT_EQ(Library().GetSoundCount(), kFactorySounds + kUserSounds);
    Choose("All", "All");
    EXPECT_EQ(List(Browser::kProgramList).GetItemCount(), kFactorySounds + kUserSounds);
}

}  // namespace
}  // namespace halvo::test
