// The editor's whole life against a playing plug-in: an audio thread renders
// with notes, controllers, MIDI program changes that load factory sounds and
// host automation, while the test thread opens the editor, clicks on it,
// ticks it and closes it again, up to 200 times within HALVO_STRESS_SECONDS.
// Every other cycle the editor ticks on its own refresh thread, as in a host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "PanelRig.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiKnob.h"
#include "library/SoundDatasource.h"
#include "stress/StressSupport.h"
#include "support/ScreenKeyboardPoint.h"

namespace halvo::test {
namespace {

using pelm::synth::NormToStep;
namespace panel = pelm::synth::halvo::panel;

constexpr int kMaxCycles = 200;
constexpr int kMinCycles = 5;
constexpr int kProgramSlots = 8;

TEST_F(PanelRig, OpenClickTickCloseRacesAPlayingPluginWithProgramChanges)
{
    // The factory sounds, on the first MIDI programs.
    env.Set("HALVO_COMMON_DATA_DIR", HALVO_BUILD_DATA_DIR);
    host = OpenHost(&ModuleEditorEntry);
    editor = dynamic_cast<HalvoEditor*>(Plugin(*host)->getEditor());
    ASSERT_NE(editor, nullptr);
    pelm::synth::SoundDatasource* library = Synth()->GetSoundDatasource();
    ASSERT_NE(library, nullptr);
    ASSERT_GE(library->GetSoundCount(), kProgramSlots);
    for (int32_t slot = 0; slot < kProgramSlots; ++slot)
        library->GetIdList(pelm::synth::SoundDatasource::kProgramChangeList).SetAt(slot, slot);

    std::atomic<bool> stop{false};
    std::atomic<int> programChanges{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        Sequence random(23);
        std::vector<float> left, right;
        while (!stop.load()) {
            const uint8_t note = static_cast<uint8_t>(36 + random.Below(48));
            std::vector<MidiMessage> events{{{0x90, note, 90}, 0},
                                            {{0xB0, static_cast<uint8_t>(1 + random.Below(100)),
                                              static_cast<uint8_t>(random.Below(128))}, 17}};
            if (random.OneIn(8)) {
                events.push_back({{0xC0, static_cast<uint8_t>(random.Below(kProgramSlots)), 0}, 40});
                ++programChanges;
            }
            host->SendMidi(events);
            host->SetParameter(static_cast<VstInt32>(random.Below(224)), random.Unit());
            host->ProcessReplacing(256, left, right);
            host->SendMidi({{{0x80, note, 0}, 3}});
            host->ProcessReplacing(256, left, right);
            for (float sample : left)
                if (!std::isfinite(sample))
                    finite.store(false);
        }
    });

    Sequence random(5);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
    int cycles = 0;
    while (cycles < kMaxCycles && (cycles < kMinCycles || std::chrono::steady_clock::now() < end)) {
        const bool threaded = cycles % 2 == 1;
        editor->SetThreaded(threaded);
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1) << cycles;
        host->Dispatch(effEditIdle);  // threaded: starts the refresh thread
        panel = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
        ASSERT_NE(panel, nullptr) << cycles;
        for (int round = 0; round < 3; ++round) {
            // A knob, a key of the on-screen keyboard and the bare panel.
            const GuiPoint knob = Centre(*panel->GetKnob(static_cast<int32_t>(random.Below(panel::kKnobCount))));
            Mouse(InputKind::LButtonDown, knob.x, knob.y);
            Mouse(InputKind::MouseMove, knob.x, knob.y - 40 + static_cast<int32_t>(random.Below(80)));
            Mouse(InputKind::LButtonUp, knob.x, knob.y);
            Click(kMiddleCKeyOnOpenedEditor.x * 2, kMiddleCKeyOnOpenedEditor.y * 2);
            Click(20, 20);
            if (threaded)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            else
                host->Dispatch(effEditIdle);
        }
        host->Dispatch(effEditClose);
        ASSERT_TRUE(backend.Windows().empty()) << cycles;
        EXPECT_FALSE(editor->HasRefreshThread()) << cycles;
        ++cycles;
    }
    stop.store(true);
    audio.join();

    EXPECT_GE(cycles, kMinCycles);
    EXPECT_GT(programChanges.load(), 0);
    EXPECT_TRUE(finite.load());
    // Once the race is over a fresh open shows what the plug-in holds.
    editor->SetThreaded(false);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    host->Dispatch(effEditIdle);
    panel = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetKnob(20)->GetValue(), NormToStep(host->GetParameter(8), 1001, 0));
    host->Dispatch(effEditClose);
}

}  // namespace
}  // namespace halvo::test
