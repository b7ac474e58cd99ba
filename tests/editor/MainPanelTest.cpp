// The main panel on the real skin and the real plug-in: its layout, the two
// ExtMod pages, values shown as strip frames, the on-screen keyboard playing
// the synthesizer, hover, and the indicator lamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PanelRig.h"
#include "editor/ControllerNumberDisplay.h"
#include "engine/ParamQuantise.h"
#include "gui/GuiTextField.h"
#include "gui/SkinnedKeyboard.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiSwitch.h"
#include "gui/GuiWheel.h"
#include "platform/MessageBoxBackend.h"

namespace halvo::test {
namespace {

namespace panel = pelm::synth::halvo::panel;
using pelm::platform::CursorShape;
using pelm::synth::halvo::GetSharedSkin;

// The cursor shapes as plain integers, so they compare directly with what LastCursor() reports.
constexpr int32_t kHand = static_cast<int32_t>(CursorShape::Hand);
constexpr int32_t kArrow = static_cast<int32_t>(CursorShape::Arrow);

// Rectangles are half-open, so edges that only touch do not overlap. For example, a spanning 0 to
// 10 and b spanning 10 to 20 give 10 < 10, which is false, so there is no overlap.
bool Overlap(const GuiRect& a, const GuiRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Reads the tag as four characters, high byte first, then adds the control's index. The result
// names a control in failure messages.
std::string Describe(const GuiControl& c)
{
    const auto tag = static_cast<uint32_t>(c.GetTag());
    std::string text{char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    return text + " " + std::to_string(c.GetIndex());
}

// The size a control's skin cell has: the strip's width and one frame's height.
GuiPoint SkinCell(const GuiControl& c)
{
    // A skin strip stacks its frames vertically, so one cell is the strip's full width by its
    // height divided by the frame count. For example, an 80-wide strip of 128 frames, 10240 high,
    // gives 80 by 80. A missing skin gives -1 by -1, which no rectangle size can match.
    auto cell = [](int32_t skin, int32_t frames) {
        GuiBitmap* image = GetSharedSkin(skin);
        return image ? GuiPoint{image->m_iWidth, image->m_iHeight / frames} : GuiPoint{-1, -1};
    };
    const auto i = static_cast<size_t>(c.GetIndex());
    switch (c.GetTag()) {
    // Each knob uses the strip named in its own record; every knob strip is read as 128 frames.
    case panel::kTagKnob: return cell(panel::kKnobs[i].strip, 128);
    case panel::kTagSelectKnob: return cell(panel::kSkinSelectKnob, 4);
    case panel::kTagWheel: return cell(panel::kSkinWheel, panel::kWheelFrames);
    case panel::kTagSwitch: return cell(panel::kSkinMomentarySwitch, 2);
    case panel::kTagKeyboard: return cell(panel::kSkinKeyboard, 8);
    // Learn displays use a fixed size from the panel constants rather than a skin strip.
    case panel::kTagLearn: return GuiPoint{panel::kLearnWidth, panel::kLearnHeight};
    case panel::kTagLed: {
        const panel::LedRecord& r = panel::kLeds[i];
        GuiPoint size = cell(r.strip, r.frames);
        // A nonzero width in the LED record replaces the strip's width; the height still comes
        // from one frame.
        if (r.width)
            size.x = r.width;
        return size;
    }
    case panel::kTagField: {
        // A field is as wide as its record says and as high as one glyph of a strip of 128 glyphs.
        GuiBitmap* glyphs = GetSharedSkin(panel::kFields[i].glyphs);
        return GuiPoint{panel::kFields[i].width, glyphs ? glyphs->m_iHeight / 128 : -1};
    }
    // Any other tag gives -1 by -1, so such a control fails the size checks in the test.
    default: return GuiPoint{-1, -1};
    }
}

// Checks each unordered pair once, since b starts after a. Hidden controls are skipped, because
// the two ExtMod pages put their controls in the same places.
void ExpectNoShownOverlap(const MainPanelLayer& panel, const char* page)
{
    const auto& controls = panel.GetControls();
    for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b)
            if (controls[a]->IsShown() && controls[b]->IsShown()) {
                EXPECT_FALSE(Overlap(controls[a]->GetRect(), controls[b]->GetRect()))
                    << page << ": " << Describe(*controls[a]) << " overlaps " << Describe(*controls[b]);
            }
}

// Knobs 6 to 15 and fields 2 and 3 go into one list, with each field entered as 100 plus its index
// (field 2 becomes 102). One comparison then covers both kinds of control.
std::vector<int32_t> ShownExtModControls(const MainPanelLayer& panel)
{
    std::vector<int32_t> shown;
    for (int32_t k = 6; k <= 15; ++k)
        if (panel.GetKnob(k)->IsShown())
            shown.push_back(k);
    for (int32_t f = 2; f <= 3; ++f)
        if (panel.GetField(f)->IsShown())
            shown.push_back(100 + f);
    return shown;
}

TEST_F(PanelRig, EveryControlLiesOnItsSkinCellInsideThePanelWithoutOverlaps)
{
    OpenPanel();
    guitest::SaveScreenshot(Picture(), "panel.png");
    const auto& controls = panel->GetControls();
    // The expected total, 121, is the sum of the control groups; adding or removing a control
    // anywhere on the panel changes it.
    ASSERT_EQ(controls.size(), 48u + 4 + 1 + 1 + 14 + 7 + 1 + 45);
    for (const GuiControl* c : controls) {
        const GuiRect& r = c->GetRect();
        // The panel's own area is 2048 by 1400 pixels at scale 1, the same base the window sizes
        // below are derived from.
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 2048 && r.bottom <= 1400) << Describe(*c);
        const GuiPoint cell = SkinCell(*c);
        // Each control's rectangle must have exactly the size of its skin cell from SkinCell.
        EXPECT_EQ(r.right - r.left, cell.x) << Describe(*c);
        EXPECT_EQ(r.bottom - r.top, cell.y) << Describe(*c);
    }
    // Page 1 after creation: the first source's five knobs and field, LED 12 lit.
    EXPECT_EQ(ShownExtModControls(*panel), (std::vector<int32_t>{6, 7, 8, 9, 10, 102}));
    EXPECT_EQ(panel->GetLed(12)->GetValue(), 7);
    EXPECT_EQ(panel->GetLed(13)->GetValue(), 0);
    ExpectNoShownOverlap(*panel, "page 1");
    // This point is LED 13, and the click turns to page 2. Overlaps are checked again because
    // other controls are now shown.
    Click(1240, 860);  // LED 13
    Tick();
    ExpectNoShownOverlap(*panel, "page 2");
}

TEST_F(PanelRig, ThePageLedsSwitchTheExtModSectionAndItsLabel)
{
    // Source 2's label is drawn in the colour of frame 0, so one pixel on the label tells which
    // page is shown.
    OverrideSkin("ExtModSrc2_Label", guitest::FrameStripPng(430, 28, 1));
    OpenPanel();
    const GuiPoint label{panel::kExtModLabelX + 10, panel::kExtModLabelY + 10};
    // On page 1 the pixel must not be frame 0's colour, otherwise the check in the loop could not
    // tell the pages apart.
    EXPECT_NE(guitest::PixelAt(PanelPicture(), label.x, label.y), guitest::FrameColour(0));

    struct Step {
        GuiPoint led;
        int32_t page;
    };
    const GuiPoint led12{1240, 836}, led13{1240, 860};
    // The steps expect every click on either LED to flip the page. For example, the second click
    // on LED 13 returns to page 1, and LED 12 clicked on page 1 turns to page 2.
    for (const Step& step : {Step{led13, 2}, Step{led13, 1}, Step{led12, 2}, Step{led12, 1}, Step{led13, 2},
                             Step{led12, 1}}) {
        Click(step.led.x, step.led.y);
        Tick();
        const bool second = step.page == 2;
        // GetExtModPage counts from zero: page 1 is 0 and page 2 is 1.
        EXPECT_EQ(panel->GetExtModPage(), second ? 1 : 0);
        const std::vector<int32_t> page1{6, 7, 8, 9, 10, 102}, page2{11, 12, 13, 14, 15, 103};
        EXPECT_EQ(ShownExtModControls(*panel), second ? page2 : page1);
        // The LED of the current page shows frame 7; the other LED shows frame 0.
        EXPECT_EQ(panel->GetLed(12)->GetValue(), second ? 0 : 7);
        EXPECT_EQ(panel->GetLed(13)->GetValue(), second ? 7 : 0);
        EXPECT_EQ(guitest::PixelAt(PanelPicture(), label.x, label.y) == guitest::FrameColour(0), second)
            << "page " << step.page;
    }
    guitest::SaveScreenshot(Picture(), "panel_extmod_page1_again.png");
}

TEST_F(PanelRig, TheWindowShowsTheWholePanelAtSmallAndLargeViewSizes)
{
    OpenPanel();
    Click(1240, 860);  // ExtMod page 2
    Tick();
    guitest::SaveScreenshot(Picture(), "panel_extmod_page2.png");
    // What the user sees: the window's picture at the expected size, every pixel drawn.
    const auto checkWindow = [&](int32_t width, int32_t height, const std::string& name) {
        editor->OnTimer();  // the refresh thread's tick: the reblit, then the update
        const auto* window = backend.Find(Window());
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->width, width) << name;
        ASSERT_EQ(window->height, height) << name;
        GuiBitmap shot;
        // The value returned by WindowPicture must stay below a hundredth of the window picture's
        // size.
        EXPECT_LT(WindowPicture(shot), window->picture.size() / 100) << name;
        guitest::SaveScreenshot(shot, name + ".png");
    };
    // Each scale multiplies the 2048 by 1400 panel. For example, 0.4 gives 819 by 560 after
    // truncation, and 1.5 gives 3072 by 2100.
    for (const float scale : {0.4f, 1.5f}) {
        editor->SetScale(scale);
        checkWindow(static_cast<int32_t>(2048 * scale), static_cast<int32_t>(1400 * scale),
                    "panel_view_" + std::to_string(static_cast<int>(scale * 100)));
    }
    // The six view sizes of the main menu (display scale 1).
    const float viewScales[] = {0.40f, 0.45f, 0.50f, 0.55f, 0.60f, 0.65f};
    // Runs from the largest index down, so each call changes the window size. Index 5 gives 0.65,
    // which is 1331 by 910.
    for (int32_t index = 5; index >= 0; --index) {
        editor->SetViewSize(index);
        const float scale = viewScales[index];
        checkWindow(static_cast<int32_t>(2048 * scale), static_cast<int32_t>(1400 * scale),
                    "panel_size_" + std::to_string(index));
    }
}

TEST_F(PanelRig, ParameterValuesShowTheFrameTheirControlFormulaGives)
{
    // These strips paint each frame in its own colour, so FrameOfColour can read back which frame
    // was drawn at a control's centre.
    OverrideSkin("Knob-S4_main-iHalvo", guitest::FrameStripPng(80, 80, 128));
    OverrideSkin("Knob-L4_select4", guitest::FrameStripPng(112, 112, 4));
    OverrideSkin("LedEdit", guitest::FrameStripPng(20, 20, 8));
    OverrideSkin("wheel2_iHalvo", guitest::FrameStripPng(60, 150, 80));
    OpenPanel();

    // Maps the normalised value onto maximum + 1 steps and then onto a frame of the 128-frame
    // strip, using the knob's own formula.
    auto knobFrame = [](float v, int32_t maximum) {
        return GuiKnob::FrameOf(pelm::synth::NormToStep(v, maximum + 1, 0), maximum, 128);
    };
    // The wheel has 1281 steps over 80 frames, in reverse order. Step 1280 gives frame 0, and step
    // 0 gives 1280 * 80 / 1281 = 79.
    auto wheelFrame = [](float v) {
        const int32_t value = pelm::synth::NormToStep(v, 1281, 0);
        return (1280 - value) * 80 / 1281;
    };
    struct Case {
        const char* what;
        int32_t param;
        float value;
        const GuiControl* (*control)(const MainPanelLayer&);
        int32_t frame;
    };
    // At the top a knob shows the last frame, 127; a lit LED shows frame 7 and a dark one frame 0.
    const Case cases[] = {
        {"knob 20 at half", 8, 0.5f, [](const MainPanelLayer& p) -> const GuiControl* { return p.GetKnob(20); },
         knobFrame(0.5f, 1000)},
        {"knob 20 at top", 8, 1.0f, [](const MainPanelLayer& p) -> const GuiControl* { return p.GetKnob(20); },
         127},
        {"knob 18 (1201 steps)", 5, 0.3f,
         [](const MainPanelLayer& p) -> const GuiControl* { return p.GetKnob(18); }, knobFrame(0.3f, 1200)},
        {"select knob 1 at step 2", 2, pelm::synth::StepToNorm(2, 4, 0),
         [](const MainPanelLayer& p) -> const GuiControl* { return p.GetSelectKnob(1); }, 2},
        {"LED 4 on", 57, 1.0f, [](const MainPanelLayer& p) -> const GuiControl* { return p.GetLed(4); }, 7},
        {"LED 4 off", 57, 0.0f, [](const MainPanelLayer& p) -> const GuiControl* { return p.GetLed(4); }, 0},
        {"wheel at a quarter", 36, 0.25f,
         [](const MainPanelLayer& p) -> const GuiControl* { return p.GetWheel(); }, wheelFrame(0.25f)},
    };
    for (const Case& c : cases) {
        // Parameters the plug-in does not report as automatable are set through the synthesizer's
        // locked setter instead of through the host.
        if (Synth()->IsParameterAutomatable(c.param))
            host->SetParameter(c.param, c.value);
        else
            Synth()->SetSynthParamLocked(c.param, c.value);
        Tick();
        // The frame is sampled at the centre pixel of the control the case names.
        const GuiPoint centre = Centre(*c.control(*panel));
        EXPECT_EQ(guitest::FrameOfColour(guitest::PixelAt(PanelPicture(), centre.x, centre.y)), c.frame) << c.what;
    }
}

// The rendered block's loudest sample.
float Peak(MiniHost& host, int32_t frames)
{
    // Renders one block and returns the largest absolute sample across both channels.
    std::vector<float> left, right;
    host.ProcessReplacing(frames, left, right);
    float peak = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
}

bool KeyLit(const GuiKeyboard& keyboard, int32_t note)
{
    // The key map is indexed from the panel's base note. A key is lit when its bit is set in the
    // state of its segment.
    const GuiKeyMapEntry& entry = panel::KeyMap()[note - panel::kBaseNote];
    return (keyboard.GetSegmentState(entry.segmentA) & static_cast<uint32_t>(entry.bit)) != 0;
}

TEST_F(PanelRig, AKeyPressedOnScreenSoundsWhileHeldAndLightsThroughThePlugin)
{
    OpenPanel();
    // C4: the first white key of the fourth octave, below the black keys.
    const int32_t x = panel::kKeyboardX + 60 + 210 * 3 + 14, y = panel::kKeyboardY + 120;
    Mouse(InputKind::LButtonDown, x, y);
    EXPECT_EQ(Synth()->GetHeldCount(60), 1);
    // The press alone does not light the key; the light comes only on the next Tick, from the
    // plug-in's held state.
    EXPECT_FALSE(KeyLit(*panel->GetKeyboard(), 60)) << "lit by the plug-in's report, not by the press";
    EXPECT_GT(Peak(*host, 4096), 0.01f);
    Tick();
    EXPECT_TRUE(KeyLit(*panel->GetKeyboard(), 60));

    Mouse(InputKind::LButtonUp, x, y);
    EXPECT_EQ(Synth()->GetHeldCount(60), 0);
    Tick();
    EXPECT_FALSE(KeyLit(*panel->GetKeyboard(), 60));
    float tail = 1.0f;
    // Renders at most 200 blocks of 1024 frames, stopping early once a block's peak falls to 1e-5.
    for (int block = 0; block < 200 && tail > 1e-5f; ++block)
        tail = Peak(*host, 1024);
    EXPECT_LE(tail, 1e-5f) << "the note ends after its release";

    // Two notes on one key, one released: the key stays lit.
    host->SendMidi({{{0x90, 62, 100}, 0}, {{0x90, 62, 90}, 0}, {{0x80, 62, 0}, 0}});
    Peak(*host, 256);
    Tick();
    EXPECT_EQ(Synth()->GetHeldCount(62), 1);
    EXPECT_TRUE(KeyLit(*panel->GetKeyboard(), 62));
    host->SendMidi({{{0x80, 62, 0}, 0}});
    Tick();
    EXPECT_FALSE(KeyLit(*panel->GetKeyboard(), 62));
}

TEST_F(PanelRig, TheWheelAndTheSwitchPlayControllerAndPressureMessages)
{
    OpenPanel();
    // A drag up from the wheel's rest moves it towards its top (reversed frames).
    const GuiPoint wheel = Centre(*panel->GetWheel());
    Mouse(InputKind::LButtonDown, wheel.x, wheel.y);
    // Drags 40 pixels upward; the test requires the wheel's parameter to become greater than 0
    // afterwards.
    Mouse(InputKind::MouseMove, wheel.x, wheel.y - 40);
    Mouse(InputKind::LButtonUp, wheel.x, wheel.y - 40);
    Tick();
    const float wheelParam = host->GetParameter(36);
    EXPECT_GT(wheelParam, 0.0f) << "the wheel's controller reached the plug-in";
    // The wheel's value is the parameter mapped onto the same 1281 steps that wheelFrame uses.
    EXPECT_EQ(panel->GetWheel()->GetValue(), pelm::synth::NormToStep(wheelParam, 1281, 0));

    const GuiPoint button = Centre(*panel->GetSwitch());
    Mouse(InputKind::LButtonDown, button.x, button.y);
    Tick();
    // Pressing the switch shows parameter 37 on the next tick.
    EXPECT_EQ(editor->GetShownParameter(), 37);
    Mouse(InputKind::LButtonUp, button.x, button.y);
}

TEST_F(PanelRig, HoverShowsTheParameterAndTheCursorOfEachKindOfControl)
{
    OpenPanel();
    struct Case {
        const char* what;
        GuiPoint point;
        bool tempoSync;
        int32_t parameter;
        int32_t cursor;
    };
    auto at = [](const GuiControl* c) { return Centre(*c); };
    // Knob 33 shows parameter 21 or 59 depending on tempo sync, which is parameter 56. Cases with
    // -1 expect no parameter to be shown for that control.
    const Case cases[] = {
        {"knob 20", at(panel->GetKnob(20)), false, 8, kHand},
        {"knob 33, free", at(panel->GetKnob(33)), false, 21, kHand},
        {"knob 33, tempo sync", at(panel->GetKnob(33)), true, 59, kHand},
        {"select knob 2", at(panel->GetSelectKnob(2)), false, 4, kHand},
        {"switch", at(panel->GetSwitch()), false, 37, kHand},
        {"wheel", at(panel->GetWheel()), false, -1, kHand},
        {"LED 0", at(panel->GetLed(0)), false, 44, kHand},
        {"LED 6 (indicator)", at(panel->GetLed(6)), false, -1, kArrow},
        {"LED 10 (display only)", at(panel->GetLed(10)), false, -1, kArrow},
        {"LED 12 (page)", at(panel->GetLed(12)), false, -1, kHand},
        {"field 0", at(panel->GetField(0)), false, 48, kHand},
        {"field 5 (display only)", at(panel->GetField(5)), false, -1, kArrow},
        {"keyboard", GuiPoint{panel::kKeyboardX + 700, panel::kKeyboardY + 120}, false, -1, kArrow},
        {"background", GuiPoint{1000, 40}, false, -1, kArrow},
    };
    for (const Case& c : cases) {
        // Sets tempo sync for each case before hovering, because the knob 33 cases depend on it.
        host->SetParameter(56, c.tempoSync ? 1.0f : 0.0f);
        Tick();
        // From a knob first, so every case starts with a value shown.
        const GuiPoint knob = at(panel->GetKnob(47));
        Mouse(InputKind::MouseMove, knob.x, knob.y);
        Tick();
        ASSERT_EQ(editor->GetShownParameter(), 35);
        Mouse(InputKind::MouseMove, c.point.x, c.point.y);
        Tick();
        EXPECT_EQ(editor->GetShownParameter(), c.parameter) << c.what;
        EXPECT_EQ(LastCursor(), c.cursor) << c.what;
    }
    // The value display sits 72 pixels above the control's anchor.
    const GuiPoint knob = at(panel->GetKnob(20));
    Mouse(InputKind::MouseMove, knob.x, knob.y);
    Tick();
    // Knob 20's value display sits at x 374 and y 220 - 72 = 148.
    EXPECT_EQ(editor->GetToolTipPosition().x, 374);
    EXPECT_EQ(editor->GetToolTipPosition().y, 220 - 72);
    // Leaving the window hides it on the next tick.
    backend.InjectMouse(Window(), InputKind::MouseMove, 1500, 900);
    Tick();
    EXPECT_EQ(editor->GetShownParameter(), -1);
}

// A panel whose engine meters are scripted.
class MeteredPanel : public MainPanelLayer {
public:
    // The scripted meter values: each tick may read them once through TakeMeterSums.
    float count = 0.0f;
    float sums[4] = {};

protected:
    // Copies the four sums out, returns the count and then sets the count to 0. A second read with
    // no new values therefore returns 0, which stands for no audio since the last read.
    float TakeMeterSums(float* out) override
    {
        std::copy(std::begin(sums), std::end(sums), out);
        const float n = count;
        count = 0.0f;
        return n;
    }
};

class MeteredEditor : public HalvoEditor {
public:
    explicit MeteredEditor(HalvoPlugin* plugin) : HalvoEditor(plugin) {}
    // The static_cast holds because CreateBackLayer below always makes a MeteredPanel.
    MeteredPanel* Panel() const { return static_cast<MeteredPanel*>(GetBackLayer()); }

protected:
    std::unique_ptr<EditorLayer> CreateBackLayer() override { return std::make_unique<MeteredPanel>(); }
};

pelm::synth::EditorPort* MakeMeteredEditor(HalvoPlugin* plugin) { return new MeteredEditor(plugin); }
// A plug-in entry that builds the plug-in with MeteredEditor, so OpenPanel can open a panel whose
// meters the test sets.
AEffect* MeteredEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditor(host, &MakeMeteredEditor);
}

