// The effect controls drawn from the generated skin over an effect panel's
// background where the common strip places them, one focused with its
// brackets and one disabled. They paint only their own (halo-widened) area;
// the picture goes to HALVO_SCREENSHOT_DIR for a look.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "effects/EffectTypeTable.h"
#include "fxeditor/EffectSkinTable.h"
#include "fxeditor/FxControls.h"
#include "gui/GuiTestSupport.h"
#include "gui/GuiDrawContext.h"

namespace {

using namespace pelm::synth::fx;

// Indices into EffectSkinTable. Each Get below returns a decoded bitmap only while SetUse holds
// the set.
constexpr int32_t kCompressorBackground = 30;
constexpr int32_t kFaderHandle = 40;
constexpr int32_t kKnobStrip = 44;
constexpr int32_t kSlideSwitch = 47;
constexpr int32_t kLedRed = 53;
constexpr int32_t kLedRedInvert = 54;

// Holds one use of the shared image set for the whole test. It is declared before Panel, so
// Panel's copies are made while the images are loaded, and the set is released after Panel is
// gone.
struct SetUse {
    SetUse() { LoadEffectSkinBitmaps(); }
    ~SetUse() { ReleaseEffectSkinBitmaps(); }
};

// Two copies of the compressor background. The controls paint into context. Plain stays as it was
// and is the reference Strays compares against.
class Panel {
public:
    // 876 x 176 is the background's decoded size, which the test asserts before it adds any
    // control.
    Panel() : context(876, 176), plain(876, 176)
    {
        background = EffectSkinTable::Get(kCompressorBackground);
        context.PutBitmap(0, 0, 876, 176, background, 0, 0);
        plain.PutBitmap(0, 0, 876, 176, background, 0, 0);
    }

    // Paints the control straight into context, with the focus highlight on top when asked for. It
    // records the area the control may touch and keeps ownership, so each control lives until the
    // panel goes.
    template <class Control>
    Control* Add(std::unique_ptr<Control> control, int32_t value, bool focused = false)
    {
        control->Show(false);
        control->SetValue(value, true);
        control->Paint(&context);
        if (focused)
            control->PaintHighlight(&context);
        // PaintArea rather than the bare rectangle is recorded, so a focused control's halo and
        // brackets count as inside.
        painted.push_back(control->PaintArea());
        Control* raw = control.get();
        controls.push_back(std::move(control));
        return raw;
    }

    // Counts the pixels that lie outside every recorded area and differ from the untouched copy. A
    // result of 0 means no control painted beyond its own area. Each of the 876 x 176 pixels is
    // tested against every recorded area.
    int32_t Strays()
    {
        int32_t strays = 0;
        for (int32_t y = 0; y < 176; ++y)
            for (int32_t x = 0; x < 876; ++x) {
                bool inside = false;
                for (const GuiRect& r : painted)
                    inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                if (!inside && guitest::PixelAt(*context.GetBitmap(), x, y) !=
                                   guitest::PixelAt(*plain.GetBitmap(), x, y))
                    ++strays;
            }
        return strays;
    }

