// The graph controls: the tap editor's ring geometry both ways, its press
// reach against its hit size, ties and Shift drags; the equaliser graph's
// axes both ways, its curve (recorded pen points) against an independent
// double-precision evaluation of the bands, where the curve stops, the
// press order of its handles, Alt width drags and ignored records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <complex>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ControlTestFixture.h"
#include "gui/GuiEqGraph.h"
#include "gui/GuiTapEditor.h"
#include "gui/GuiDrawContext.h"

using pelm::platform::InputEvent;
using pelm::platform::InputKind;

namespace {

// Records every data report as its four fields.
class GraphListener : public GuiControlListener {
public:
    struct Report {
        int32_t kind, index;
        float a, b;
    };
    void OnControlDataChanged(GuiControl*, const void* data) override
    {
        const auto* fields = static_cast<const int32_t*>(data);
        Report report{fields[0], fields[1], 0, 0};
        std::memcpy(&report.a, fields + 2, sizeof(float));
        std::memcpy(&report.b, fields + 3, sizeof(float));
        reports.push_back(report);
    }
    bool OnControlMouseUp(GuiControl*, int32_t, int32_t, GuiModifiers) override
    {
        ++ups;
        return false;
    }
    std::vector<Report> reports;
    int32_t ups = 0;
};

// The effect panels' tap editor.
GuiTapEditorParam PanelTapParam()
{
    GuiTapEditorParam param;
    param.x = 10;
    param.y = 5;
    param.width = 226;
    param.height = 120;
    param.tapCount = 4;
    param.centreX = 106.0f;
    param.centreY = 102.0f;
    param.innerRadius = 34.0f;
    param.outerRadius = 76.0f;
    param.tapSize = 5.0f;
    param.pressDistance = 8.0f;
    param.highlightFill = 0xFFAFEDFCu;
    param.highlightPen = 0xFFAFEDFCu;
    param.normalFill = 0x00000000u;
    param.normalPen = 0xFFFFC040u;
    param.normalPenWidth = 1.0f;
    return param;
}

void SetTap(GuiTapEditor& taps, int32_t kind, int32_t tap, float a, float b = 0.0f)
{
    const GuiTapEditorRecord record{kind, tap, a, b};
    taps.SetData(&record, true);
}

class GraphTest : public guitest::ControlTest {
protected:
    void PlaceGraph(GuiControl& control)
    {
        Place(control);
        control.SetListener(&graphs);
    }
    // Mouse at a point of a control (control coordinates).
    void MouseOn(const GuiControl& control, InputKind kind, float x, float y, uint32_t flags = 0)
    {
        Click(kind, control.GetRect().left + static_cast<int32_t>(x), control.GetRect().top + static_cast<int32_t>(y),
              flags);
    }

    GraphListener graphs;
};

}  // namespace

