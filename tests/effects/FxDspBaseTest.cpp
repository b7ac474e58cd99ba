/*
 * Exercises the shared effect base through NoEffectDsp, which adds no processing of its own.
 * Covered here are the 25 ms smoothing of bypass and gains, the common gain table, the event queue
 * that places parameter writes at a sample offset, and how DMod sources are snapped and displayed.
 * Further tests cover peak meters, denormal flushing, and how attaching a shared work area
 * restores the common state. Two small subclasses register their own parameter rows and DMod texts
 * to show what the base reads and formats for them. The last test uses an allocation hook to force
 * failures, which IsReady must report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "FxTestFixture.h"
#include "effects/NoEffectDsp.h"
#include "effects/FxParamRows.h"
#include "engine/ParamQuantise.h"

using namespace pelm::synth;
using namespace halvo::test;

namespace {

// Each test starts from a freshly made NoEffectDsp that must report IsReady.
class FxDspBase : public ::testing::Test {
protected:
    void SetUp() override {
        dsp = MakeDsp<NoEffectDsp>();
        ASSERT_TRUE(dsp->IsReady());
    }
    std::unique_ptr<NoEffectDsp> dsp;
};

}  // namespace

TEST_F(FxDspBase, ResetStartsBypassedAndSettlesOnTheInputWithin25ms) {
    // The same checks run at three sample rates, because the smoothing coefficient depends on the
    // rate.
    for (float fs : {44100.0f, 48000.0f, 96000.0f}) {
        PrepareDsp(*dsp, fs);
        EXPECT_EQ(dsp->GetInputPeak(0), 0.0f);
        EXPECT_EQ(dsp->GetInputPeak(1), 0.0f);
        EXPECT_EQ(dsp->GetOutputPeak(0), 0.0f);
        EXPECT_EQ(dsp->GetOutputPeak(1), 0.0f);

        FxRenderer r(DspBlock(*dsp), fs);
        const float in = 0.5f;
        const StereoBuffer out = r.Render(Dc(in, r.Frames(0.05)));
        // Every lane has stepped once: the remaining bypass share a = c gives (1 - a)^3 + a of the input.
        const float c = SmoothingCoefficient(fs);
        EXPECT_NEAR(out.left[0] / in, (1.0f - c) * (1.0f - c) * (1.0f - c) + c, 1e-5) << fs;
        EXPECT_GT(out.left[0], 0.98f * in) << fs;

        // Tracks the lowest left sample over the 50 ms render, which shows the output dips before
        // it settles.
        float lowest = in;
        for (float v : out.left) lowest = std::min(lowest, v);
        EXPECT_LT(lowest, 0.8f * in) << fs;  // deepest near a = 1 - 1/sqrt(3): 0.615 of the input

        // Single-precision one-poles stop within ulp / (1 - c) of their target, a few 1e-6
        // relative here, so "back at the input" is checked to 1e-5 (0.0001 dB).
        const size_t settled = r.Frames(0.025);
        // From 25 ms onward both channels must match the input to within 1e-5 relative.
        for (size_t i = settled; i < out.size(); ++i) {
            ASSERT_NEAR(out.left[i], in, 1e-5 * in) << fs << " frame " << i;
            ASSERT_NEAR(out.right[i], in, 1e-5 * in) << fs << " frame " << i;
        }
    }
}

TEST_F(FxDspBase, InputGainStepsFollowTheCommonGainTable) {
    PrepareDsp(*dsp, 48000.0f);
    // Step 30 of the 55-step gain table is -6 dB, a gain of 0.5011872, and the settled output must
    // match that gain.
    dsp->SetParameter(kFxParamInputGain, StepToNorm(30, 55, 0), 0);
    FxRenderer r(DspBlock(*dsp), 48000.0);
    r.Settle(0.05);
    const StereoBuffer out = r.Render(Dc(0.8f, 64));
    for (float v : out.left) EXPECT_NEAR(v, 0.8f * 0.5011872f, 1e-5 * 0.8f * 0.5011872f);

    dsp->SetParameter(kFxParamInputGain, 0.0f, 0);
    r.Settle(0.05);
    const StereoBuffer silent = r.Render(Dc(0.8f, 64));
    // The +0.01 offset stops a falling lane near 1e-7 (about -140 dB), not at 0.
    for (float v : silent.left) EXPECT_LT(std::fabs(v), 1e-6f);

    // Display uses the same steps: 0.5 is step 27 (-9 dB), 7/9 is step 42 (0 dB) and 1.0 is step
    // 54 (+6 dB); step 0 prints as minus infinity.
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamInputGain, 0.0f), "  -oo   ");
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamInputGain, 0.5f), "-9.000");
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamOutputGain, 7.0f / 9.0f), "0.000");
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamOutputGain, 1.0f), "6.000");
}

TEST_F(FxDspBase, CommonGainTableCoversMinus56ToPlus6Decibels) {
    EXPECT_EQ(CommonGainTable[0], 0.0f);
    // Steps 1 to 6 rise by 4 dB, steps 6 to 12 by 2 dB, steps 13 to 30 by 1 dB and steps 30 to 54
    // by 0.5 dB, so 42 is unity and 54 is +6 dB.
    const struct { int step; double db; } rows[] = {{1, -56}, {5, -40}, {6, -36}, {12, -24}, {13, -23},
                                                    {30, -6}, {31, -5.5}, {42, 0}, {54, 6}};
    for (const auto& row : rows) {
        EXPECT_NEAR(20.0 * std::log10(CommonGainTable[row.step]), row.db, 1e-5) << row.step;
    }
    EXPECT_EQ(CommonGainTable[42], 1.0f);
}

TEST_F(FxDspBase, FifthQueuedEventAppliesTheFirstFourEarly) {
    PrepareDsp(*dsp, 44100.0f);
    auto* slots = EffectMemoryAt<float>(dsp->GetWorkArea(), 0);
    for (int i = 0; i < 5; ++i) slots[i] = -1.0f;
    // The four queued writes at offsets 10 to 13 fill the queue without touching their targets.
    for (int i = 0; i < 4; ++i) dsp->PushParamEvent(&slots[i], static_cast<float>(i), 10 + i);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slots[i], -1.0f) << i;
    // With the queue full, a fifth push first applies the four pending writes and then queues
    // itself, leaving one pending event.
    dsp->PushParamEvent(&slots[4], 4.0f, 20);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slots[i], static_cast<float>(i)) << i;
    EXPECT_EQ(slots[4], -1.0f);
    EXPECT_EQ(dsp->PendingEventCount(), 1);

    // An offset of 0 or less writes at once, even with events pending.
    auto* word = EffectMemoryAt<int32_t>(dsp->GetWorkArea(), 64);
    dsp->PushParamEventInt(word, 7, 0);
    EXPECT_EQ(*word, 7);
    // Immediate writes bypass the queue, so the pending count stays at 1.
    dsp->PushParamEvent(&slots[0], 9.0f, -3);
    EXPECT_EQ(slots[0], 9.0f);
    EXPECT_EQ(dsp->PendingEventCount(), 1);
}

TEST_F(FxDspBase, QueuedEventLandsAtItsSample) {
    PrepareDsp(*dsp, 44100.0f);
    FxRenderer r(DspBlock(*dsp), 44100.0, 64);
    r.Settle(0.05);
    // Bypass at frame 40 of the next block: the output leaves the gained path from there on.
    dsp->SetParameter(kFxParamInputGain, StepToNorm(30, 55, 0), 0);
    r.Settle(0.05);
    // OnOff is queued at offset 40 of the next 64-frame block, so frame 39 still carries the
    // gained level and frame 41 is already rising toward the unity bypass level.
    dsp->SetParameter(kFxParamOnOff, 1.0f, 40);
    const StereoBuffer out = r.Render(Dc(0.8f, 64));
    EXPECT_NEAR(out.left[39], 0.8f * 0.5011872f, 1e-5);
    EXPECT_GT(out.left[41], out.left[39] + 1e-4);
    EXPECT_EQ(dsp->GetParameter(kFxParamOnOff), 1.0f);
}

TEST_F(FxDspBase, OnOffSwitchesAtOneHalf) {
    // The switch is quantised at 0.5 and SetParameter returns the stored value; 0 displays as "On"
    // and 1 displays as "Off".
    EXPECT_EQ(dsp->SetParameter(kFxParamOnOff, 0.49f, 0), 0.0f);
    EXPECT_EQ(dsp->GetParameter(kFxParamOnOff), 0.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamOnOff, 0.49f), "On");
    EXPECT_EQ(dsp->SetParameter(kFxParamOnOff, 0.5f, 0), 1.0f);
    EXPECT_EQ(dsp->GetParameter(kFxParamOnOff), 1.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamOnOff, 0.5f), "Off");
}

TEST_F(FxDspBase, DModSourcesSnapToTwelfthsAndDisplayByThirteenths) {
    for (int index : {4, 16, 20, 24, 28}) {
        // Rows 4, 16, 20, 24 and 28 are the dry/wet and four slot source rows; writes snap to
        // twelfths (0.51 to 0.5), yet reading back 1.0 gives source 12 of 13 as 12/13.
        EXPECT_EQ(dsp->SetParameter(index, 0.5f, 0), 0.5f) << index;  // source 6 of 13
        EXPECT_EQ(dsp->SetParameter(index, 0.51f, 0), 0.5f) << index;
        EXPECT_EQ(dsp->SetParameter(index, 1.0f, 0), 1.0f) << index;
        EXPECT_EQ(dsp->GetParameter(index), 12.0f / 13.0f) << index;
        EXPECT_EQ(ParamDisplay(*dsp, index, 0.0f), "Off") << index;
        EXPECT_EQ(ParamDisplay(*dsp, index, 6.0f / 13.0f), "Velocity") << index;
        // Display rounds to the nearest thirteenth, so a value just under 6/13 still names source
        // 6.
        EXPECT_EQ(ParamDisplay(*dsp, index, 6.0f / 13.0f - 0.000005f), "Velocity") << index;
        EXPECT_EQ(ParamDisplay(*dsp, index, 1.0f), "CC4") << index;
    }
    // Amount and value rows display a bipolar range, with 1.0 at +100.0 and 0.5 at 0.0.
    EXPECT_EQ(ParamDisplay(*dsp, 17, 1.0f), "+100.0");
    EXPECT_EQ(ParamDisplay(*dsp, 5, 0.5f), "   0.0");
}

TEST_F(FxDspBase, DryWetDModClampsTheEffectiveShare) {
    PrepareDsp(*dsp, 44100.0f);
    FxCommonState& c = dsp->Common();
    dsp->SetParameter(kFxParamDryWetDModAmount, 0.3f, 0);
    // While the dry/wet source is Off, the amount does not touch the dry/wet target, which stays
    // at its default of 1.0.
    EXPECT_EQ(c.target[kLaneDryWet], 1.0f);  // source Off: the amount does nothing
    dsp->SetParameter(kFxParamDryWetDModSource, StepToNorm(6, 13, 0), 0);
    dsp->SetParameter(kFxParamDryWetDModAmount, 1.0f, 0);
    // With source 6, full amount and value 0, the bipolar value is -1 and the target is held at 0
    // instead of going negative.
    dsp->SetParameter(kFxParamDryWetDModValue, 0.0f, 0);
    EXPECT_EQ(c.dryWetDModBipolar, -1.0f);
    EXPECT_EQ(c.target[kLaneDryWet], 0.0f);
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamDryWetDModValue, 0.7f), "-  1.0");
    // Switching the source back to Off clears the bipolar value and restores the unmodulated
    // target.
    dsp->SetParameter(kFxParamDryWetDModSource, 0.0f, 0);
    EXPECT_EQ(c.dryWetDModBipolar, 0.0f);
    EXPECT_EQ(c.target[kLaneDryWet], 1.0f);
}

TEST_F(FxDspBase, DryWetDisplayShowsDryShareFirst) {
    // Dry/wet prints as dry:wet percentages, each three digits, so full wet reads "000:100".
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamDryWet, 1.0f), "000:100");
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamDryWet, 0.5f), "050:050");
    EXPECT_EQ(ParamDisplay(*dsp, kFxParamDryWet, 0.0f), "100:000");
}

TEST_F(FxDspBase, PeaksAreTakenBeforeTheClampAndReArmedByAReading) {
    PrepareDsp(*dsp, 44100.0f);
    FxRenderer r(DspBlock(*dsp), 44100.0);
    // The 4096-frame render lets the smoothing settle, and the read arms the peak before the
    // measured 256-frame block; 1.2 is reported as 1.2, so peaks are taken before any clamp.
    for (float in : {0.5f, -0.5f, 1.2f}) {
        r.Render(Dc(in, 4096));
        dsp->GetInputPeak(0);  // arm
        r.Render(Dc(in, 256));
        EXPECT_NEAR(dsp->GetInputPeak(0), std::fabs(in), 1e-5) << in;
        EXPECT_NEAR(dsp->GetInputPeak(1), std::fabs(in), 1e-5) << in;
    }
    // A read peak restarts from 0 at the next block; an unread one keeps its maximum.
    dsp->GetOutputPeak(0);
    dsp->GetOutputPeak(1);
    r.Render(Dc(0.9f, 256));
    EXPECT_NEAR(dsp->GetOutputPeak(0), 0.9f, 1e-5);
    r.Render(Dc(0.1f, 256));
    EXPECT_NEAR(dsp->GetOutputPeak(0), 0.1f, 1e-5);
    EXPECT_NEAR(dsp->GetOutputPeak(1), 0.9f, 1e-5);

    // Channels outside 0 and 1 read as 0; the read flag of input channel 0 is clear again after
    // the renders that followed its last reading.
    EXPECT_EQ(dsp->GetInputPeak(2), 0.0f);
    EXPECT_EQ(dsp->GetInputPeak(-1), 0.0f);
    EXPECT_EQ(dsp->GetOutputPeak(-1), 0.0f);
    EXPECT_EQ(dsp->Common().inputPeakRead[0], 0u);
}

TEST_F(FxDspBase, TinyInputsAreFlushedToZeroInPlace) {
    PrepareDsp(*dsp, 44100.0f);
    FxRenderer r(DspBlock(*dsp), 44100.0);
    r.Settle(0.05);
    float left[8], right[8], outL[8], outR[8];
    for (int i = 0; i < 8; ++i) {
        // Both values are small enough to be flushed, and the flush writes zeros back into the
        // caller's input buffers as well as the outputs.
        left[i] = 1e-10f;   // below 2^-31
        right[i] = -1e-38f; // denormal range
    }
    float* in[2] = {left, right};
    float* out[2] = {outL, outR};
    dsp->BeginBlock();
    dsp->ProcessReplacing(in, out, 8);
    dsp->EndBlock();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(left[i], 0.0f);
        EXPECT_EQ(right[i], 0.0f);
        EXPECT_EQ(outL[i], 0.0f);
        EXPECT_EQ(outR[i], 0.0f);
    }
}

TEST_F(FxDspBase, ProcessAddsWhereProcessReplacingStores) {
    PrepareDsp(*dsp, 44100.0f);
    FxRenderer r(DspBlock(*dsp), 44100.0);
    r.Settle(0.05);
    float left[4] = {0.25f, 0.25f, 0.25f, 0.25f}, right[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    float outL[4] = {0.5f, 0.5f, 0.5f, 0.5f}, outR[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float* in[2] = {left, right};
    float* out[2] = {outL, outR};
    dsp->BeginBlock();
    // Process adds the settled 0.25 to the 0.5 already in the output buffers, giving 0.75, where
    // ProcessReplacing would overwrite it.
    dsp->Process(in, out, 4);
    dsp->EndBlock();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(outL[i], 0.75f, 1e-5);
}

TEST_F(FxDspBase, SampleRateSetsThe25msCoefficientAndRewritesIncrements) {
    // The output gain is set before the sample rate, so SetSampleRate must rebuild the increments
    // from the existing targets.
    dsp->SetParameter(kFxParamOutputGain, 1.0f, 0);
    dsp->SetSampleRate(44100.0f);
    const FxCommonState& c = dsp->Common();
    // The coefficient makes a lane fall to 2^-23 of its distance in 25 ms; at 44100 Hz that is
    // (2^-23)^(1/1102.5) per sample.
    const float expected = static_cast<float>(std::pow(std::ldexp(1.0, -23), 1.0 / (0.025 * 44100.0)));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.coefficient[k], expected);
        EXPECT_EQ(c.coefficient2[k], expected);
        // Each increment is (1 - c) × target + 0.01, which is the offset that keeps falling lanes
        // from reaching exact zero.
        EXPECT_EQ(c.increment[k], (1.0f - expected) * c.target[k] + 0.01f);
    }
    EXPECT_EQ(c.target[kLaneOutputGain], CommonGainTable[54]);
    EXPECT_EQ(c.sampleRate, 44100.0f);
}

TEST_F(FxDspBase, AttachRestoresTheCommonTemplateAndKeepsConstants) {
    FxWorkArea* other = CreateSharedWork();
    ASSERT_NE(other, nullptr);
    // Filling the common block with 0x3F bytes gives attach a state it must fully overwrite; the
    // constants block is not touched by the fill.
    std::memset(&other->common, 0x3F, sizeof other->common);  // the state an earlier effect left
    other->constants.one[0] = 1.0f;
    dsp->AttachWorkArea(other);
    EXPECT_EQ(dsp->GetWorkArea(), other);
    const FxCommonState& c = other->common;
    EXPECT_EQ(c.tempo, 120.0f);
    EXPECT_EQ(c.sampleRate, 48000.0f);
    // The restored values are the template defaults: a 120 tempo, a 48000 Hz rate, 0 dB gains,
    // fully bypassed smoothing, cleared peaks and read flags, and resting DMod slots.
    EXPECT_EQ(c.target[kLaneInputGain], kFxDefaultGainNorm);
    EXPECT_EQ(c.smoothed[kLaneBypass], 1.0f);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(c.inputPeak[ch], 0.0f);
        EXPECT_EQ(c.outputPeak[ch], 0.0f);
        EXPECT_EQ(c.inputPeakRead[ch], 0u);
        EXPECT_EQ(c.outputPeakRead[ch], 0u);
    }
    EXPECT_EQ(c.dryWetDModSource, 0);
    EXPECT_EQ(c.dryWetDModAmount, 0.5f);
    EXPECT_EQ(c.dmodValue[3], 0.5f);
    EXPECT_EQ(c.dmodBipolar[3], 0.0f);
    EXPECT_EQ(c.smoothed2[0], 0.0f);
    EXPECT_EQ(c.coefficient2[3], 0.995f);
    EXPECT_EQ(c.increment2[3], 0.0f);
    EXPECT_EQ(other->constants.denormalOffset[3], 0.01f);
    EXPECT_EQ(other->constants.absMask[0], 0x7FFFFFFFu);
    dsp.reset();  // the DSP frees only the area it allocated
    FreeSharedWork(other);
}

TEST_F(FxDspBase, DefaultsNamesAndLabelsOfTheCommonRows) {
    const struct { int index; float def; const char* name; const char* label; } rows[] = {
        {0, 0.0f, "Effect ON/OFF", ""}, {1, 1.0f, "Dry/Wet", ""}, {2, kFxDefaultGainNorm, "Input Gain", "dB"},
        {3, kFxDefaultGainNorm, "Output Gain", "dB"}, {15, 0.0f, "Effect Type", ""},
        {16, 0.0f, "DMod0:Source", ""}, {17, 0.5f, "DMod0:Amount", ""}, {18, 0.5f, "DMod0:Value", ""},
        {19, 0.0f, "", ""}, {30, 0.5f, "DMod3:Value", ""}, {31, 0.0f, "", ""}, {40, 0.0f, "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(dsp->GetParameterDefault(row.index), row.def) << row.index;
        EXPECT_EQ(ParamName(*dsp, row.index), row.name) << row.index;
        EXPECT_EQ(ParamLabel(*dsp, row.index), row.label) << row.index;
    }
    EXPECT_EQ(kFxDefaultGainNorm, 0.7777778f);
}

TEST_F(FxDspBase, NoEffectHidesTheDryWetDModRows) {
    // NoEffectDsp hides rows 4 to 7 from its own names and labels, though the common name table
    // still has text for row 4.
    for (int index = 4; index <= 7; ++index) {
        EXPECT_EQ(ParamName(*dsp, index), "") << index;
        EXPECT_EQ(ParamLabel(*dsp, index), "") << index;
    }
    EXPECT_EQ(dsp->GetParameterDefault(5), 0.5f);  // the values stay the base's
    char text[64];
    GetCommonParamName(4, text);
    EXPECT_STREQ(text, "DMod:Dry/Wet Src");
}

TEST_F(FxDspBase, OutOfRangeIndexesGiveEmptyTextsZeroOrNothing) {
    // Indexes outside 0 to 63 give empty texts and zero values, and SetParameter returns its input
    // unchanged.
    for (int index : {-1, -100, 64, 1000}) {
        EXPECT_EQ(ParamName(*dsp, index), "") << index;
        EXPECT_EQ(ParamLabel(*dsp, index), "") << index;
        EXPECT_EQ(ParamDisplay(*dsp, index, 0.5f), "") << index;
        EXPECT_EQ(dsp->GetParameter(index), 0.0f) << index;
        EXPECT_EQ(dsp->GetParameterDefault(index), 0.0f) << index;
        EXPECT_EQ(dsp->SetParameter(index, 0.3f, 0), 0.3f) << index;
    }
    // A byte compare of the whole common block shows that out-of-range writes change nothing.
    const FxCommonState before = dsp->Common();
    dsp->SetParameter(-1, 1.0f, 0);
    dsp->SetParameter(99, 1.0f, 0);
    EXPECT_EQ(std::memcmp(&before, &dsp->Common(), sizeof(before)), 0);
    // A null text buffer is never written.
    dsp->GetParameterName(0, nullptr);
    dsp->GetParameterLabel(2, nullptr);
    dsp->GetParameterDisplay(1, nullptr, 0.5f);
    // The common rows do not parse text, so the call returns false.
    EXPECT_FALSE(dsp->StringToParameter(0, "On"));
}

namespace {
// Time spans 0 to 200 ms with default 50, which is 0.25 normalised; Depth spans 0 to 100 with
// default 100, which is 1.0.
const FxParamDescriptor kTwoRows[] = {
    {"Time", "ms", 0.0f, 200.0f, 50.0f, FxDisplayKind::kFormat3x1},
    {"Depth", "", 0.0f, 100.0f, 100.0f, FxDisplayKind::kFormat3x1},
};
constexpr FxParamRows kTwoRowTable(kTwoRows);
// Only slot 1 gets texts; the empty entries leave slots 0, 2 and 3 with the common names.
const FxDModTexts kSlotOneTexts[kFxDModSlotCount] = {{}, {"DMod:Time", "ms"}, {}, {}};

// The smallest effect with own rows and DMod texts: the base reads them, the effect only stores values.
class TwoRowDsp : public NoEffectDsp {
public:
    TwoRowDsp() : NoEffectDsp(nullptr, kDefaultQueueCapacity) {
        // The rows are registered with the address of values, so the base reads the array live,
        // and the defaults are loaded only after registration.
        UseOwnRows(kTwoRowTable, values);
        UseDModTexts(kSlotOneTexts);
        kTwoRowTable.LoadDefaults(values);
    }
    float values[2];
};
}  // namespace

TEST(FxDspOwnRows, BaseReadsTheRegisteredRowsAndNothingPastThem) {
    TwoRowDsp dsp;
    ASSERT_TRUE(dsp.IsReady());
    dsp.values[1] = 0.3f;  // read live, not copied at registration
    // Own rows begin at index 32, so 32 is Time and 33 is Depth; 34 and beyond lie past the
    // two-row table and read as empty.
    const struct { int index; float value, def; const char* name; const char* label; } rows[] = {
        {31, 0.0f, 0.0f, "", ""},  // still the common rows
        {32, 0.25f, 0.25f, "Time", "ms"},
        {33, 0.3f, 1.0f, "Depth", ""},
        {34, 0.0f, 0.0f, "", ""},
        {63, 0.0f, 0.0f, "", ""},
        {64, 0.0f, 0.0f, "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(dsp.GetParameter(row.index), row.value) << row.index;
        EXPECT_EQ(dsp.GetParameterDefault(row.index), row.def) << row.index;
        EXPECT_EQ(ParamName(dsp, row.index), row.name) << row.index;
        EXPECT_EQ(ParamLabel(dsp, row.index), row.label) << row.index;
    }
    EXPECT_EQ(ParamName(dsp, 1), "Dry/Wet");
}

namespace {
const FxParamDescriptor kMixedRows[] = {
    {"Time", "ms", 0.0f, 200.0f, 50.0f, FxDisplayKind::kFormat3x1},
    {"Mode", "", 0.0f, 1.0f, 0.0f, FxDisplayKind::kCustom},
};
constexpr FxParamRows kMixedTable(kMixedRows);

// An effect that formats no text itself: custom rows stay the effect's to write.
class MixedRowDsp : public NoEffectDsp {
public:
    MixedRowDsp() : NoEffectDsp(nullptr, kDefaultQueueCapacity) {
        UseOwnRows(kMixedTable, values);
        kMixedTable.LoadDefaults(values);
    }
    float values[2];
};
}  // namespace

TEST(FxDspOwnRows, BaseFormatsRowsByTheirKindAndLeavesCustomRowsToTheEffect) {
    MixedRowDsp dsp;
    ASSERT_TRUE(dsp.IsReady());
    // Row 32 at 0.25 of 0 to 200 ms is 50, which is formatted five characters wide with one
    // decimal.
    const struct { int index; float value; const char* text; } rows[] = {
        {32, 0.25f, " 50.0"},     // 0.25 of 0..200 ms
        {32, 1.0f, "200.0"},
        {33, 1.0f, "unchanged"},  // custom: nothing written
        {34, 0.5f, ""},           // past the table
        {64, 0.5f, ""},
    };
    for (const auto& row : rows) EXPECT_EQ(ParamDisplay(dsp, row.index, row.value), row.text) << row.index;
}

TEST(FxDspOwnRows, DModTextsReplaceOnlyTheirSlotsValueNameAndAmountLabel) {
    TwoRowDsp dsp;
    ASSERT_TRUE(dsp.IsReady());
    // Slot 1's texts rename its value row (22) and give its amount row (21) the "ms" label; row 23
    // and the other slots keep the common texts.
    const struct { int index; const char* name; const char* label; } rows[] = {
        {17, "DMod0:Amount", ""}, {18, "DMod0:Value", ""},  // slot 0 has no texts
        {20, "DMod1:Source", ""}, {21, "DMod1:Amount", "ms"}, {22, "DMod:Time", ""}, {23, "", ""},
        {26, "DMod2:Value", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ParamName(dsp, row.index), row.name) << row.index;
        EXPECT_EQ(ParamLabel(dsp, row.index), row.label) << row.index;
    }
}

TEST_F(FxDspBase, HostExposedCommonSet) {
    for (int i = 0; i < 64; ++i) {
        // Row 4, rows 7 to 16, and the rows at 19, 20, 23, 24, 27, 28 and 31 are hidden; every
        // other row from 0 to 63 is exposed.
        const bool hidden = i == 4 || (i >= 7 && i <= 16) || i == 19 || i == 20 || i == 23 || i == 24 ||
                            i == 27 || i == 28 || i == 31;
        EXPECT_EQ(IsHostExposedCommonParam(i), !hidden) << i;
    }
}

namespace {
// RefuseLarge refuses any request over 1 MiB; the shared work area fails under it, so that area is
// larger than 1 MiB.
bool RefuseLarge(size_t bytes) { return bytes > 1024 * 1024; }
bool RefuseAll(size_t) { return true; }
}  // namespace

TEST(FxDspAllocation, FailuresAreReportedNotDereferenced) {
    SetFxAllocFailHook(RefuseLarge);
    EXPECT_EQ(CreateSharedWork(), nullptr);
    {
        // With no area given, the DSP allocates its own, so the same refusal leaves it not ready
        // instead of crashing.
        NoEffectDsp dsp(nullptr, 4);
        EXPECT_FALSE(dsp.IsReady());
    }
    SetFxAllocFailHook(RefuseAll);
    {
        FxWorkArea* area = nullptr;
        // The hook is lifted only long enough to create the area, then refuses everything again so
        // that only the queue allocation fails.
        SetFxAllocFailHook(nullptr);
        area = CreateSharedWork();
        ASSERT_NE(area, nullptr);
        SetFxAllocFailHook(RefuseAll);
        NoEffectDsp dsp(area, 4);  // the queue cannot be allocated
        EXPECT_FALSE(dsp.IsReady());
        SetFxAllocFailHook(nullptr);
        FreeSharedWork(area);
    }
    // With the hook cleared, the same construction succeeds.
    SetFxAllocFailHook(nullptr);
    NoEffectDsp dsp(nullptr, 4);
    EXPECT_TRUE(dsp.IsReady());
}
