// The effect panels as the editor composes them over the synthesizer's
// window: the modulation layer's close box shows its whole glyph and its
// source text lies inside its window; the strip's type field shows one edge
// under it and none under the program button; the lower fader shows one
// track; the multitap graph's picked tap stands out from its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "fxeditor/DModLayer.h"
#include "fxeditor/EffectUnitEditor.h"
#include "fxeditor/tables/FxStripTable.h"
#include "fxeditor/tables/MultitapDelayTable.h"
#include "gui/GuiTestSupport.h"
#include "plugin/HalvoPlugin.h"
#include "screenshot/EditorSnapshot.h"
#include "screenshot/FxEditorStates.h"
#include "support/TestEnvironment.h"

namespace halvo::test {
namespace {

using snapshot::EditorSnapshot;
namespace fx = pelm::synth::fx;

constexpr int32_t kMultitapType = 13;

double Linear(uint32_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t argb)
{
    return 0.2126 * Linear((argb >> 16) & 255) + 0.7152 * Linear((argb >> 8) & 255) + 0.0722 * Linear(argb & 255);
}

double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }

// The sandbox is in place before the snapshot's member starts the plug-in.
struct PanelArtFolders {
    PanelArtFolders()
    {
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        env.Set("HALVO_DISPLAY_SCALE", "1");
    }
    ScopedEnvironment env;
};

class FxPanelArt : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(shot.Open()); }
    fx::EffectUnitEditor* Editor(int32_t unit)
    {
        return fx::GetFxEditorOf(shot.Plugin()->GetFxUnit(unit)->GetEffectUnit());
    }
    // A pixel of a unit's panel, in panel coordinates.
    uint32_t Panel(int32_t unit, int32_t x, int32_t y)
    {
        int32_t left = 0, top = 0;
        Editor(unit)->GetPanelOrigin(&left, &top);
        return Rgb(guitest::PixelAt(*shot.Composed(), left + x, top + y));
    }
    uint32_t Layer(int32_t unit, int32_t x, int32_t y)
    {
        const GuiRect& r = Editor(unit)->GetDModLayer()->GetRect();
        return Rgb(guitest::PixelAt(*shot.Composed(), r.left + x, r.top + y));
    }
    // The runs of colours other than `plain` and `inside` down a panel column, from y0 to y1.
    std::vector<std::vector<uint32_t>> Runs(int32_t unit, int32_t x, int32_t y0, int32_t y1, uint32_t plain,
                                            uint32_t inside)
    {
        std::vector<std::vector<uint32_t>> runs;
        bool open = false;
        for (int32_t y = y0; y < y1; ++y) {
            const uint32_t p = Panel(unit, x, y);
            if (p == plain || p == inside) {
                open = false;
                continue;
            }
            if (!open)
                runs.emplace_back();
            runs.back().push_back(p);
            open = true;
        }
        return runs;
    }

    PanelArtFolders folders;
    EditorSnapshot shot;
};

TEST_F(FxPanelArt, TheCloseBoxShowsItsWholeGlyphAndTheSourceTextLiesInsideItsWindow)
{
    snapshot::OpenModulationLayers(shot);
    for (int32_t unit : {0, 1}) {
        SCOPED_TRACE(unit);
        ASSERT_NE(Editor(unit)->GetDModLayer(), nullptr);
        guitest::SaveScreenshot(*shot.Composed(), "fx_dmod_layers.png");
        // The X: light strokes on a dark face, as many in the lower half of the box as in the upper.
        int32_t upper = 0, lower = 0;
        for (int32_t y = 0; y < 28; ++y)
            for (int32_t x = 0; x < 28; ++x)
                if (Luminance(Layer(unit, 4 + x, 4 + y)) > 0.5)
                    (y < 14 ? upper : lower) += 1;
        EXPECT_GT(upper, 20);
        EXPECT_GT(lower, 20);
        EXPECT_LT(std::abs(upper - lower), std::max(upper, lower) / 4 + 2) << upper << " above, " << lower << " below";

        // Every row of the source display, and one more above and below, has the window's fill at both sides.
        const int32_t left = 16, top = 84, right = 16 + 150, bottom = 84 + 20;
        const uint32_t fill = Layer(unit, left + 1, top + 1);
        for (int32_t y = top - 2; y <= bottom + 1; ++y) {
            EXPECT_EQ(Layer(unit, left - 2, y), fill) << "left of the display, row " << y;
            EXPECT_EQ(Layer(unit, right + 1, y), fill) << "right of the display, row " << y;
        }
        for (int32_t x = left; x < right; x += 7) {
            EXPECT_EQ(Layer(unit, x, top - 2), fill) << "above the display, column " << x;
            EXPECT_EQ(Layer(unit, x, bottom + 1), fill) << "below the display, column " << x;
        }
    }
}