TEST_F(GraphTest, TapPositionsAndPointsAgreeAndClampOutsideTheRing)
{
    GuiTapEditor taps;
    const GuiTapEditorParam param = PanelTapParam();
    ASSERT_TRUE(taps.Create(&param, GuiTag('m', 't', 'a', 'p'), 0));
    const GuiPointF top = taps.GetTapPosition(0);  // (0.5, 0.5): straight above, halfway out
    EXPECT_NEAR(top.x, 106.0f, 1e-4f);
    EXPECT_NEAR(top.y, 47.0f, 1e-4f);

    const GuiTapPoint inside[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.9f, 0.1f}, {1.0f, 1.0f},
                                  {0.03f, 0.97f}, {0.62f, 0.33f}};
    for (const GuiTapPoint& point : inside) {
        SetTap(taps, 2, 1, point.angle, point.radius);
        const GuiPointF p = taps.GetTapPosition(1);
        const GuiTapPoint back = taps.PointToTap(p.x, p.y);
        EXPECT_NEAR(back.angle, point.angle, 1e-4f) << point.angle << "," << point.radius;
        EXPECT_NEAR(back.radius, point.radius, 1e-4f) << point.angle << "," << point.radius;
    }

    struct Outside {
        float x, y;
        float angle, radius;
    };
    const Outside outside[] = {
        {200.0f, 150.0f, 1.0f, 1.0f},  // below the centre line, right, beyond the ring
        {0.0f, 150.0f, 0.0f, 1.0f},    // below, left
        {106.0f, 80.0f, 0.5f, 0.0f},   // inside the inner radius
        {106.0f, 102.0f, 0.5f, 0.0f},  // the centre
        {300.0f, 102.0f, 1.0f, 1.0f},
    };
    for (const Outside& row : outside) {
        const GuiTapPoint point = taps.PointToTap(row.x, row.y);
        EXPECT_NEAR(point.angle, row.angle, 1e-5f) << row.x << "," << row.y;
        EXPECT_NEAR(point.radius, row.radius, 1e-5f) << row.x << "," << row.y;
    }

    // SetData kinds; a tap or kind out of range changes nothing.
    struct Data {
        GuiTapEditorRecord record;
        GuiTapPoint tap1;
        int32_t highlighted;
    };
    const Data data[] = {
        {{0, 1, 0.2f, 0.9f}, {0.2f, 0.5f}, -1}, {{1, 1, 0.7f, 0.9f}, {0.2f, 0.7f}, -1},
        {{2, 1, 0.4f, 0.1f}, {0.4f, 0.1f}, -1}, {{3, 1, 0.0f, 0.0f}, {0.4f, 0.1f}, 1},
        {{2, 4, 0.9f, 0.9f}, {0.4f, 0.1f}, 1},  {{2, -1, 0.9f, 0.9f}, {0.4f, 0.1f}, 1},
        {{3, 4, 0.0f, 0.0f}, {0.4f, 0.1f}, 1},  {{7, 1, 0.9f, 0.9f}, {0.4f, 0.1f}, 1},
    };
    SetTap(taps, 2, 1, 0.5f, 0.5f);
    for (const Data& row : data) {
        taps.SetData(&row.record, false);
        EXPECT_FLOAT_EQ(taps.GetTap(1).angle, row.tap1.angle) << row.record.kind << " " << row.record.tap;
        EXPECT_FLOAT_EQ(taps.GetTap(1).radius, row.tap1.radius) << row.record.kind << " " << row.record.tap;
        EXPECT_EQ(taps.GetHighlightedTap(), row.highlighted);
    }
    taps.Destroy();
    EXPECT_EQ(taps.GetTapCount(), 0);
    EXPECT_EQ(taps.GetParam().tapCount, 1);  // the record's defaults again
}

