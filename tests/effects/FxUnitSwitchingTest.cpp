/*
 * Tests how the unit changes effect types and programs: the cross-over (fade out, dry hold, fade
 * in) and its timing, reuse of a DSP that is still fading, the defaults a type loads, vendor
 * requests sent to the host, tempo from host time info, fallback for unknown effect IDs and reverb
 * decay after a rate change. Each test drives the unit through the fixture's Renderer at chosen
 * block sizes. Results are checked sample by sample on DC input, or through an RMS envelope of an
 * impulse response. Type changes go through SetParameterAt on kFxParamEffectType or through
 * SetEffectType, and the test then renders so the cross-over can run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FxUnitFixture.h"
#include "effects/FeedbackReverbDsp.h"
#include "engine/DspMath.h"
#include "engine/ParamQuantise.h"
#include "support/AudioMeasure.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// -6 dB as an amplitude ratio: 10^(-6/20) ≈ 0.501187.
constexpr float kMinus6Db = 0.5011872f;

float TypeNorm(int n) { return StepToNorm(n, kEffectTypeCount, 0); }

// Counts recorded audioMasterVendorSpecific calls whose index is the command and whose value
// matches.
size_t CountVendor(const MiniHost& host, VstInt32 command, VstIntPtr value) {
    size_t n = 0;
    for (const HostCall& c : host.Calls()) {
        if (c.opcode == audioMasterVendorSpecific && c.index == command && c.value == value) ++n;
    }
    return n;
}

}  // namespace

TEST_F(FxUnitTest, CrossOverLengthIsAbout20msInSixteens) {
    // 20 ms rounded to a multiple of 16 frames: 44100 * 0.02 = 882 becomes 880, 48000 gives 960
    // and 96000 gives 1920.
    const struct { float rate; int32_t length; } rows[] = {{44100.0f, 880}, {48000.0f, 960}, {96000.0f, 1920}};
    for (const auto& row : rows) {
        unit->setSampleRate(row.rate);
        EXPECT_EQ(unit->CrossOverLength(), row.length) << row.rate;
    }
}

// The incoming type is "No Effect", so the faded-in output is known whatever the
// outgoing algorithm does.
TEST_F(FxUnitTest, TypeChangeFadesOutHoldsDryThenFadesIn) {
    // With 16-frame blocks the dry hold spans one cross-over length (880..1760); with 256-frame
    // blocks each phase ends on a block boundary, at 1024 and 2048.
    const struct { int32_t block; size_t dryFrom; size_t dryTo; } rows[] = {{16, 880, 1760}, {256, 1024, 2048}};
    for (const auto& row : rows) {
        SetUp();
        unit->SetParameterAt(kFxParamEffectType, TypeNorm(3), 0);
        SettleUnit();
        unit->SetParameterAt(kFxParamEffectType, TypeNorm(0), 0);
        EXPECT_TRUE(unit->IsCrossOverActive());
        // Take -6 dB and switch the effect on during the change: both are stored, but the
        // DSP stays bypassed until the change is over.
        unit->SetParameterAt(kFxParamInputGain, StepToNorm(30, 55, 0), 0);
        EXPECT_EQ(unit->SetParameterAt(kFxParamOnOff, 0.0f, 0), 0.0f);
        EXPECT_EQ(unit->getParameter(kFxParamOnOff), 0.0f);
        EXPECT_EQ(unit->GetCurrentDsp()->GetParameter(kFxParamOnOff), 1.0f);

        FxRenderer r = Renderer(row.block);
        // Rendering 50 ms past the dry hold lets the fade-in and the gain smoothing finish.
        const StereoBuffer out = r.Render(Dc(0.5f, row.dryTo + r.Frames(0.05)));
        for (size_t i = row.dryFrom; i < row.dryTo; ++i) ASSERT_NEAR(out.left[i], 0.5f, 1e-6) << row.block << " " << i;
        EXPECT_LT(out.left[row.dryTo + 64], 0.49f) << row.block;  // fading in
        EXPECT_NEAR(out.left.back(), 0.5f * kMinus6Db, 1e-5) << row.block;
        EXPECT_FALSE(unit->IsCrossOverActive());
        // Once the change is over the DSP takes the stored off value.
        EXPECT_EQ(unit->GetCurrentDsp()->GetParameter(kFxParamOnOff), 0.0f);
    }
}

TEST_F(FxUnitTest, ReturnToTheFadingTypeResetsItAndRetakesTheProgram) {
    // The No Effect program is given -6 dB so that its reset and retake can be seen in the output.
    unit->SetParameterAt(kFxParamInputGain, StepToNorm(30, 55, 0), 0);
    SettleUnit();
    EffectDsp* noEffect = unit->GetCurrentDsp();
    FxWorkArea* area = noEffect->GetWorkArea();

    FxRenderer r = Renderer(16);
    unit->SetEffectType(EffectIdFromIndex(7), false, false);
    EXPECT_NE(unit->GetCurrentDsp(), noEffect);
    // 224 frames at 44.1 kHz is about 5 ms, well inside the 880-frame fade-out.
    r.Render(Dc(0.5f, 224));  // about 5 ms
    unit->SetEffectType(EffectIdFromIndex(0), false, false);
    // Going back to the fading type reuses the same DSP object instead of making a new one.
    EXPECT_EQ(unit->GetCurrentDsp(), noEffect);
    EXPECT_EQ(noEffect->GetWorkArea(), area);  // it kept fading on its own memory

    const StereoBuffer untilEndOfFade = r.Render(Dc(0.5f, 880 - 224));
    // A smoothed gain near 0 shows the DSP was reset at the end of its fade, so the -6 dB must be
    // taken again from the program.
    EXPECT_LT(noEffect->Common().smoothed[kLaneInputGain], 0.1f);  // reset at the end of its fade
    EXPECT_NEAR(untilEndOfFade.left.back(), 0.5f, 1e-5);
    // A full 880-frame dry hold follows before the fade-in.
    const StereoBuffer settling = r.Render(Dc(0.5f, 880));
    for (float v : settling.left) ASSERT_NEAR(v, 0.5f, 1e-6);
    const StereoBuffer fadeIn = r.Render(Dc(0.5f, r.Frames(0.05)));
    EXPECT_NEAR(fadeIn.left.back(), 0.5f * kMinus6Db, 1e-5);  // the program's -6 dB again
    EXPECT_EQ(unit->GetEffectType(), EffectIdFromIndex(0));
}

TEST_F(FxUnitTest, TypeParameterLoadsDefaultsAndStoresNOver21) {
    // Parameters 8..14, 40 and dry/wet are set first, so the type change can be seen to overwrite
    // or keep each of them.
    for (int i = 8; i <= 14; ++i) unit->SetParameterAt(i, 0.25f, 0);
    unit->SetParameterAt(40, 0.3f, 0);
    unit->SetParameterAt(kFxParamDryWet, 0.2f, 0);
    unit->SetParameterAt(kFxParamEffectType, TypeNorm(12), 0);
    const FxProgramRecord& edit = unit->GetEditBuffer();
    EXPECT_EQ(unit->GetEffectType(), EffectIdFromIndex(12));
    for (int i = 0; i < kFxParamCount; ++i) {
        // Parameters 8..15 are exempt; every other parameter must equal the new DSP's default.
        if (i >= 8 && i <= 15) continue;
        EXPECT_EQ(edit.param[i], unit->GetCurrentDsp()->GetParameterDefault(i)) << i;
    }
    for (int i : {8, 10, 14}) EXPECT_EQ(edit.param[i], 0.25f) << i;  // 9, 11, 12 store nothing
    EXPECT_EQ(edit.param[32], 1.0f);
    EXPECT_EQ(edit.param[33], 0.5f);
    EXPECT_EQ(edit.param[34], 0.5f);
    // The two ends of the type range are stored exactly.
    unit->SetParameterAt(kFxParamEffectType, 1.0f, 0);
    EXPECT_EQ(edit.param[kFxParamEffectType], 1.0f);
    unit->SetParameterAt(kFxParamEffectType, 0.0f, 0);
    EXPECT_EQ(edit.param[kFxParamEffectType], 0.0f);
}

TEST_F(FxUnitTest, SelectingAProgramOfAnotherTypeKeepsItsValues) {
    unit->SetParameterAt(kFxParamEffectType, TypeNorm(5), 0);
    // The returned value is what the unit stored, which may differ from 0.3, so the check below
    // uses it.
    const float p40 = unit->SetParameterAt(40, 0.3f, 0);  // as the effect keeps it
    unit->SetParameterAt(kFxParamDryWet, 0.6f, 0);
    ASSERT_TRUE(unit->StoreEditBuffer(7));
    unit->SelectProgram(0);
    EXPECT_EQ(unit->GetEffectType(), EffectIdFromIndex(0));
    unit->SelectProgram(7);
    EXPECT_EQ(unit->GetEffectType(), EffectIdFromIndex(5));
    EXPECT_EQ(unit->GetEditBuffer().param[40], p40);
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamDryWet], 0.6f);
    // Selecting a stored program leaves the unit unmodified.
    EXPECT_FALSE(unit->IsModified());
}

TEST_F(FxUnitTest, VendorRequestsCarryTheIdAndAskForFourOnlyForAUserChoice) {
    host.ClearRecords();
    unit->SetParameterAt(kFxParamEffectType, TypeNorm(10), 0);
    // A type change sends vendor command 0 once, carrying the new effect's ID.
    EXPECT_EQ(CountVendor(host, 0, static_cast<VstIntPtr>(EffectIdFromIndex(10))), 1u);
    EXPECT_EQ(CountVendor(host, 4, 0), 0u);

    unit->SetEffectChosenByUser(true);
    // With the user flag set, a SetEffectType call with these arguments sends no command 4.
    unit->SetEffectType(EffectIdFromIndex(11), false, true);  // a program's type: no request 4
    EXPECT_EQ(CountVendor(host, 4, 0), 0u);
    unit->SetParameterAt(kFxParamEffectType, TypeNorm(12), 0);
    // A type change through the parameter sends command 4 once and clears the flag, so the next
    // change sends none.
    EXPECT_EQ(CountVendor(host, 4, 0), 1u);
    unit->SetParameterAt(kFxParamEffectType, TypeNorm(13), 0);
    EXPECT_EQ(CountVendor(host, 4, 0), 1u);  // the flag was cleared
}

TEST_F(FxUnitTest, TempoComesFromTheHostOrStaysAt120) {
    SettleUnit();
    // With no valid host tempo the DSP keeps 120.
    EXPECT_EQ(unit->GetCurrentDsp()->GetTempo(), 120.0f);
    VstTimeInfo info{};
    info.tempo = 140.0;
    info.flags = kVstTempoValid;
    host.timeInfo = info;
    host.ClearRecords();
    Renderer().Render(Silence(256));
    EXPECT_EQ(unit->GetCurrentDsp()->GetTempo(), 140.0f);
    bool asked = false;
    // The unit asks for time info with the value 0x401.
    for (const HostCall& c : host.Calls()) asked |= c.opcode == audioMasterGetTime && c.value == 0x401;
    EXPECT_TRUE(asked);

    info.tempo = 90.0;
    // When the tempo-valid flag is clear, the DSP keeps its last tempo rather than taking 90.
    info.flags = 0;  // tempo not valid: kept
    host.timeInfo = info;
    Renderer().Render(Silence(256));
    EXPECT_EQ(unit->GetCurrentDsp()->GetTempo(), 140.0f);

    // A new DSP is told the host tempo on its first block.
    info.flags = kVstTempoValid;
    info.tempo = 140.0;
    host.timeInfo = info;
    unit->SetParameterAt(kFxParamEffectType, TypeNorm(14), 0);
    // The cross-over must finish so that the new type's DSP is current and has rendered its first
    // block.
    Renderer().Settle(0.1);
    EXPECT_EQ(unit->GetCurrentDsp()->GetTempo(), 140.0f);
}

TEST_F(FxUnitTest, UnknownEffectIdFallsBackToNoEffect) {
    FxProgramRecord record = unit->GetEditBuffer();
    // The ID differs from a known one only in its last byte, so the lookup fails.
    record.effectId = FxFourCC("dc1 ") & 0xFFFFFF00u;  // NUL instead of the trailing blank
    record.param[kFxParamEffectType] = TypeNorm(1);
    record.param[kFxParamDryWet] = 0.4f;
    record.param[40] = 0.7f;
    ASSERT_TRUE(unit->SetChunk(&record, sizeof(record), true));
    EXPECT_EQ(unit->GetEffectType(), kNoEffectId);
    // The unknown ID resets the type parameter to 0, while the record's other values are kept.
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamEffectType], 0.0f);
    EXPECT_EQ(unit->GetEditBuffer().param[kFxParamDryWet], 0.4f);
    EXPECT_EQ(unit->GetEditBuffer().param[40], 0.7f);
    SettleUnit();
    char text[64];
    unit->getParameterDisplay(kFxParamEffectType, text);
    EXPECT_STREQ(text, "No Effect");
}

namespace {

// Seconds the RMS envelope (10 ms windows) of an impulse response, taken in
// the band around 1 kHz, takes to fall from 10 dB to 30 dB below its peak.
double DecaySeconds(const StereoBuffer& response, double fs) {
    // A band-pass at 1 kHz with Q 1 isolates the band whose decay is measured.
    FilterCoefficients c;
    BandPassCoefficients(1000.0f, 1.0f, c, static_cast<float>(fs));
    std::vector<float> band(response.left.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < band.size(); ++i) {
        const double y = c.b0 * response.left[i] + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
        x2 = x1;
        x1 = response.left[i];
        y2 = y1;
        y1 = y;
        band[i] = static_cast<float>(y);
    }
    // A 10 ms window is 441 samples at 44.1 kHz and 960 at 96 kHz.
    const auto window = static_cast<size_t>(fs * 0.01);
    const std::vector<double> env = RmsEnvelope(band, window);
    size_t peak = 0;
    for (size_t i = 0; i < env.size(); ++i)
        if (env[i] > env[peak]) peak = i;
    // below returns the first envelope index at or after the peak that falls to db relative to it,
    // or the envelope size if it never does.
    const auto below = [&](double db) {
        for (size_t i = peak; i < env.size(); ++i)
            if (ToDb(env[i] / env[peak]) <= db) return static_cast<double>(i);
        return static_cast<double>(env.size());
    };
    // The index gap from -10 dB to -30 dB is turned into seconds at 0.01 s per entry, one per 10
    // ms window.
    return (below(-30.0) - below(-10.0)) * 0.01;
}

}  // namespace

TEST_F(FxUnitTest, FeedbackReverbSelectedAfterARateChangeDecaysAsAtTheOldRate) {
    // measure either starts at fs or starts at 44.1 kHz and changes to fs while No Effect runs; it
    // then selects type 21, fully wet, reads the first network length and the decay of a 3 s
    // impulse response, and returns to No Effect.
    const auto measure = [this](float fs, bool changeRateFirst) {
        unit->setSampleRate(changeRateFirst ? 44100.0f : fs);
        SettleUnit();
        if (changeRateFirst) unit->setSampleRate(fs);  // the rate moves while No Effect runs
        unit->SetParameterAt(kFxParamEffectType, TypeNorm(21), 0);
        unit->SetParameterAt(kFxParamDryWet, 1.0f, 0);
        Renderer().Settle(0.2);
        const auto* reverb = static_cast<const FeedbackReverbDsp*>(unit->GetCurrentDsp());
        const uint32_t line0 = reverb->Engine().NetworkLength(0);
        const double decay = DecaySeconds(Renderer().ImpulseResponse(static_cast<size_t>(fs * 3.0)), fs);
        unit->SetParameterAt(kFxParamEffectType, TypeNorm(0), 0);
        return std::make_pair(line0, decay);
    };
    const auto [line44, decay44] = measure(44100.0f, false);
    EXPECT_EQ(line44, 6525u);
    const auto [line96, decay96] = measure(96000.0f, true);
    // 14206 / 6525 ≈ 2.177, close to 96000 / 44100, so the line lengths scale with the new rate
    // even though it changed before the reverb was chosen.
    EXPECT_EQ(line96, 14206u);
    // A decay above 0.2 s keeps the 5% comparison meaningful.
    ASSERT_GT(decay44, 0.2);
    EXPECT_NEAR(decay96, decay44, 0.05 * decay44);
}
