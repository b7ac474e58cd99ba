#pragma once
// How the graph panels turn parameters into graph data and graph reports
// back into parameters: the EQ bands' frequency, gain and width ranges, the
// curve from the running algorithm's coefficients, the band and tap hover
// texts, and the overdrive panel's half-range wah sweep knob.

#include <cstdint>

#include "fxeditor/tables/FxEqBandRange.h"
#include "gui/GuiEqGraph.h"

namespace pelm::synth {
class EffectDsp;
}

namespace pelm::synth::fx {

// The band parameters of both equalisers: frequency linear in 20..20000 Hz,
// gain linear in -18..18 dB; the graph's width is 0.5 + 9.5 x the Q
// parameter, and a width dragged back becomes InvLerp(width, 0.5, 10).
constexpr float kEqBandDbMin = -18.0f, kEqBandDbMax = 18.0f;
constexpr float kEqWidthMin = 0.5f, kEqWidthMax = 10.0f;
float EqBandHz(float param);
float EqBandHzParam(float hz);
float EqBandDb(float param);
float EqBandDbParam(float db);
float EqWidthParam(float width);

// The graph record of both EQ panels but for place, size and colours: the
// drawn range 16 .. 24000.1 Hz and -20 .. 20 dB, handles within
// 20 .. 20000.1 Hz and -18 .. 18 dB, a black curve.
GuiEqGraphParam EqGraphRecordBase();

// The running algorithm's band coefficients as graph records (kind 3, the
// feedback signs of a1 and a2 turned back to the usual 1 + a1 z^-1 + a2 z^-2).
// Reads nothing and answers false when the running algorithm is not the
// overdrive (3 bands) or the four-band equaliser (4 bands) the count names,
// or when it has published nothing yet.
bool ReadEqCurve(pelm::synth::EffectDsp* running, int32_t bandCount, GuiEqGraphRecord* out);

// "Band %d Freq/Gain    " of band + 1, and "%11s/%8s" of the two value
// texts (each display text followed by its label).
void FormatEqBandTexts(int32_t band, const char* frequency, const char* gain, char (&text)[32], char (&value)[32]);
// "Tap%d Delay / Pan" of tap + 1, and "%s%s / %7s" of the delay's display
// text, its label and the pan's display text.
void FormatTapTexts(int32_t tap, const char* delay, const char* delayLabel, const char* pan, char (&text)[32],
                    char (&value)[32]);

// The wah sweep knob spans the lower half of its parameter, turned round:
// position 0 is 0.5, position 1000 is 0.0; a parameter above 0.5 shows 0.
float WahSweepParam(int32_t position);
int32_t WahSweepPosition(float param);

}  // namespace pelm::synth::fx