TEST_F(GraphTest, TapPressReachTiesShiftDragsAndCaptureLoss)
{
    GuiTapEditor taps;
    const GuiTapEditorParam param = PanelTapParam();
    ASSERT_TRUE(taps.Create(&param, GuiTag('m', 't', 'a', 'p'), 0));
    PlaceGraph(taps);
    SetTap(taps, 2, 1, 0.0f, 0.0f);  // the other taps well away from tap 0
    SetTap(taps, 2, 2, 1.0f, 0.0f);
    SetTap(taps, 2, 3, 1.0f, 1.0f);

    // 7 pixels right of tap 0: within the press reach, beyond the hit size.
    EXPECT_EQ(taps.HitTap(113.0f, 47.0f), -1);
    EXPECT_EQ(taps.HitTap(110.0f, 47.0f), 0);
    MouseOn(taps, InputKind::LButtonDown, 113, 47);
    ASSERT_EQ(graphs.reports.size(), 1u);
    const GuiTapPoint at = taps.PointToTap(113.0f, 47.0f);
    EXPECT_EQ(graphs.reports[0].kind, 2);
    EXPECT_EQ(graphs.reports[0].index, 0);
    EXPECT_FLOAT_EQ(graphs.reports[0].a, at.angle);
    EXPECT_FLOAT_EQ(graphs.reports[0].b, at.radius);
    EXPECT_EQ(taps.GetDraggedTap(), 0);

    // Moves: from the press point, 10 pixels right with Shift is 1 pixel, without it 10.
    struct Move {
        int32_t x, y;
        uint32_t flags;
        float virtualX, virtualY;
    };
    const Move moves[] = {{123, 47, 1, 114.0f, 47.0f}, {133, 47, 0, 124.0f, 47.0f}, {133, 37, 1, 124.0f, 46.0f},
                          {133, 37, 0, 124.0f, 46.0f}};
    for (const Move& move : moves) {
        graphs.reports.clear();
        MouseOn(taps, InputKind::MouseMove, static_cast<float>(move.x), static_cast<float>(move.y), move.flags);
        ASSERT_EQ(graphs.reports.size(), 1u);  // every move reports, changed or not
        const GuiTapPoint expected = taps.PointToTap(move.virtualX, move.virtualY);
        EXPECT_NEAR(graphs.reports[0].a, expected.angle, 1e-6f) << move.x << "," << move.y;
        EXPECT_NEAR(graphs.reports[0].b, expected.radius, 1e-6f) << move.x << "," << move.y;
    }
    // The window system takes the capture away: the drag ends.
    InputEvent lost;
    lost.kind = InputKind::CaptureLost;
    backend.Inject(window.GetHandle(), lost);
    EXPECT_EQ(taps.GetDraggedTap(), -1);
    graphs.reports.clear();
    MouseOn(taps, InputKind::MouseMove, 140, 40);
    MouseOn(taps, InputKind::LButtonUp, 140, 40);
    EXPECT_TRUE(graphs.reports.empty());
    EXPECT_EQ(graphs.ups, 0);

    // Two taps equally near: the lower index; nearer to the higher one: that one.
    SetTap(taps, 2, 1, 0.5f, 0.5f);  // taps 0 and 1 both at (106, 47)
    struct Press {
        int32_t x, y;
        int32_t picked;
    };
    auto press = [&](const Press& row) {
        graphs.reports.clear();
        graphs.ups = 0;
        MouseOn(taps, InputKind::LButtonDown, static_cast<float>(row.x), static_cast<float>(row.y));
        MouseOn(taps, InputKind::LButtonUp, static_cast<float>(row.x), static_cast<float>(row.y));
        EXPECT_EQ(graphs.ups, 1);  // the press took the capture, picked or not
        if (row.picked < 0) {
            EXPECT_TRUE(graphs.reports.empty()) << row.x;
        } else {
            ASSERT_EQ(graphs.reports.size(), 1u) << row.x;
            EXPECT_EQ(graphs.reports[0].index, row.picked) << row.x;
        }
    };
    press({106, 47, 0});
    press({108, 47, 0});
    SetTap(taps, 0, 1, 0.5f - 6.0f / (55.0f * GuiTapEditor::kPi));  // tap 1 about 6 px left, at (100.0, 47.3)
    const Press presses[] = {{100, 47, 1}, {104, 47, 0}, {98, 50, 1}, {106, 60, -1}};
    for (const Press& row : presses)
        press(row);
    taps.Destroy();
}

TEST_F(GraphTest, TapsAreDrawnAsOutlinesTheHighlightedOneBold)
{
    GuiTapEditor taps;
    GuiTapEditorParam param = PanelTapParam();
    param.x = 0;
    param.y = 0;
    param.width = 200;
    param.height = 100;
    param.centreY = 95.0f;
    param.innerRadius = 20.0f;
    param.outerRadius = 70.0f;
    GuiBitmap back;
    ASSERT_TRUE(back.Create(200, 100));
    guitest::FillBitmap(back, 0xFF1C2230u);
    param.background = &back;
    ASSERT_TRUE(taps.Create(&param, GuiTag('m', 't', 'a', 'p'), 0));
    PlaceGraph(taps);
    const float spots[4][2] = {{0.15f, 0.8f}, {0.4f, 0.3f}, {0.6f, 0.9f}, {0.85f, 0.5f}};
    for (int32_t i = 0; i < 4; ++i)
        SetTap(taps, 2, i, spots[i][0], spots[i][1]);
    SetTap(taps, 3, 2, 0.0f);
    taps.Update(false, true);
    GuiBitmap& picture = *layer->GetContext()->GetBitmap();
    for (int32_t i = 0; i < 4; ++i) {
        const GuiPointF p = taps.GetTapPosition(i);
        const auto cx = static_cast<int32_t>(std::floor(p.x)), cy = static_cast<int32_t>(std::floor(p.y));
        const uint32_t centre = guitest::PixelAt(picture, cx, cy);
        if (i == 2) {
            EXPECT_GT((centre >> 8) & 0xFFu, 0xC0u);  // the bold pen's green covers the middle
        } else {
            EXPECT_EQ(centre, 0xFF1C2230u) << i;  // an outline: the middle stays background
            uint32_t ring = 0;
            for (int32_t dx = 2; dx <= 3; ++dx)
                ring = std::max(ring, guitest::PixelAt(picture, cx + dx, cy) & 0x00FF0000u);
            EXPECT_GT(ring, 0x00600000u) << i;  // the pen's red shows on the ring
        }
    }
    window.RedrawAll(true);
    guitest::SaveScreenshot(*window.GetBaseLayer()->GetContext()->GetBitmap(), "tap_editor.png");
    taps.Destroy();
}