TEST_F(FxPanelArt, TheStripShowsOneEdgeUnderTheTypeFieldAndOneTrackUnderTheLowerFader)
{
    snapshot::ShowEffectType(shot, kMultitapType);
    guitest::SaveScreenshot(*shot.Composed(), "fx_strip_multitap.png");
    const auto& type = fx::strip_table::TextRow(fx::strip::kTypeText);
    const uint32_t plain = Panel(0, 312, 95);  // between the field and the divider, below the button
    const uint32_t field = Panel(0, type.x + type.width - 4, type.y + type.height / 2);
    ASSERT_NE(plain, field);
    // Right of the type's text: the field's fill down to one edge of one colour.
    for (int32_t x : {type.x + type.width - 8, type.x + type.width - 4}) {
        SCOPED_TRACE(x);
        const auto runs = Runs(0, x, type.y + 4, 96, plain, field);
        ASSERT_EQ(runs.size(), 1u) << "edges under the field";
        EXPECT_EQ(std::count(runs[0].begin(), runs[0].end(), runs[0][0]), static_cast<long>(runs[0].size()));
    }
    // Under the program button no edge of the field is shown two rows too high.
    const uint32_t edge = Runs(0, type.x + type.width - 4, type.y + 4, 96, plain, field)[0][0];
    for (int32_t x = 274; x < type.x + type.width; ++x)
        for (int32_t y = 24; y < type.y; ++y)
            EXPECT_NE(Panel(0, x, y), edge) << "at " << x << "," << y;

    // The lower fader, left of its handle: its track and nothing under it.
    const auto& fader = fx::strip_table::FaderRow(1);
    const auto runs = Runs(0, fader.x + 12, fader.y - 6, 176, plain, plain);
    EXPECT_EQ(runs.size(), 1u) << "lines under the lower fader";
}

TEST_F(FxPanelArt, ThePickedTapStandsOutFromTheGraphsWindow)
{
    snapshot::ShowEffectType(shot, kMultitapType);
    const fx::FxPanelArea& graph = fx::multitap_delay_panel::kGraph;
    const uint32_t picked = Rgb(graph.taps->pickedPen);
    std::map<uint32_t, int32_t> colours;
    int32_t pickedPixels = 0;
    for (int32_t y = graph.y + 4; y < graph.y + graph.height - 4; ++y)
        for (int32_t x = graph.x + 4; x < graph.x + graph.width - 4; ++x) {
            const uint32_t p = Panel(0, x, y);
            ++colours[p];
            pickedPixels += p == picked;
        }
    const uint32_t window =
        std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    EXPECT_GT(pickedPixels, 8) << "the picked tap is drawn";
    EXPECT_GE(Contrast(picked, window), 3.0) << std::hex << picked << " on " << window;
    EXPECT_GE(Contrast(Rgb(graph.taps->otherFill), window), 3.0) << "the other taps' dots";
    // The inner and outer half rings pass straight above the centre.
    const double cx = graph.x + graph.taps->centreX, cy = graph.y + graph.taps->centreY;
    for (float radius : {graph.taps->innerRadius, graph.taps->outerRadius}) {
        bool ring = false;
        for (int32_t dy = -1; dy <= 1; ++dy)
            ring = ring || Panel(0, static_cast<int32_t>(cx), static_cast<int32_t>(cy - radius) + dy) != window;
        EXPECT_TRUE(ring) << "a half ring of radius " << radius;
    }
}

}  // namespace
}  // namespace halvo::test
