// The controller-number display and the about page.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PanelRig.h"
#include "editor/AboutLayer.h"
#include "editor/ControllerNumberDisplay.h"
#include "gui/GuiWindowLayer.h"

namespace halvo::test {
namespace {

using pelm::synth::ControllerNumberDisplayParam;
using pelm::synth::AboutLayer;
using pelm::synth::ControllerNumberDisplay;

// Two fill colours the display is expected to alternate between; the tests compare against them
// exactly.
constexpr uint32_t kSteady = 0x80000000u;
constexpr uint32_t kBlink = 0x80FFFFFFu;

// Collects every text draw call made while it is alive by registering itself as the global draw
// recorder, and unregisters on destruction, so it should outlive every Paint or Tick it is meant
// to observe.
class TextRecorder : public GuiDrawRecorder {
public:
    TextRecorder() { GuiSetDrawRecorder(this); }
    ~TextRecorder() override { GuiSetDrawRecorder(nullptr); }
    void OnText(const GuiTextCall& call) override { calls.push_back(call); }
    std::vector<GuiTextCall> calls;
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A strip 12 pixels wide and 18 * 128 pixels tall, so each glyph is 12 by 18 and the
        // zero-size case below can derive its rectangle from them.
        ASSERT_TRUE(glyphs.Create(12, 18 * 128));
        param.x = 100;
        param.y = 40;
        param.width = 36;
        param.height = 26;
        param.m_pBmpChar = &glyphs;
        // Two columns: text longer than two characters is cut, and the automatic width is two
        // glyphs.
        param.m_iNumColumns = 2;
        param.frameColor = 0xFFFFFFFFu;
        param.steadyColor = kSteady;
        param.blinkColor = kBlink;
    }
    GuiBitmap glyphs;
    ControllerNumberDisplayParam param;
};

TEST_F(DisplayTest, CreationRefusesAMissingRecordGlyphStripOrColumn)
{
    ControllerNumberDisplayParam noGlyphs = param;
    noGlyphs.m_pBmpChar = nullptr;
    ControllerNumberDisplayParam noColumns = param;
    noColumns.m_iNumColumns = 0;
    // A null record, a null glyph strip and zero columns must each leave the display uncreated.
    const ControllerNumberDisplayParam* const bads[] = {nullptr, &noGlyphs, &noColumns};
    for (const ControllerNumberDisplayParam* bad : bads) {
        ControllerNumberDisplay display;
        EXPECT_FALSE(display.Create(bad, GuiTag('l', 'e', 'a', 'r'), 0));
        EXPECT_FALSE(display.IsCreated());
    }
    // Sizes of 0 come from the glyph strip and the columns.
    ControllerNumberDisplayParam sized = param;
    sized.width = sized.height = 0;
    ControllerNumberDisplay display;
    ASSERT_TRUE(display.Create(&sized, GuiTag('l', 'e', 'a', 'r'), 3));
    // The derived size is two 12-pixel columns by one 18-pixel glyph: 100 + 2 * 12 = 124 and 40 +
    // 18 = 58.
    EXPECT_EQ(display.GetRect(), (GuiRect{100, 40, 124, 58}));
    EXPECT_EQ(display.GetIndex(), 3);
}

TEST_F(DisplayTest, TextIsCutToTheColumnsAndDrawnCentredInWhite)
{
    ControllerNumberDisplay display;
    ASSERT_TRUE(display.Create(&param, GuiTag('l', 'e', 'a', 'r'), 0));
    display.SetData("127", false);
    // "127" keeps only the first two characters because there are two columns.
    EXPECT_STREQ(display.GetText(), "12");
    display.SetData("7", false);
    EXPECT_STREQ(display.GetText(), "7");

    GuiOffscreenContext dc(200, 100);
    TextRecorder recorder;
    // Paint before Show: the display starts hidden, so nothing is recorded.
    display.Paint(&dc);
    EXPECT_TRUE(recorder.calls.empty()) << "a hidden display paints nothing";
    display.Show(false);
    display.Paint(&dc);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const GuiTextCall& call = recorder.calls[0];
    EXPECT_EQ(call.text, "7");
    EXPECT_TRUE(call.boxed);
    EXPECT_EQ(call.align, 0);
    EXPECT_EQ(call.family, "Consolas");
    EXPECT_FLOAT_EQ(call.size, 17.6f);
    EXPECT_EQ(call.argb, 0xFFFFFFFFu);
    // The two-pixel frame and the steady fill inside it.
    EXPECT_EQ(guitest::PixelAt(*dc.GetBitmap(), 100, 60), 0xFFFFFFFFu);
    EXPECT_EQ(guitest::PixelAt(*dc.GetBitmap(), 101, 41), 0xFFFFFFFFu);
    EXPECT_EQ(guitest::PixelAt(*dc.GetBitmap(), 103, 43), kSteady);
}

TEST_F(DisplayTest, BlinkFollowsTheTickTimeInHalvesOfFiveHundredMilliseconds)
{
    ControllerNumberDisplay display;
    ASSERT_TRUE(display.Create(&param, GuiTag('l', 'e', 'a', 'r'), 0));
    // Before any value is set the fill is the steady colour.
    EXPECT_EQ(display.GetFillColor(), kSteady);
    display.SetValue(1, true);
    struct Step {
        int32_t elapsed;
        uint32_t fill;
    };
    // Ticks of 100 ms: blink colour at 0, 100 and 200, steady at 300 and 400, blink again from 500.
    const Step steps[] = {{0, kBlink},   {100, kBlink}, {100, kBlink}, {100, kSteady},
                          {100, kSteady}, {100, kBlink}, {100, kBlink}, {250, kSteady}};
    // Running total of elapsed time, used only in the failure message.
    int32_t time = 0;
    for (const Step& step : steps) {
        display.Refresh(step.elapsed);
        time += step.elapsed;
        // Blink phase runs in 500 ms periods, the first half blinking: 300 mod 500 = 300 is
        // steady, 600 mod 500 = 100 blinks, 850 mod 500 = 350 is steady.
        EXPECT_EQ(display.GetFillColor(), step.fill) << "at " << time << " ms";
    }
    // Switching it on again does not start the period over.
    const uint32_t phase = display.GetBlinkPhase();
    // Setting the same on value again keeps the accumulated phase, still 850 ms, so the colour
    // stays steady.
    display.SetValue(1, true);
    EXPECT_EQ(display.GetBlinkPhase(), phase);
    EXPECT_EQ(display.GetFillColor(), kSteady);
    // Off shows the steady colour at once and stops the blinking.
    display.Refresh(200);
    // 200 ms more makes 1050, and 1050 mod 500 = 50 falls in the blinking half.
    EXPECT_EQ(display.GetFillColor(), kBlink);
    display.SetValue(0, true);
    EXPECT_EQ(display.GetFillColor(), kSteady);
    // Once off, further ticks leave the fill steady.
    display.Refresh(300);
    EXPECT_EQ(display.GetFillColor(), kSteady);
}

// A layer under the about page that records the right clicks reaching it.
class SpyLayer : public GuiWindowLayer {
public:
    bool OnRButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) override
    {
        // Claims the click, so a count of one proves it reached this layer.
        ++rightClicks;
        return true;
    }
    int rightClicks = 0;
};