// ---- equaliser graph ----

namespace {

// The effect panels' four-band graph.
GuiEqGraphParam PanelEqParam()
{
    GuiEqGraphParam param;
    param.x = 0;
    param.y = 0;
    param.width = 246;
    param.height = 108;
    param.bandCount = 4;
    param.displayLow = 16.0f;
    param.displayHigh = 24000.0f;
    param.dragLow = 20.0f;
    param.dragHigh = 20000.0f;
    param.displayFloor = -20.0f;
    param.displayCeiling = 20.0f;
    param.dragFloor = -18.0f;
    param.dragCeiling = 18.0f;
    param.curveColor = 0xFF7FFFFFu;
    param.normalFill = 0xFF0000FFu;
    param.normalPen = 0xFF7FFFFFu;
    return param;
}

struct Biquad {
    double b0, b1, b2, a1, a2;
};

// Cookbook peaking and shelving sections, normalised by a0.
Biquad Peaking(double f0, double gainDb, double q, double fs)
{
    const double a = std::pow(10.0, gainDb / 40.0), w0 = 2 * M_PI * f0 / fs, alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha / a;
    return {(1 + alpha * a) / a0, -2 * std::cos(w0) / a0, (1 - alpha * a) / a0, -2 * std::cos(w0) / a0,
            (1 - alpha / a) / a0};
}

Biquad Shelf(double f0, double gainDb, double fs, bool high)
{
    const double a = std::pow(10.0, gainDb / 40.0), w0 = 2 * M_PI * f0 / fs, c = std::cos(w0);
    const double alpha = std::sin(w0) / 2 * std::sqrt(2.0), s = 2 * std::sqrt(a) * alpha;
    const double k = high ? -1.0 : 1.0;  // the high shelf mirrors the signs of the cosine terms
    const double a0 = (a + 1) + k * (a - 1) * c + s;
    return {a * ((a + 1) - k * (a - 1) * c + s) / a0, k * 2 * a * ((a - 1) - k * (a + 1) * c) / a0,
            a * ((a + 1) - k * (a - 1) * c - s) / a0, -k * 2 * ((a - 1) + k * (a + 1) * c) / a0,
            ((a + 1) + k * (a - 1) * c - s) / a0};
}

double LevelDb(const std::vector<Biquad>& bands, double f, double fs)
{
    const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * f / fs), z2 = z1 * z1;
    double sum = 0;
    for (const Biquad& q : bands)
        sum += 20 * std::log10(std::abs((q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2)));
    return sum;
}

void SetBand(GuiEqGraph& graph, int32_t kind, int32_t band, std::initializer_list<float> values)
{
    GuiEqGraphRecord record;
    record.kind = kind;
    record.band = band;
    int32_t i = 0;
    for (float v : values)
        record.values[i++] = v;
    graph.SetData(&record, true);
}

void SetCoefficients(GuiEqGraph& graph, int32_t band, const Biquad& q)
{
    SetBand(graph, 3, band,
            {static_cast<float>(q.b0), static_cast<float>(q.b1), static_cast<float>(q.b2), static_cast<float>(q.a1),
             static_cast<float>(q.a2)});
}

// An offscreen context that also records the pen's moves and lines.
class PenRecorder : public GuiOffscreenContext {
public:
    struct Point {
        float x, y;
        bool line;
    };
    PenRecorder(int32_t w, int32_t h) : GuiOffscreenContext(w, h) {}
    using GuiOffscreenContext::LineTo;
    using GuiOffscreenContext::MoveTo;
    void MoveTo(float x, float y) override
    {
        if (!m_inLine)  // a line ends with a move of its own
            points.push_back({x, y, false});
        GuiOffscreenContext::MoveTo(x, y);
    }
    void LineTo(float x, float y) override
    {
        points.push_back({x, y, true});
        m_inLine = true;
        GuiOffscreenContext::LineTo(x, y);
        m_inLine = false;
    }
    std::vector<Point> points;

private:
    bool m_inLine = false;
};

}  // namespace

