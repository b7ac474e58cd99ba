/*
 * Converts the EQ panels' normalised parameters to and from graph units, fills graph records from
 * the running effect's band filters, and formats the hover texts. ReadEqCurve picks a DSP class by
 * band count. ReadBands then confirms with dynamic_cast that the running effect really is that
 * class before it copies any coefficients. The wah sweep pair maps knob positions onto the lower
 * half of its parameter, reversed.
 */
#include "fxeditor/FxGraphBinding.h"

#include <algorithm>
#include <cstdio>

#include "effects/OverdriveWahDsp.h"
#include "effects/FourBandEqDsp.h"
#include "engine/ParamQuantise.h"

namespace pelm::synth::fx {

float EqBandHz(float param) { return Lerp(param, kEqBandHzMin, kEqBandHzMax); }
float EqBandHzParam(float hz) { return InvLerp(hz, kEqBandHzMin, kEqBandHzMax); }
float EqBandDb(float param) { return Lerp(param, kEqBandDbMin, kEqBandDbMax); }
float EqBandDbParam(float db) { return InvLerp(db, kEqBandDbMin, kEqBandDbMax); }
float EqWidthParam(float width) { return InvLerp(width, kEqWidthMin, kEqWidthMax); }

GuiEqGraphParam EqGraphRecordBase()
{
    GuiEqGraphParam p;
    // The drawn range is wider than the drag range, so a dragged handle always stops inside the
    // visible area.
    p.displayLow = 16.0f, p.displayHigh = 24000.1f;
    p.dragLow = 20.0f, p.dragHigh = 20000.1f;
    p.displayFloor = -20.0f, p.displayCeiling = 20.0f;
    p.dragFloor = -18.0f, p.dragCeiling = 18.0f;
    p.curveColor = 0xFF000000u;
    return p;
}

namespace {

template <class Dsp>
bool ReadBands(EffectDsp* running, GuiEqGraphRecord* out)
{
    // A null or differently typed running effect yields null here, so a band count that names the
    // wrong effect reads nothing.
    const auto* dsp = dynamic_cast<const Dsp*>(running);
    FilterCoefficients bands[Dsp::kBandCount];
    if (!dsp || !dsp->ReadBandCoefficients(bands))
        return false;
    for (int32_t b = 0; b < Dsp::kBandCount; ++b) {
        // Each record is reset first, so fields not set below keep their defaults.
        out[b] = GuiEqGraphRecord{};
        out[b].kind = 3;
        out[b].band = b;
        // The five values go in the order b0, b1, b2, -a1, -a2.
        const float values[5] = {bands[b].b0, bands[b].b1, bands[b].b2, -bands[b].a1, -bands[b].a2};
        std::copy(values, values + 5, out[b].values);
    }
    return true;
}

}  // namespace

bool ReadEqCurve(EffectDsp* running, int32_t bandCount, GuiEqGraphRecord* out)
{
    if (!out)
        return false;
    if (bandCount == OverdriveWahDsp::kBandCount)
        return ReadBands<OverdriveWahDsp>(running, out);
    if (bandCount == FourBandEqDsp::kBandCount)
        return ReadBands<FourBandEqDsp>(running, out);
    return false;
}

void FormatEqBandTexts(int32_t band, const char* frequency, const char* gain, char (&text)[32], char (&value)[32])
{
    // Bands are counted from 0 but shown from 1: band 0 prints "Band 1". snprintf truncates to 31
    // characters plus the terminator.
    std::snprintf(text, sizeof text, "Band %d Freq/Gain    ", static_cast<int>(band + 1));
    std::snprintf(value, sizeof value, "%11s/%8s", frequency, gain);
}

void FormatTapTexts(int32_t tap, const char* delay, const char* delayLabel, const char* pan, char (&text)[32],
                    char (&value)[32])
{
    std::snprintf(text, sizeof text, "Tap%d Delay / Pan", static_cast<int>(tap + 1));
    std::snprintf(value, sizeof value, "%s%s / %7s", delay, delayLabel, pan);
}

// Position k maps to k / 1000 and is halved and reversed: 0 gives 0.5, 500 gives 0.25, 1000 gives
// 0.0.
float WahSweepParam(int32_t position) { return 0.5f - 0.5f * StepToNorm(position, 1001); }

// Clamping to 0.5 first keeps the step at 0 or above: 0.7 gives position 0, and 0.25 gives 500.
int32_t WahSweepPosition(float param) { return NormToStep(1.0f - 2.0f * std::min(0.5f, param), 1001); }

}  // namespace pelm::synth::fx
