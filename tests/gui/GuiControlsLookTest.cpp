// Knobs, select knobs, LEDs and the wheel drawn from the real skin over the
// main panel's background, each cutting its own background from the panel as
// the synthesizer panel creates them. They must paint only inside their
// rectangles; the pictures go to HALVO_SCREENSHOT_DIR for a look.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiWheel.h"
#include "gui/GuiDrawContext.h"

namespace {

struct Skin {
    Skin()
    {
        for (auto [bitmap, name] : {std::pair{&panel, "HALVO_BACKGROUND_2X"}, {&small, "Knob-S4_main-iHalvo_2X"},
                                    {&large, "Knob-L4_main-iHalvo_128_2X"}, {&select, "Knob-L4_select4_2X"},
                                    {&led, "LedEdit_2X"}, {&wheel, "wheel2_iHalvo_2X"}})
            EXPECT_TRUE(bitmap->LoadResource(name)) << name;
    }
    GuiBitmap panel, small, large, select, led, wheel;
};

// A cut of the panel at (originX, originY): the background, then the controls.
class PanelCut {
public:
    PanelCut(Skin& skin, int32_t originX, int32_t originY, int32_t width, int32_t height)
        : skin(skin), ox(originX), oy(originY), context(width, height), plain(width, height)
    {
        context.PutBitmap(0, 0, width, height, &skin.panel, ox, oy);
        plain.PutBitmap(0, 0, width, height, &skin.panel, ox, oy);
    }
    // Each control at its panel place, cutting the panel there as its background.
    void Knob(int32_t x, int32_t y, GuiBitmap* strip, int32_t value)
    {
        GuiKnobParam p;
        p.x = x - ox;
        p.y = y - oy;
        p.strip = strip;
        p.background = &skin.panel;
        p.backgroundX = x;
        p.backgroundY = y;
        p.frames = 128;
        p.reserved = 7;
        p.maximum = 1000;
        p.coarseStep = 10;
        Add<GuiKnob>(p, value);
    }
    void Select(int32_t x, int32_t y, int32_t value)
    {
        GuiSelectKnobParam p;
        p.x = x - ox;
        p.y = y - oy;
        p.strip = &skin.select;
        p.background = &skin.panel;
        p.backgroundX = x;
        p.backgroundY = y;
        p.positions = 4;
        p.reserved = 7;
        Add<GuiSelectKnob>(p, value);
    }
    void Led(int32_t x, int32_t y, int32_t value)
    {
        GuiLedParam p;
        p.x = x - ox;
        p.y = y - oy;
        p.strip = &skin.led;
        p.background = &skin.panel;
        p.backgroundX = x;
        p.backgroundY = y;
        p.reserved = 7;
        p.frames = 8;
        Add<GuiLed>(p, value);
    }
    void Wheel(int32_t x, int32_t y, int32_t value)
    {
        GuiWheelParam p;
        p.x = x - ox;
        p.y = y - oy;
        p.strip = &skin.wheel;
        p.background = &skin.panel;
        p.backgroundX = x;
        p.backgroundY = y;
        p.frames = 80;
        p.maximum = 1280;
        p.step = 10;
        p.restValue = 640;
        auto wheel = std::make_unique<GuiWheel>();
        ASSERT_TRUE(wheel->Create(&p, 0, 0));
        wheel->SetReversed(true);
        wheel->SetVisibleHeight(140);
        Finish(std::move(wheel), value);
        painted.back().bottom = painted.back().top + 140;
    }
    // Every pixel outside the controls' painted areas is the panel's.
    void ExpectOnlyInsideControls()
    {
        GuiBitmap& shown = *context.GetBitmap();
        GuiBitmap& bare = *plain.GetBitmap();
        int32_t strays = 0;
        for (int32_t y = 0; y < shown.m_iHeight; ++y)
            for (int32_t x = 0; x < shown.m_iWidth; ++x) {
                bool inside = false;
                for (const GuiRect& r : painted)
                    inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                if (!inside && guitest::PixelAt(shown, x, y) != guitest::PixelAt(bare, x, y))
                    ++strays;
            }
        EXPECT_EQ(strays, 0);
    }

    GuiOffscreenContext& Context() { return context; }

private:
    template <class Control, class Param>
    void Add(const Param& p, int32_t value)
    {
        auto control = std::make_unique<Control>();
        ASSERT_TRUE(control->Create(&p, 0, 0));
        Finish(std::move(control), value);
    }
    void Finish(std::unique_ptr<GuiControl> control, int32_t value)
    {
        control->Show(false);
        control->SetValue(value, true);
        control->Paint(&context);
        painted.push_back(control->GetRect());
        controls.push_back(std::move(control));
    }

    Skin& skin;
    int32_t ox, oy;
    GuiOffscreenContext context;
    GuiOffscreenContext plain;  // the panel alone
    std::vector<GuiRect> painted;
    std::vector<std::unique_ptr<GuiControl>> controls;
};

}  // namespace

TEST(GuiControlsLook, PanelControlsFromTheSkinPaintOnlyTheirOwnArea)
{
    Skin skin;
    // Oscillators, mixer, filters and modulation: select knobs, small and
    // large knobs across their range, LEDs lit and dim.
    PanelCut top(skin, 0, 140, 960, 400);
    top.Select(51, 204, 0);
    top.Select(208, 204, 3);
    top.Select(51, 492, 1);
    top.Select(208, 492, 2);
    top.Knob(374, 220, &skin.small, 0);
    top.Knob(374, 380, &skin.small, 500);
    top.Knob(499, 204, &skin.large, 1000);
    top.Knob(515, 380, &skin.small, 250);
    top.Knob(642, 204, &skin.large, 330);
    top.Knob(658, 380, &skin.small, 1000);
    top.Led(776, 418, 7);
    top.Led(838, 418, 2);
    top.ExpectOnlyInsideControls();
    guitest::SaveScreenshot(*top.Context().GetBitmap(), "controls_panel_knobs.png");

    // The wheel in the keyboard bed: reversed frames, 140 rows painted.
    PanelCut bed(skin, 300, 1200, 300, 200);
    bed.Wheel(390, 1248, 900);
    bed.ExpectOnlyInsideControls();
    guitest::SaveScreenshot(*bed.Context().GetBitmap(), "controls_panel_wheel.png");
}