TEST_F(GraphTest, EqAxesGoBothWays)
{
    GuiEqGraph graph;
    const GuiEqGraphParam param = PanelEqParam();
    ASSERT_TRUE(graph.Create(&param, GuiTag('e', 'q', 'g', 'r'), 0));
    EXPECT_EQ(static_cast<int32_t>(graph.FreqToX(1000.0f)), 139);
    for (float x : {0.0f, 1.0f, 50.0f, 139.5f, 200.25f, 245.0f, 245.9f}) {
        const float f = graph.XToFreq(x);
        EXPECT_NEAR(graph.FreqToX(f), x, 2e-3f) << x;
    }
    for (float f : {16.0f, 20.0f, 440.0f, 1000.0f, 12345.0f, 24000.0f})
        EXPECT_NEAR(graph.XToFreq(graph.FreqToX(f)) / f, 1.0f, 2e-5f) << f;
    EXPECT_EQ(graph.FreqToX(15.9f), -1.0f);
    EXPECT_EQ(graph.FreqToX(24001.0f), -1.0f);

    struct Gain {
        float gain, row;
    };
    const Gain gains[] = {{20.0f, 0.0f}, {0.0f, 54.0f}, {-20.0f, 108.0f}, {10.0f, 27.0f}, {20.5f, -1.0f},
                          {-20.5f, -1.0f}};
    for (const Gain& row : gains)
        EXPECT_FLOAT_EQ(graph.GainToY(row.gain), row.row) << row.gain;

    // A left edge at or below 1 Hz has no frequency there.
    GuiEqGraphParam low = param;
    low.displayLow = 0.5f;
    GuiEqGraph lowGraph;
    ASSERT_TRUE(lowGraph.Create(&low, GuiTag('e', 'q', 'g', 'r'), 1));
    EXPECT_FLOAT_EQ(lowGraph.XToFreq(0.0f), 0.0001f);
    graph.Destroy();
    lowGraph.Destroy();
}