    GuiBitmap* background = nullptr;
    GuiOffscreenContext context;
    GuiOffscreenContext plain;
    std::vector<GuiRect> painted;
    std::vector<std::unique_ptr<GuiControl>> controls;
};

TEST(FxControlsLook, StripControlsOverAnEffectPanel)
{
    SetUse use;
    Panel panel;
    // Without the background both copies would be blank, and the stray check would prove nothing.
    ASSERT_NE(panel.background, nullptr);
    ASSERT_EQ(panel.background->m_iWidth, 876);

    // Dry/Wet: the amount knob with its ring, focused.
    auto knob = std::make_unique<FxAmountKnob>();
    GuiAmountKnobParam k;
    // 99 frames on a 64-wide strip matches the knob strip's height of 99 x 64.
    k.x = 25, k.y = 98, k.strip = EffectSkinTable::Get(kKnobStrip), k.frames = 99, k.maximum = 1000;
    k.coarseStep = 10, k.marginX = 2, k.marginY = 2;
    // The background offset equals the control's position, so the knob's backing pixels come from
    // the spot of the panel it covers.
    k.background = panel.background, k.backgroundX = 25, k.backgroundY = 98;
    ASSERT_TRUE(knob->Create(&k, GuiTag('c', 'k', 'n', 'b'), 0));
    knob->SetHighlightColor(kFxHighlightColor);
    knob->SetHighlightWidth(3);
    knob->SetBracketGeometry(BracketGeometry{12, -2, -2, 1, 0});
    const int32_t lowHigh[2][2] = {{0, 300}, {2, 900}};
    for (const auto& mark : lowHigh)
        knob->SetData(mark, false);
    panel.Add(std::move(knob), 650, true);

    // Input and Output Gain faders; the second one disabled.
    for (int32_t i = 0; i < 2; ++i) {
        auto fader = std::make_unique<FxGainFader>();
        GuiFaderParam f;
        // i 0 puts the fader at y 98 and i 1 at y 148. Its background rows are taken from 100 and
        // 152.
        f.x = 136, f.y = 98 + 50 * i, f.width = 156, f.height = 20;
        f.handle = EffectSkinTable::Get(kFaderHandle), f.handleWidth = 0, f.handleHeight = 0, f.handleX = 0;
        // Range 0..16383 starting at 8192. The two faders are then set to 12000 and 4000.
        f.handleY = 0, f.travel = 156, f.minimum = 0, f.maximum = 16383, f.initialValue = 8192;
        f.background = panel.background, f.backgroundX = 136, f.backgroundY = 100 + 52 * i;
        ASSERT_TRUE(fader->Create(&f, GuiTag('c', 'h', 'f', 'd'), i));
        fader->SetHighlightColor(kFxHighlightColor);
        auto* shown = panel.Add(std::move(fader), i == 0 ? 12000 : 4000);
        // The disabled look needs a second Paint into context, because Add has already painted it
        // enabled. The area recorded by Add is unchanged.
        if (i == 1) {
            shown->Disable(true);
            shown->Paint(&panel.context);
        }
    }

    // The ON/OFF LED (lit: frame 0 of the inverted strip), a panel LED and a slide switch.
    auto onOff = std::make_unique<FxLed>();
    GuiLedParam l;
    // Only this LED is given a width (110). The panel LED keeps its record's default.
    l.x = 0, l.y = 0, l.width = 110, l.strip = EffectSkinTable::Get(kLedRedInvert), l.frames = 2;
    l.background = panel.background;
    ASSERT_TRUE(onOff->Create(&l, GuiTag('c', 'l', 'e', 'd'), 0));
    panel.Add(std::move(onOff), 0);

    auto led = std::make_unique<FxLed>();
    GuiLedParam pl;
    pl.x = 420, pl.y = 30, pl.strip = EffectSkinTable::Get(kLedRed), pl.frames = 2;
    pl.background = panel.background, pl.backgroundX = 420, pl.backgroundY = 30;
    ASSERT_TRUE(led->Create(&pl, GuiTag('l', 'e', 'd', ' '), 0));
    led->SetHighlightColor(kFxHighlightColor);
    led->SetHighlightWidth(4);
    led->SetBracketGeometry(BracketGeometry{12, 0, 0, 4, -4});
    panel.Add(std::move(led), 1, true);

    auto slide = std::make_unique<FxSlideSwitch>();
    GuiSlideSwitchParam s;
    s.x = 600, s.y = 30, s.strip = EffectSkinTable::Get(kSlideSwitch), s.positions = 2;
    s.background = panel.background, s.backgroundX = 600, s.backgroundY = 30;
    ASSERT_TRUE(slide->Create(&s, GuiTag('s', 'l', 's', 'w'), 0));
    panel.Add(std::move(slide), 1);

    // A panel knob near its minimum.
    auto small = std::make_unique<FxKnob>();
    GuiKnobParam pk;
    pk.x = 720, pk.y = 90, pk.strip = EffectSkinTable::Get(kKnobStrip), pk.frames = 99, pk.maximum = 1000;
    pk.background = panel.background, pk.backgroundX = 720, pk.backgroundY = 90;
    ASSERT_TRUE(small->Create(&pk, GuiTag('k', 'n', 'o', 'b'), 0));
    panel.Add(std::move(small), 40);

    // Every control together, with the focused knob and LED brackets, must leave the rest of the
    // panel untouched.
    EXPECT_EQ(panel.Strays(), 0);
    guitest::SaveScreenshot(*panel.context.GetBitmap(), "fx_controls_strip.png");
}

}  // namespace

namespace {

// The strip's effect-type field (284 wide, Arial 18) holds every type's
// "NN:Name" whole: with a wider stand-in face the longer names lost their
// last letters.
TEST(FxStripTypeField, EveryTypeNameFitsTheField)
{
    // The 8 x 8 context is only used to measure text; nothing is drawn into it.
    GuiOffscreenContext dc(8, 8);
    for (int32_t n = 0; n < pelm::synth::kEffectTypeCount; ++n) {
        char line[64];
        // %02d pads single-digit type numbers to two digits (type 5 gives "05:"). The 64-byte
        // buffer holds the number, the colon and the long name.
        std::snprintf(line, sizeof line, "%02d:%s", static_cast<int>(n), pelm::synth::EffectTypeTable[n].longName);
        // The measured width must not pass 284, the field's width.
        EXPECT_LE(dc.MeasureText(line, "Arial", 18.0f, false).width, 284) << line;
    }
}

}  // namespace