TEST_F(PanelRig, TheAboutPageOpensWithItsVersionLineAndClosesOnALeftClick)
{
    OpenPanel();
    SpyLayer spy;
    // Covers the whole 2048 by 1400 panel so every right click lands on it unless a higher layer
    // stops it.
    ASSERT_TRUE(spy.Create(0, 0, 2048, 1400, editor));
    spy.Show(false);
    // Before the about page exists the right click reaches the spy, giving a count of one to
    // compare against later.
    Mouse(InputKind::RButtonDown, 600, 600);
    EXPECT_EQ(spy.rightClicks, 1);

    TextRecorder recorder;
    editor->SetAboutWanted(true);
    EXPECT_EQ(editor->GetAboutLayer(), nullptr) << "the page waits for the tick";
    Tick();
    ASSERT_NE(editor->GetAboutLayer(), nullptr);
    // The about page is added as the topmost layer.
    EXPECT_EQ(editor->GetLayer(editor->GetLayerCount() - 1), editor->GetAboutLayer());
    // A second tick paints the page; exactly one text call, the version line, must be recorded.
    Tick();
    guitest::SaveScreenshot(Picture(), "about.png");
    ASSERT_EQ(recorder.calls.size(), 1u);
    const GuiTextCall& line = recorder.calls[0];
    EXPECT_EQ(line.text, "Halvo Version 2.3.0");
    EXPECT_FLOAT_EQ(line.x, 1104.0f);
    // Evaluates to 420 + 560 - 139 = 841.
    EXPECT_FLOAT_EQ(line.y, (1400 - 560) / 2 + 560 - 139);
    EXPECT_EQ(line.family, "Arial");
    EXPECT_FLOAT_EQ(line.size, 24.0f);
    EXPECT_EQ(line.argb, 0xFFFFFFFFu);
    // The panel shows through dimmed around the picture.
    const uint32_t under = guitest::PixelAt(PanelPicture(), 100, 300);
    const uint32_t dimmed = guitest::PixelAt(Picture(), 100, 300);
    // The panel's low byte shows through at about half strength, within two either way.
    EXPECT_LT(dimmed & 0xFF, (under & 0xFF) / 2 + 2);
    EXPECT_GE(dimmed & 0xFF, (under & 0xFF) / 2 - 2);

    // Right clicks and moves stop at the page; a left click closes it on the next tick.
    Mouse(InputKind::RButtonDown, 600, 600);
    // Still one: the page swallowed the right click.
    EXPECT_EQ(spy.rightClicks, 1);
    const int32_t shown = editor->GetShownParameter();
    Mouse(InputKind::MouseMove, 1826, 216);  // over the volume knob
    Tick();
    // A move over the knob under the page must not change which parameter the panel shows.
    EXPECT_EQ(editor->GetShownParameter(), shown);
    Click(600, 600);
    // The left click clears the request at once, but the layer only goes on the next tick.
    EXPECT_FALSE(editor->IsAboutWanted());
    EXPECT_NE(editor->GetAboutLayer(), nullptr);
    Tick();
    EXPECT_EQ(editor->GetAboutLayer(), nullptr);
    // The spy lives on the stack, so it is taken out of the editor before it is destroyed.
    editor->RemoveLayer(&spy, false);
}