TEST_F(GraphTest, EqCurveFollowsTheBandsAndStopsAtHalfTheSampleRate)
{
    const GuiEqGraphParam param = PanelEqParam();
    const double fs = 44100.0;
    const std::vector<Biquad> bands = {Shelf(120, -6, fs, false), Peaking(1000, 9, 1.4, fs),
                                       Peaking(3500, -12, 4.0, fs), Shelf(8000, 4, fs, true)};
    GuiEqGraph graph;
    ASSERT_TRUE(graph.Create(&param, GuiTag('e', 'q', 'g', 'r'), 0));
    for (int32_t i = 0; i < 4; ++i)
        SetCoefficients(graph, i, bands[static_cast<size_t>(i)]);
    PlaceGraph(graph);

    // The response itself, then the drawn curve, against the double-precision sum.
    for (double f : {20.0, 120.0, 700.0, 1000.0, 3500.0, 9000.0, 18000.0})
        EXPECT_NEAR(graph.GetResponse(static_cast<float>(f), false), LevelDb(bands, f, fs), 0.01) << f;
    EXPECT_FLOAT_EQ(graph.GetResponse(1000.0f, true), std::min(graph.GetResponse(1000.0f, false), 20.0f));

    PenRecorder dc(300, 120);
    graph.PaintCurve(&dc);
    const double range = 40.0;
    int32_t lastColumn = -1;
    for (const PenRecorder::Point& point : dc.points) {
        const auto x = static_cast<int32_t>(point.x);
        const double f = graph.XToFreq(static_cast<float>(x));
        const double level = 20.0 - point.y / 108.0 * range;
        EXPECT_NEAR(level, LevelDb(bands, f, fs), 0.02) << x;
        EXPECT_EQ(point.line, x > 0) << x;  // one stroke: the whole curve lies inside the plot
        lastColumn = x;
    }
    // It ends at the last column below 22050 Hz.
    ASSERT_GT(lastColumn, 0);
    EXPECT_LT(graph.XToFreq(static_cast<float>(lastColumn)), 22050.0f);
    EXPECT_GE(graph.XToFreq(static_cast<float>(lastColumn + 1)), 22050.0f);
    EXPECT_LT(lastColumn, 246);

    // A sample rate for a band out of range is ignored; for a band in range it
    // moves the end of the curve.
    SetBand(graph, 4, 4, {32000.0f});
    EXPECT_EQ(graph.GetSampleRate(), 44100.0f);
    SetBand(graph, 4, 0, {32000.0f});
    EXPECT_EQ(graph.GetSampleRate(), 32000.0f);
    dc.points.clear();
    graph.PaintCurve(&dc);
    ASSERT_FALSE(dc.points.empty());
    EXPECT_LT(graph.XToFreq(dc.points.back().x), 16000.0f);
    EXPECT_GE(graph.XToFreq(dc.points.back().x + 1), 16000.0f);

    // A flat band set is a straight line on the 0 dB row, the middle of the plot.
    GuiEqGraph flat;
    ASSERT_TRUE(flat.Create(&param, GuiTag('e', 'q', 'g', 'r'), 1));
    dc.points.clear();
    flat.PaintCurve(&dc);
    ASSERT_GT(dc.points.size(), 200u);
    for (const PenRecorder::Point& point : dc.points)
        EXPECT_EQ(point.y, 54.0f);
    PlaceGraph(flat);
    flat.Update(false, true);
    GuiBitmap& picture = *layer->GetContext()->GetBitmap();
    for (int32_t x : {10, 100, 190})  // a one-pixel pen on the edge between rows 53 and 54
        for (int32_t y : {53, 54})
            EXPECT_GE(guitest::PixelAt(picture, x, y) >> 24, 0x7Fu) << x << "," << y;
    EXPECT_EQ(guitest::PixelAt(picture, 100, 40), 0u);
    flat.Destroy();

    // Past the plot the curve breaks: a band beyond the display floor.
    SetCoefficients(graph, 2, Peaking(3500, -40, 1.0, 32000));
    dc.points.clear();
    graph.PaintCurve(&dc);
    int32_t breaks = 0;
    for (size_t i = 1; i < dc.points.size(); ++i)
        breaks += dc.points[i].line ? 0 : 1;
    EXPECT_GE(breaks, 2);
    for (const PenRecorder::Point& point : dc.points)
        if (point.line) {
            EXPECT_TRUE(point.y >= 0.0f && point.y <= 107.0f) << point.x;
        }

    // A look at the real thing: four bands, one highlighted, on a dark panel.
    SetBand(graph, 4, 0, {44100.0f});
    SetCoefficients(graph, 2, bands[2]);
    const float places[4][2] = {{120, -6}, {1000, 9}, {3500, -12}, {8000, 4}};
    for (int32_t i = 0; i < 4; ++i) {
        SetBand(graph, 0, i, {places[i][0]});
        SetBand(graph, 2, i, {places[i][1]});
    }
    SetBand(graph, 5, 1, {});
    GuiBitmap back;
    ASSERT_TRUE(back.Create(246, 108));
    guitest::FillBitmap(back, 0xFF10202Cu);
    for (int32_t x = 0; x < 246; ++x)
        guitest::SetPixel(back, x, 54, 0xFF28404Cu);
    GuiEqGraphParam shown = param;
    shown.background = &back;
    GuiEqGraph look;
    ASSERT_TRUE(look.Create(&shown, GuiTag('e', 'q', 'g', 'r'), 2));
    for (int32_t i = 0; i < 4; ++i) {
        SetCoefficients(look, i, bands[static_cast<size_t>(i)]);
        SetBand(look, 0, i, {places[i][0]});
        SetBand(look, 2, i, {places[i][1]});
    }
    SetBand(look, 5, 1, {});
    graph.Destroy();
    GuiOffscreenContext shot(246, 108);
    look.Show(true);
    look.Paint(&shot);
    guitest::SaveScreenshot(*shot.GetBitmap(), "eq_graph.png");
    look.Destroy();
}

