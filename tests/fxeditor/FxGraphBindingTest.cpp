// What the graph panels compute between parameters and their graphs: the
// band ranges a drag converts through, the half-range wah knob, the hover
// texts, and the curve from a running
// equaliser's coefficients (signs turned back, nothing from another type).

#include "fxeditor/FxGraphBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "effects/OverdriveWahDsp.h"
#include "effects/FourBandEqDsp.h"
#include "engine/ParamQuantise.h"

namespace {

using namespace pelm::synth;
using namespace pelm::synth::fx;

TEST(FxGraphBinding, WahSweepKnobCoversTheLowerHalfTurnedRound)
{
    const struct {
        int32_t position;
        float param;
    } toParam[] = {{0, 0.5f}, {1000, 0.0f}, {500, 0.25f}};
    for (const auto& row : toParam)
        EXPECT_FLOAT_EQ(WahSweepParam(row.position), row.param) << row.position;
    const struct {
        float param;
        int32_t position;
    } toPosition[] = {{0.0f, 1000}, {0.5f, 0}, {0.75f, 0}, {1.0f, 0}, {0.25f, 500}};
    for (const auto& row : toPosition)
        EXPECT_EQ(WahSweepPosition(row.param), row.position) << row.param;
    for (int32_t k = 0; k <= 1000; ++k)
        ASSERT_EQ(WahSweepPosition(WahSweepParam(k)), k);
}

TEST(FxGraphBinding, DraggedBandValuesBecomeParameters)
{
    EXPECT_NEAR(EqBandHzParam(1000.0f), 0.04905f, 1e-5f);
    EXPECT_NEAR(EqBandDbParam(-6.0f), 1.0f / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(EqBandHz(0.5f), 10010.0f);
    EXPECT_FLOAT_EQ(EqBandDb(0.25f), -9.0f);
    EXPECT_FLOAT_EQ(EqWidthParam(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(EqWidthParam(10.0f), 1.0f);
    // A drag past the range is passed on as it is: the unit clamps.
    EXPECT_GT(EqWidthParam(12.0f), 1.0f);
    EXPECT_LT(EqWidthParam(0.3f), 0.0f);
}

TEST(FxGraphBinding, HoverTextsKeepTheirFormats)
{
    char text[32], value[32];
    FormatEqBandTexts(1, "3400Hz", "+3.0dB", text, value);
    EXPECT_EQ(std::string(text), "Band 2 Freq/Gain    ");
    EXPECT_EQ(std::string(value), "     3400Hz/  +3.0dB");
    FormatTapTexts(1, "79.0", "ms", "L1.00", text, value);
    EXPECT_EQ(std::string(text), "Tap2 Delay / Pan");
    EXPECT_EQ(std::string(value), "79.0ms /   L1.00");
}

// The summed response the graph draws from records, in dB.
float GraphResponse(const GuiEqGraphRecord* records, int32_t bands, float hz, float rate)
{
    GuiEqGraph graph;
    GuiEqGraphParam p = EqGraphRecordBase();
    p.bandCount = bands;
    EXPECT_TRUE(graph.Create(&p, GuiTag('e', 'q', 'g', 'r'), 0));
    GuiEqGraphRecord rateRecord;
    rateRecord.kind = 4;
    rateRecord.values[0] = rate;
    graph.SetData(&rateRecord, false);
    for (int32_t b = 0; b < bands; ++b)
        graph.SetData(&records[b], false);
    return graph.GetResponse(hz, false);
}

// The magnitude of a band as the algorithm runs it (feedback signs carried).
double RunningDb(const FilterCoefficients& c, double hz, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / rate), z2 = z1 * z1;
    const std::complex<double> h = (double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) /
                                   (1.0 - double(c.a1) * z1 - double(c.a2) * z2);
    return 20.0 * std::log10(std::abs(h));
}

TEST(FxGraphBinding, TheCurveIsWhatTheRunningEqualiserComputes)
{
    constexpr float kRate = 48000.0f;
    FourBandEqDsp eq(nullptr, EffectDsp::kDefaultQueueCapacity);
    eq.InitState();
    eq.SetSampleRate(kRate);
    for (int i = kFxParamOwnFirst; i < kFxParamCount; ++i)
        eq.SetParameter(i, eq.GetParameterDefault(i), 0);
    eq.SetParameter(37 + 3, EqBandDbParam(12.0f), 0);  // band 2: +12 dB at 1000 Hz
    eq.SetParameter(36 + 3, EqWidthParam(2.0f), 0);
    eq.SetParameter(34, 1.0f, 0);                      // band 4: high shelf
    eq.SetParameter(37 + 9, EqBandDbParam(-9.0f), 0);  // at -9 dB from 16 kHz

    GuiEqGraphRecord records[4];
    ASSERT_TRUE(ReadEqCurve(&eq, 4, records));
    FilterCoefficients running[4];
    ASSERT_TRUE(eq.ReadBandCoefficients(running));
    for (float hz : {50.0f, 1000.0f, 4000.0f, 16000.0f, 22000.0f}) {
        double expected = 0.0;
        for (const FilterCoefficients& c : running)
            expected += RunningDb(c, hz, kRate);
        EXPECT_NEAR(GraphResponse(records, 4, hz, kRate), expected, 0.02) << hz;
    }
    EXPECT_NEAR(GraphResponse(records, 4, 1000.0f, kRate), 12.0f, 0.1f);
    EXPECT_NEAR(GraphResponse(records, 4, 23000.0f, kRate), -9.0f, 0.5f);

    // Another type, or the other equaliser's band count, reads nothing.
    OverdriveWahDsp overdrive(nullptr, EffectDsp::kDefaultQueueCapacity);
    overdrive.InitState();
    overdrive.SetSampleRate(kRate);
    records[0].values[0] = 7.0f;
    EXPECT_FALSE(ReadEqCurve(&overdrive, 4, records));
    EXPECT_FALSE(ReadEqCurve(&eq, 3, records));
    EXPECT_FALSE(ReadEqCurve(nullptr, 4, records));
    EXPECT_EQ(records[0].values[0], 7.0f);
    EXPECT_TRUE(ReadEqCurve(&overdrive, 3, records));
}

}  // namespace