TEST_F(PanelRig, IndicatorLampsShowTheMeterSharesAndGoDarkAtZeroVolume)
{
    OpenPanel(&MeteredEntry);
    auto* metered = static_cast<MeteredEditor*>(editor)->Panel();
    auto frames = [&] {
        std::vector<int32_t> shown;
        for (int32_t k = 6; k <= 9; ++k)
            shown.push_back(metered->GetLed(k)->GetValue());
        return shown;
    };
    using pelm::synth::NormToStep;
    struct Case {
        bool tempoSync;
        float n;
        float sums[4];
    };
    for (const Case& c : {Case{false, 200.0f, {0.0f, 50.0f, 120.0f, 200.0f}},
                          Case{true, 200.0f, {100.0f, 10.0f, 199.0f, 0.0f}}}) {
        host->SetParameter(56, c.tempoSync ? 1.0f : 0.0f);
        Tick();
        metered->count = c.n;
        std::copy(std::begin(c.sums), std::end(c.sums), metered->sums);
        Tick();
        std::vector<int32_t> expected;
        for (int32_t k = 0; k < 4; ++k)
            expected.push_back(NormToStep(c.sums[k] / c.n, 8, 0) + (k == 0 && c.tempoSync ? 8 : 0));
        EXPECT_EQ(frames(), expected) << "tempo sync " << c.tempoSync;
    }
    // No audio since: the lamps keep their frames while the volume is up ...
    const std::vector<int32_t> kept = frames();
    // With the volume above zero and the count reset to 0, the lamps must keep their last frames
    // across two ticks.
    host->SetParameter(35, 0.25f);
    Tick();
    Tick();
    EXPECT_EQ(frames(), kept);
    // ... and go dark at a volume of exactly 0 (LED 6 on its tempo-sync half).
    host->SetParameter(35, 0.0f);
    Tick();
    // At volume 0 the lamps go dark, but LED 6 shows 8 because tempo sync is still on. It reaches
    // 0 only after sync is turned off.
    EXPECT_EQ(frames(), (std::vector<int32_t>{8, 0, 0, 0}));
    host->SetParameter(56, 0.0f);
    Tick();
    Tick();
    EXPECT_EQ(frames(), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(PanelRig, ControllerNumbersShowWhenThePluginsFlagIsSetAndComeBackWithTheNextPanel)
{
    OpenPanel();
    // All learn displays start hidden until the plug-in's flag is set.
    for (int32_t i = 0; i < panel::kLearnCount; ++i)
        EXPECT_FALSE(panel->GetLearnDisplay(i)->IsShown()) << i;
    Synth()->AssignControllerToParam(8, 20);
    panel->ShowControllerAssign();
    EXPECT_TRUE(Synth()->IsShowControllerAssign());
    Tick();
    guitest::SaveScreenshot(Picture(), "panel_with_controller_numbers.png");
    // Learn index 8 is parameter 8 "VCO 1 Level".
    EXPECT_STREQ(panel->GetLearnDisplay(8)->GetText(), "20");
    // Assigning 255 makes learn display 9 show "--".
    Synth()->AssignControllerToParam(9, 255);
    Tick();
    EXPECT_STREQ(panel->GetLearnDisplay(9)->GetText(), "--");

    // A new panel (the editor closed and opened) shows them again.
    host->Dispatch(effEditClose);
    ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
    // Reopening the editor builds a new back layer, so the panel pointer must be fetched again.
    panel = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
    Tick();
    for (int32_t i = 0; i < panel::kLearnCount; ++i)
        EXPECT_TRUE(panel->GetLearnDisplay(i)->IsShown()) << i;
    EXPECT_STREQ(panel->GetLearnDisplay(8)->GetText(), "20");

    panel->HideControllerAssign();
    Tick();
    // Hiding the displays also clears the plug-in's flag, so it no longer brings them back on the
    // next panel.
    EXPECT_FALSE(Synth()->IsShowControllerAssign());
    for (int32_t i = 0; i < panel::kLearnCount; ++i)
        EXPECT_FALSE(panel->GetLearnDisplay(i)->IsShown()) << i;
}

TEST_F(PanelRig, APanelThatCannotBeBuiltIsReportedAndTheWindowStillOpens)
{
    // A missing strip makes one group of controls fail to create.
    for (const char* element : {"Knob-S4_main-iHalvo", "LedEdit", "ControllerKeyboard", "CmnLcdCharWhite"}) {
        SCOPED_TRACE(element);
        // Clears the overrides first, so only the one named element is broken in each pass.
        pelm::platform::ClearResourceOverrides();
        // Replaces the element's strip with three bytes, both as a skin and as a PNG resource, so
        // that one group of controls fails to create.
        OverrideSkin(element, {1, 2, 3});
        pelm::platform::OverrideResource("PNG", element, {1, 2, 3});
        pelm::platform::MemoryMessageBoxBackend boxes;
        // Swaps in a recording message-box backend; the previous one is restored at the end of
        // each pass.
        pelm::platform::MessageBoxBackend* previousBoxes = pelm::platform::SetMessageBoxBackend(&boxes);
        host = OpenHost(&ModuleEditorEntry);
        editor = dynamic_cast<HalvoEditor*>(Plugin(*host)->getEditor());
        ASSERT_NE(editor, nullptr);
        editor->SetThreaded(false);
        EXPECT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1);
        EXPECT_EQ(backend.Windows().size(), 1u);
        // The editor opens a window but has no back layer, and reports this in exactly one message
        // box.
        EXPECT_EQ(editor->GetBackLayer(), nullptr);
        ASSERT_EQ(boxes.requests.size(), 1u);
        EXPECT_EQ(boxes.requests[0].text, "Failed to create back layer.");
        EXPECT_EQ(boxes.requests[0].caption, "Halvo VST Error");
        Tick();
        host->Dispatch(effEditClose);
        // The host is released before the previous message-box backend is restored.
        host.reset();
        pelm::platform::SetMessageBoxBackend(previousBoxes);
    }
}

TEST_F(PanelRig, AHundredEditorOpenAndCloseCyclesRebuildThePanelCleanly)
{
    OpenPanel();
    // Runs 100 close and open cycles, each of which must build a new panel; every tenth cycle also
    // ticks it.
    for (int cycle = 0; cycle < 100; ++cycle) {
        host->Dispatch(effEditClose);
        ASSERT_EQ(host->Dispatch(effEditOpen, 0, 0, nullptr), 1) << cycle;
        ASSERT_NE(dynamic_cast<MainPanelLayer*>(editor->GetBackLayer()), nullptr) << cycle;
        if (cycle % 10 == 0)
            Tick();
    }
    host->Dispatch(effEditClose);
    // After the final close, the editor holds no back layer.
    EXPECT_EQ(editor->GetBackLayer(), nullptr);
}

}  // namespace
}  // namespace halvo::test