TEST_F(GraphTest, EqPressPicksTheFirstHandleInReachAndDragsReportPlacesAndWidths)
{
    GuiEqGraph graph;
    GuiEqGraphParam param = PanelEqParam();
    param.x = 10;
    param.y = 5;
    param.width = 180;
    param.height = 90;
    param.bandCount = 3;
    ASSERT_TRUE(graph.Create(&param, GuiTag('e', 'q', 'g', 'r'), 0));
    PlaceGraph(graph);
    // Band 0's handle at (hx, 45); band 1's 4 pixels right, band 2 far away.
    SetBand(graph, 0, 0, {1000.0f});
    const float hx = std::trunc(graph.FreqToX(1000.0f));
    SetBand(graph, 0, 1, {graph.XToFreq(hx + 4.5f)});
    SetBand(graph, 0, 2, {100.0f});
    ASSERT_EQ(std::trunc(graph.FreqToX(graph.GetBand(1).frequency)), hx + 4);

    // The press picks band 0, the first in reach, where band 1 is nearer.
    EXPECT_EQ(graph.HitBand(hx + 4, 45.0f), 1);
    MouseOn(graph, InputKind::LButtonDown, hx + 4, 45);
    ASSERT_EQ(graphs.reports.size(), 1u);
    EXPECT_EQ(graphs.reports[0].kind, 0);
    EXPECT_EQ(graphs.reports[0].index, 0);
    EXPECT_FLOAT_EQ(graphs.reports[0].a, graph.XToFreq(hx + 4));  // the handle jumps to the pointer
    EXPECT_FLOAT_EQ(graphs.reports[0].b, 0.0f);

    // Moves from (hx + 4, 45), with the band's width 0.3 (accumulator 3.35).
    struct Move {
        float x, y;
        uint32_t flags;
        int32_t kind;
        float a, b;  // expected frequency and gain, or width
    };
    const float fAt = hx + 4;
    const Move moves[] = {
        {fAt + 10, 45, 4, 1, 4.35f, 0.0f},          // Alt: 0.1 per pixel from the band's width
        {fAt + 15, 45, 4 | 1, 1, 4.40f, 0.0f},      // Alt and Shift: 0.01 per pixel
        {fAt + 15, 45 - 20, 1, 0, graph.XToFreq(fAt), 0.2f * 40.0f / 90.0f * 10.0f},  // Shift: a tenth of 20 rows up
        {fAt + 15, 45 - 20 - 200, 0, 0, graph.XToFreq(fAt), 18.0f},  // held at the drag ceiling
        {fAt + 2000, 45 - 220, 0, 0, 20000.0f, 18.0f},                // and the drag's top frequency
    };
    for (const Move& move : moves) {
        graphs.reports.clear();
        MouseOn(graph, InputKind::MouseMove, move.x, move.y, move.flags);
        ASSERT_EQ(graphs.reports.size(), 1u) << move.x;
        EXPECT_EQ(graphs.reports[0].kind, move.kind) << move.x;
        EXPECT_EQ(graphs.reports[0].index, 0);
        EXPECT_NEAR(graphs.reports[0].a, move.a, move.kind == 1 ? 1e-5f : move.a * 1e-5f) << move.x;
        if (move.kind == 0) {
            EXPECT_NEAR(graphs.reports[0].b, move.b, 1e-4f) << move.x;
        }
    }
    MouseOn(graph, InputKind::LButtonUp, fAt, 45);
    EXPECT_EQ(graphs.ups, 1);
    EXPECT_EQ(graph.GetDraggedBand(), -1);
    // Nothing moved by itself: the owner sets the bands.
    EXPECT_EQ(graph.GetBand(0).frequency, 1000.0f);
    EXPECT_EQ(graph.GetBand(0).width, 0.3f);

    // A press beyond 6 pixels of every handle reports nothing, and neither do its moves.
    graphs.reports.clear();
    MouseOn(graph, InputKind::LButtonDown, hx - 7, 45);
    MouseOn(graph, InputKind::MouseMove, hx - 20, 45);
    MouseOn(graph, InputKind::LButtonUp, hx - 20, 45);
    EXPECT_TRUE(graphs.reports.empty());
    EXPECT_EQ(graph.HitBand(hx - 7, 45.0f), -1);

    // Records for a band out of range change nothing, whatever their kind.
    const GuiEqBand before = graph.GetBand(2);
    for (int32_t kind = 0; kind <= 5; ++kind)
        for (int32_t band : {-1, 3}) {
            SetBand(graph, kind, band, {5.0f, 5.0f, 5.0f, 5.0f, 5.0f});
            EXPECT_EQ(graph.GetSampleRate(), 44100.0f);
            EXPECT_EQ(graph.GetHighlightedBand(), -1);
        }
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(graph.GetBand(i).b0, 1.0f);
    EXPECT_EQ(graph.GetBand(2).frequency, before.frequency);
    EXPECT_EQ(graph.GetBand(2).gain, before.gain);
    SetBand(graph, 1, 2, {0.7f});
    SetBand(graph, 2, 2, {-3.0f});
    EXPECT_EQ(graph.GetBand(2).width, 0.7f);
    EXPECT_EQ(graph.GetBand(2).gain, -3.0f);
    graph.Destroy();
}
