// The panel edits the plug-in while its audio thread plays: knob drags and
// menu choices on the test thread, through the host and the locked raw road,
// notes and host automation of the same parameters on an audio thread, for
// HALVO_STRESS_SECONDS.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "PanelRig.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiTextField.h"
#include "gui/GuiKnob.h"
#include "platform/MenuPresenter.h"
#include "stress/StressSupport.h"

namespace halvo::test {
namespace {

using pelm::synth::NormToStep;

TEST_F(PanelRig, DragsAndMenuChoicesRaceTheAudioThreadsNotesAndAutomation)
{
    pelm::platform::MemoryMenuPresenter presenter;
    pelm::platform::MenuPresenter* previous = pelm::platform::SetMenuPresenter(&presenter);
    OpenPanel();
    // Both roads: knob 20 (parameter 8) and knob 33 (MG Frequency or MG Times,
    // as tempo sync stands) through the host, an ExtMod amount knob and an
    // ExtMod source menu through the locked raw setter; the base-note menu
    // (parameter 58) through the host.
    auto shownOf = [&](auto get, int32_t first, int32_t last) {
        for (int32_t i = first; i <= last; ++i)
            if (GuiControl* control = get(i); control && control->IsShown())
                return control;
        return static_cast<GuiControl*>(nullptr);
    };
    GuiKnob& knob = *panel->GetKnob(20);
    GuiControl* amount = shownOf([&](int32_t i) -> GuiControl* { return panel->GetKnob(i); }, 6, 15);
    GuiControl* source = shownOf([&](int32_t i) -> GuiControl* { return panel->GetField(i); }, 2, 3);
    ASSERT_NE(amount, nullptr);
    ASSERT_NE(source, nullptr);
    GuiControl* const knobs[] = {&knob, panel->GetKnob(33), amount};
    GuiControl* const fields[] = {panel->GetField(4), source};

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        Sequence random(7);
        std::vector<float> left, right;
        while (!stop.load()) {
            const uint8_t note = static_cast<uint8_t>(48 + random.Below(24));
            host->SendMidi({{{0x90, note, 100}, 0}});
            host->SetParameter(8, random.Unit());
            host->SetParameter(58, random.Unit());
            host->SetParameter(21, random.Unit());
            host->SetParameter(59, random.Unit());
            if (random.Below(8) == 0)
                host->SetParameter(56, random.Below(2) ? 1.0f : 0.0f);
            host->ProcessReplacing(256, left, right);
            host->SendMidi({{{0x80, note, 0}, 0}, {{0xB0, 1, static_cast<uint8_t>(random.Below(128))}, 0}});
            host->ProcessReplacing(256, left, right);
        }
    });

    Sequence random(11);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end || rounds < 10) {
        const GuiPoint c = Centre(*knobs[random.Below(3)]);
        const int32_t dy = static_cast<int32_t>(random.Below(120)) - 60;
        Mouse(InputKind::LButtonDown, c.x, c.y);
        Mouse(InputKind::MouseMove, c.x, c.y - dy);
        Mouse(InputKind::LButtonUp, c.x, c.y - dy);
        presenter.ChooseId(1 + random.Below(10));
        const GuiPoint f = Centre(*fields[random.Below(2)]);
        Mouse(InputKind::LButtonDown, f.x, f.y);
        Mouse(InputKind::LButtonUp, f.x, f.y);
        Tick();
        ++rounds;
    }
    stop.store(true);
    audio.join();
    pelm::platform::SetMenuPresenter(previous);

    // Once the race is over the panel shows what the plug-in holds.
    Tick();
    EXPECT_EQ(knob.GetValue(), NormToStep(host->GetParameter(8), 1001, 0));
    const int32_t amountParam = panel->GetControlParamIndex(amount);
    EXPECT_EQ(amount->GetValue(), NormToStep(host->GetParameter(amountParam), 1001, 0));
    const int32_t sourceParam = panel->GetControlParamIndex(source);
    char text[64] = {};
    Synth()->FormatSynthParam(sourceParam, host->GetParameter(sourceParam), text);
    EXPECT_EQ(panel->GetField(source->GetIndex())->GetText(), text);
    EXPECT_GE(presenter.Shown().size(), 10u);
}

// Controllers from the host's MIDI complete learning on the tick while the
// test thread learns on knobs, opens and closes the global page and the
// whole editor window.
TEST_F(PanelRig, LearningFromTheAudioThreadsControllersRacesPagesAndWindowsOpeningAndClosing)
{
    pelm::platform::MemoryMenuPresenter presenter;
    pelm::platform::MenuPresenter* previous = pelm::platform::SetMenuPresenter(&presenter);
    OpenPanel();

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        Sequence random(5);
        std::vector<float> left, right;
        while (!stop.load()) {
            host->SendMidi({{{0xB0, static_cast<uint8_t>(random.Below(128)), 64}, 0}});
            host->ProcessReplacing(128, left, right);
        }
    });

    Sequence random(13);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(StressSeconds());
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end || rounds < 20) {
        if (panel) {
            GuiKnob& knob = *panel->GetKnob(16 + static_cast<int32_t>(random.Below(30)));
            presenter.ChooseId(512);  // Learn, or Cancel on the waiting knob
            const GuiPoint c = Centre(knob);
            Mouse(InputKind::RButtonDown, c.x, c.y);
            Mouse(InputKind::RButtonUp, c.x, c.y);
        }
        if (random.Below(3) == 0)
            editor->SetGlobalWanted(!editor->IsGlobalWanted());
        Tick();
        if (random.Below(8) == 0) {
            host->Dispatch(effEditClose);
            ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
            panel = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
        }
        Tick();
        ++rounds;
    }
    stop.store(true);
    audio.join();
    pelm::platform::SetMenuPresenter(previous);

    // A controller drives one parameter at most, and the learned ones arrived.
    ASSERT_NE(panel, nullptr);
    std::vector<int32_t> owners(96, -1);
    int32_t learned = 0;
    for (int32_t i = 0; i < MainPanelLayer::GetLearnControlCount(); ++i) {
        const int32_t c = Synth()->FindControllerOfParam(MainPanelLayer::GetLearnParamAt(i));
        if (c < 0)
            continue;
        ++learned;
        EXPECT_EQ(owners[static_cast<size_t>(c)], -1) << "controller " << c;
        owners[static_cast<size_t>(c)] = i;
    }
    EXPECT_GT(learned, 0);
}

}  // namespace
}  // namespace halvo::test
