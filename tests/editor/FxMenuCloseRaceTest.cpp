// Closing the editor on one thread while a handler on another waits in a
// menu of an effect panel (or of the synthesizer's own panel): menus track with the UI lock given up, so the close comes in
// the middle of the handler. The menu ends, the handler returns without
// touching what the close took down (the sanitizer pass checks that) and
// writes nothing, and the editor opens again as before.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "FxEditorRig.h"
#include "FxUnitProbe.h"
#include "fxeditor/DModLayer.h"
#include "gui/GuiTextField.h"

namespace halvo::test {
namespace {

using pelm::synth::fx::DModLayer;

constexpr int32_t kStereoCrossDelay = 14;

class FxMenuCloseRace : public FxEditorRig {
protected:
    void SetUp() override
    {
        FxEditorRig::SetUp();
        OpenEditors();
        Tick();
        Tick();
    }
    std::array<float, 64> UnitParams(int32_t unit)
    {
        std::array<float, 64> values{};
        for (int32_t i = 0; i < 64; ++i)
            values[static_cast<size_t>(i)] = UnitParam(unit, i);
        return values;
    }
    // Waits until the scripted menu is shown; false when it never is.
    bool WaitForMenu()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!menus.IsShowing()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(FxMenuCloseRace, AMenuOpenWhileAnotherThreadClosesTheEditorEndsAndItsHandlerWritesNothing)
{
    // A point of unit 0's panel, of its modulation layer, of the main panel,
    // in the window's skin pixels.
    const auto panelPoint = [&](int32_t x, int32_t y) {
        int32_t left = 0, top = 0;
        FxEditor(0)->GetPanelOrigin(&left, &top);
        return GuiPoint{left + x, top + y};
    };
    const auto layerPoint = [&](int32_t x, int32_t y) {
        const GuiRect& r = FxEditor(0)->GetDModLayer()->GetRect();
        return GuiPoint{r.left + x, r.top + y};
    };
    // Each press opens a menu: the base-note display of the Stereo/Cross
    // Delay panel, the program button, the modulation layer's source display,
    // and the synthesizer's own base-note field beside them.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<GuiPoint()> where;
    };
    const Case cases[] = {
        {"base-note display", [&] { OpenPanel(kStereoCrossDelay); }, [&] { return panelPoint(374, 130); }},
        {"program button", [] {}, [&] { return panelPoint(290, 16); }},
        {"modulation source",
         [&] {
             FxEditor(0)->SetDModTarget(4, 5, 6);
             FxEditor(0)->PlaceDModLayer(57, 4, 1);
             Tick();
             Tick();
         },
         [&] { return layerPoint(20, 90); }},
        {"synthesizer base-note field", [] {},
         [&] {
             auto* main = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
             const GuiRect& r = main->GetField(4)->GetRect();
             return GuiPoint{main->GetRect().left + (r.left + r.right) / 2, main->GetRect().top + (r.top + r.bottom) / 2};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        ASSERT_NE(FxPanel(0), nullptr);
        ASSERT_NE(dynamic_cast<MainPanelLayer*>(editor->GetBackLayer()), nullptr);
        if (std::string(c.name) == "modulation source") {
            ASSERT_NE(FxEditor(0)->GetDModLayer(), nullptr);
        }
        const GuiPoint at = c.where();
        const uint64_t window = Window();
        const auto before = UnitParams(0);
        const int32_t program = fxprobe::Program(Unit(0));
        host->ClearRecords();
        const size_t shownBefore = menus.Shown().size();

        menus.WaitForCancel();
        std::thread handler([&] {
            // The press waits in the menu until the close cancels it.
            backend.InjectMouse(window, InputKind::LButtonDown, (at.x + 1) / 2, (at.y + 1) / 2);
            backend.InjectMouse(window, InputKind::LButtonUp, (at.x + 1) / 2, (at.y + 1) / 2);
        });
        const bool shown = WaitForMenu();
        EXPECT_TRUE(shown) << "the press opened no menu";
        host->Dispatch(effEditClose);
        if (!shown)
            menus.Dismiss();
        handler.join();

        EXPECT_EQ(menus.Shown().size(), shownBefore + 1);
        EXPECT_EQ(FxPanel(0), nullptr);
        EXPECT_TRUE(host->Automations().empty());
        EXPECT_EQ(UnitParams(0), before);
        EXPECT_EQ(fxprobe::Program(Unit(0)), program);

        // The editor opens again with its panel.
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        Tick();
        Tick();
        EXPECT_NE(FxPanel(0), nullptr);
    }
}

}  // namespace
}  // namespace halvo::test