TEST_F(PanelRig, WithoutItsPictureTheAboutPageOnlyDimsAndStillCloses)
{
    // Three bytes are not a usable image, under both the skin's _2x name and the plain resource
    // name, so the picture cannot load.
    OverrideSkin("AboutBack", {1, 2, 3});
    pelm::platform::OverrideResource("PNG", "AboutBack", {1, 2, 3});
    OpenPanel();
    TextRecorder recorder;
    editor->SetAboutWanted(true);
    Tick();
    Tick();
    ASSERT_NE(editor->GetAboutLayer(), nullptr);
    // Without the picture no version line is drawn.
    EXPECT_TRUE(recorder.calls.empty());
    const uint32_t centre = guitest::PixelAt(*editor->GetAboutLayer()->GetContext()->GetBitmap(), 1024, 700);
    EXPECT_EQ(centre, AboutLayer::kDimColor);
    // A double click closes the page as a left click does.
    Mouse(InputKind::LButtonDblClk, 1024, 700);
    Tick();
    EXPECT_EQ(editor->GetAboutLayer(), nullptr);
}

TEST(AboutLine, TheVersionShowsItsThreeHighBytes)
{
    // Only the three high bytes are shown; the lowest byte (0xFF in the second case) is dropped:
    // 0x0A, 0x0B, 0x0C become 10.11.12.
    EXPECT_EQ(AboutLayer::VersionLine("Halvo", 0x02030000), "Halvo Version 2.3.0");
    EXPECT_EQ(AboutLayer::VersionLine("HalvoFX", 0x0A0B0CFF), "HalvoFX Version 10.11.12");
}

}  // namespace
}  // namespace halvo::test
