// The value display: the tool tip box's size and place, its drawing flags,
// and the two lines a control's parameter shows on the real panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PanelRig.h"
#include "editor/ToolTipLayer.h"
#include "editor/ViewSize.h"
#include "gui/GuiKnob.h"

namespace halvo::test {
namespace {

namespace panel = pelm::synth::halvo::panel;
using pelm::synth::ToolTipLayer;

class TextRecorder : public GuiDrawRecorder {
public:
    TextRecorder() { GuiSetDrawRecorder(this); }
    ~TextRecorder() override { GuiSetDrawRecorder(nullptr); }
    void OnText(const GuiTextCall& call) override { calls.push_back(call); }
    // The texts drawn on the context.
    std::vector<std::string> On(const GuiDrawContext* context) const
    {
        std::vector<std::string> texts;
        for (const GuiTextCall& c : calls)
            if (c.context == context)
                texts.push_back(c.text);
        return texts;
    }
    std::vector<GuiTextCall> calls;
};

class ToolTipRig : public PanelRig {
protected:
    // The pointer rests on the panel between the effect slots, away from the
    // footer's strip, which hides the tip while the pointer is over it.
    void OpenPanel()
    {
        PanelRig::OpenPanel();
        Mouse(InputKind::MouseMove, 1020, 1100);
        Tick();
    }
    ToolTipLayer& Tip() { return *editor->GetToolTipLayer(); }
    // Hovers the control and runs the tick that shows its parameter.
    void Hover(const GuiControl& control)
    {
        const GuiPoint c = Centre(control);
        Mouse(InputKind::MouseMove, c.x, c.y);
        Tick();
    }
};

TEST_F(ToolTipRig, TheBoxWidthFollowsTheLongerLineUpToItsCapAndItsHeightIsFixed)
{
    OpenPanel();
    struct Case {
        const char* line1;
        const char* line2;
        int32_t measured;  // 18 per character + 12
        int32_t width;     // at most 32 characters
    };
    const std::string long40(40, 'x'), long32(32, 'y');
    const Case cases[] = {
        {"0123456789", "short", 192, 192},
        {"", "0123456789", 192, 192},
        {"abc", nullptr, 66, 66},
        {long40.c_str(), "", 732, 588},
        {long32.c_str(), "", 588, 588},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tip().MeasureWidth(c.line1, c.line2), c.measured) << c.line1;
        editor->ShowToolTip(c.line1, c.line2);
        EXPECT_EQ(Tip().GetBoxWidth(), c.width) << c.line1;
        EXPECT_EQ(Tip().GetBoxHeight(), 72);
    }
    // The lines keep at most 31 bytes.
    EXPECT_EQ(std::strlen(Tip().GetLine(0)), 31u);
}

// How far inside the picture's right edge a box is kept: the last screen
// column of the scaled window blends the picture's last pixels with the blank
// past it (the last 8 skin pixels at the smallest editor scale, 0.2).
constexpr int32_t kEdgeMargin = 8;

TEST_F(ToolTipRig, ABoxPassingTheRightEdgeMovesLeftToEndInsideItAndKeepsItsHeight)
{
    OpenPanel();
    const std::string long32(32, 'w');
    struct Case {
        int32_t x, y;
        const char* line;
        int32_t expectedX;
    };
    const Case cases[] = {
        {400, 300, "0123456789", 400},
        {1900, 500, "0123456789", 2048 - kEdgeMargin - 192 - 2},  // the box is drawn 2 pixels in
        {1600, 120, long32.c_str(), 2048 - kEdgeMargin - 588 - 2},
        {2040, 0, "", 2048 - kEdgeMargin - 30 - 2},  // one character of the second line
        {1846, 40, "0123456789", 1846},  // ends just at the margin: stays
    };
    for (const Case& c : cases) {
        editor->MoveToolTip(c.x, c.y);
        editor->ShowToolTip(c.line, "v");
        Tick();
        EXPECT_TRUE(Tip().IsVisible()) << c.x;
        EXPECT_EQ(Tip().GetRect().left, c.expectedX) << c.x;
        EXPECT_EQ(Tip().GetRect().top, c.y) << c.x;
    }
    // The whole frame lies inside the picture: its rightmost column is the frame colour.
    editor->MoveToolTip(1900, 500);
    editor->ShowToolTip("0123456789", "v");
    Tick();
    GuiBitmap& tip = *Tip().GetContext()->GetBitmap();
    const int32_t right = 2048 - kEdgeMargin - Tip().GetRect().left - 1;
    EXPECT_EQ(guitest::PixelAt(tip, right, 40), 0xFFFFFFFFu);
    EXPECT_EQ(guitest::PixelAt(tip, right + 1, 40) >> 24, 0u) << "transparent past the box";

    editor->ShowToolTip(nullptr, nullptr);
    Tick();
    EXPECT_FALSE(Tip().IsVisible());
}

TEST_F(ToolTipRig, AFrozenTipDrawsNothingUntilUnfrozenAndThenOnce)
{
    OpenPanel();
    editor->ShowToolTip("Name", "Value");
    Tick();
    Tick();
    TextRecorder recorder;
    const GuiDrawContext* context = Tip().GetContext();

    // Lines set without redraw change nothing on the next ticks.
    Tip().SetLine(0, "Quiet", false);
    Tick();
    EXPECT_TRUE(recorder.On(context).empty());

    Tip().SetFrozen(true);
    Tip().SetLine(1, "Later", true);
    Tip().RequestRedraw(false);
    Tick();
    Tick();
    EXPECT_TRUE(recorder.On(context).empty()) << "frozen";
    Tip().SetFrozen(false);
    Tick();
    EXPECT_EQ(recorder.On(context), (std::vector<std::string>{"Quiet", "Later"})) << "drawn once";
    Tick();
    EXPECT_EQ(recorder.On(context).size(), 2u);

    // An empty line draws no text; the box is drawn all the same.
    recorder.calls.clear();
    editor->ShowToolTip("", "Only");
    Tick();
    EXPECT_EQ(recorder.On(context), (std::vector<std::string>{"Only"}));
    EXPECT_EQ(guitest::PixelAt(*Tip().GetContext()->GetBitmap(), 2, 2), 0xFFFFFFFFu);
}

// The value display of a parameter: its name (a hidden one from its second
// byte) over its value and unit, the value put under the name's end when shorter.
TEST_F(ToolTipRig, ParametersShowTheirNameOverTheirValueText)
{
    OpenPanel();
    struct Texts {
        std::string name, value;
    };
    auto plugin = [this](int32_t p) {
        char name[256] = {}, display[256] = {}, label[256] = {};
        Synth()->getParameterName(p, name);
        Synth()->getParameterDisplay(p, display);
        Synth()->getParameterLabel(p, label);
        return Texts{name[0] ? name : name + 1, std::string(display) + label};
    };
    int32_t hidden = -1, longValue = -1, shortValue = -1;
    for (int32_t p = 0; p < 96; ++p) {
        char name[256] = {};
        Synth()->getParameterName(p, name);
        const Texts t = plugin(p);
        if (!name[0] && name[1] && hidden < 0)
            hidden = p;
        else if (name[0] && t.value.size() > t.name.size() && longValue < 0)
            longValue = p;
        else if (name[0] && !t.value.empty() && t.value.size() < t.name.size() && shortValue < 0)
            shortValue = p;
    }
    ASSERT_GE(hidden, 0);
    ASSERT_GE(longValue, 0);
    ASSERT_GE(shortValue, 0);
    for (const int32_t p : {hidden, longValue, shortValue}) {
        const Texts t = plugin(p);
        editor->ShowParameterValue(p);
        Tick();
        EXPECT_EQ(editor->GetShownParameter(), p);
        EXPECT_EQ(Tip().GetLine(0), t.name) << p;
        const std::string value = Tip().GetLine(1);
        if (t.value.size() < t.name.size()) {
            EXPECT_EQ(value.size(), t.name.size()) << p;
            EXPECT_EQ(value.substr(value.size() - t.value.size()), t.value) << p;
            EXPECT_EQ(value.find_first_not_of(' '), t.name.size() - t.value.size()) << p;
        } else {
            EXPECT_EQ(value, t.value) << p;
        }
        EXPECT_EQ(Tip().GetWidthInChars(), static_cast<int32_t>(std::max(t.name.size(), value.size())));
    }
    editor->ShowParameterValue(-1);
    Tick();
    EXPECT_FALSE(Tip().IsVisible());
    EXPECT_EQ(editor->GetShownParameter(), -1);
}

TEST_F(ToolTipRig, HoverAndDragsShowTheKnobsValueAboveItAndAnUpdateRewritesIt)
{
    OpenPanel();
    GuiKnob& knob = *panel->GetKnob(20);  // parameter 8, anchor (374, 220)
    Hover(knob);
    ASSERT_TRUE(Tip().IsVisible());
    EXPECT_EQ(Tip().GetRect().left, 374);
    EXPECT_EQ(Tip().GetRect().top, 220 - 72);
    char display[256] = {};
    Synth()->getParameterDisplay(8, display);
    EXPECT_NE(std::string(Tip().GetLine(1)).find(display), std::string::npos);
    EXPECT_EQ(editor->GetLayerIndex(&Tip()), editor->GetLayerCount() - 1) << "over the panel";
    guitest::SaveScreenshot(Picture(), "panel_value_display.png");

    // The host changes the shown parameter: the display follows.
    host->SetParameter(8, 1.0f);
    Tick();
    Tick();
    Synth()->getParameterDisplay(8, display);
    EXPECT_NE(std::string(Tip().GetLine(1)).find(display), std::string::npos) << display;

    // A knob by the right edge: the box ends just inside the picture's edge.
    GuiKnob& edge = *panel->GetKnob(10);
    Hover(edge);
    EXPECT_EQ(Tip().GetRect().left + Tip().GetBoxWidth() + 2, 2048 - kEdgeMargin);
    guitest::SaveScreenshot(Picture(), "panel_value_display_right_edge.png");

    // The pointer leaves the panel: hidden on the next tick.
    backend.InjectMouse(Window(), InputKind::MouseMove, 1500, 900);
    Tick();
    Tick();
    EXPECT_FALSE(Tip().IsVisible());
}

TEST_F(ToolTipRig, AtEveryViewSizeTheWindowShowsTheWholeBoxByTheRightEdge)
{
    OpenPanel();
    for (int32_t size = 0; size < 6; ++size) {
        SCOPED_TRACE(size);
        editor->SetViewSize(size);
        Tick();
        editor->ShowToolTip(nullptr, nullptr);
        Tick();
        editor->OnTimer();
        GuiBitmap bare;
        WindowPicture(bare);
        // A knob's value at the far right, as the panel's last knob shows it.
        editor->MoveToolTip(2000, 400);
        editor->ShowToolTip("ExtMod1 > Amp", "         0.00");
        Tick();
        editor->OnTimer();
        GuiBitmap shot;
        WindowPicture(shot);
        ASSERT_EQ(shot.m_iWidth, bare.m_iWidth);
        const int32_t w = shot.m_iWidth;
        const double scale = pelm::synth::GetViewScale(size);
        // The last screen column shows the panel alone: no part of the box
        // is blended with the blank past the picture or cut off.
        for (int32_t y = 0; y < shot.m_iHeight; ++y)
            ASSERT_EQ(guitest::PixelAt(shot, w - 1, y), guitest::PixelAt(bare, w - 1, y)) << "row " << y;
        // The right frame shows on the screen: on the box's middle row, the
        // columns it falls in are lit about as brightly as the left frame's.
        const auto column = [&](int32_t skin) { return static_cast<int32_t>(skin * scale); };
        const int32_t row = column(400 + 38);
        const auto frameLight = [&](int32_t skinLeft) {
            uint32_t light = 0;
            for (int32_t x = column(skinLeft); x <= column(skinLeft + 1); ++x)
                light = std::max(light, (guitest::PixelAt(shot, x, row) >> 8) & 0xFFu);
            return light;
        };
        // The frame's two-pixel columns, in picture pixels.
        const int32_t leftFrame = Tip().GetRect().left + 2;
        const int32_t rightFrame = Tip().GetRect().left + Tip().GetBoxWidth();
        EXPECT_GE(frameLight(rightFrame), frameLight(leftFrame) * 3 / 4);
        guitest::SaveScreenshot(shot, "value_display_right_edge_view" + std::to_string(size) + ".png");
    }
}

}  // namespace
}  // namespace halvo::test
