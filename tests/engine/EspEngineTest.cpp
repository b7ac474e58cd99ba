/*
 * Tests the external signal processor inside the full VoiceEngine. The processor runs only while a
 * cable feeds its signal input, and it clears every lane's outputs and both status values on the
 * sample after it loses that cable. Its band-pass and converter stages run only when their outputs
 * are cabled; the converter also needs the band-pass, so it runs that too. Sources written later
 * in the sample reach it one sample late. Skip advances the engine by a number of samples, and the
 * last ConnectJacks argument is 1 to plug and 0 to unplug.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineTestSupport.h"
#include "engine/EngineParams.h"
#include "engine/Esp.h"
#include "engine/VoiceEngine.h"
#include "engine/JackIds.h"

namespace {

using halvo::test::Skip;
using pelm::synth::ExtSignalProcessor;
using pelm::synth::halvo::VoiceEngine;
namespace z = pelm::synth;

// Checks all five outputs on every lane of each block in use, plus both status values. `when`
// labels any failure with the moment being checked.
void ExpectIdle(const VoiceEngine& dsp, const char* when)
{
    // Only blocks counted by the layout are checked, so the voice count decides how many blocks
    // must be clean.
    for (int32_t b = 0; b < dsp.Layout().blocksInUse; ++b) {
        const auto& block = dsp.Block(b);
        for (int32_t lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(block.espAmpOut[lane], 0.0f) << when;
            EXPECT_EQ(block.espEnvOut[lane], 0.0f) << when;
            EXPECT_EQ(block.espTrigOut[lane], z::kEspTriggerIdle) << when;
            EXPECT_EQ(block.espBpfOut[lane], 0.0f) << when;
            EXPECT_EQ(block.espFvOut[lane], 0.0f) << when;
        }
    }
    EXPECT_EQ(dsp.GetStatusValue(VoiceEngine::kStatusEspEnvelope), 0) << when;
    EXPECT_EQ(dsp.GetStatusValue(VoiceEngine::kStatusEspTrigger), 0) << when;
}

// The generator's 19 Hz triangle at full processor gain: clipped edges that
// open the envelope and fire the trigger.
void PatchLoudSource(VoiceEngine& dsp)
{
    dsp.SetParameter(0, z::kParamMgFrequency, 1.0f);
    dsp.SetParameter(0, z::kParamEspSignalLevel, 1.0f);
    // The last argument 1 plugs the cable; the same call with 0 unplugs it.
    dsp.ConnectJacks(0, z::kJackMgTriOut, z::kJackEspSignalIn, 1);
}

TEST(EspEngine, IdleWithoutACableAndAfterUnplugging)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamPolyVoices, 5.0f / 32.0f);  // six voices: two blocks
    // 1000 samples with nothing patched must leave every output at rest.
    Skip(dsp, 1000);
    ExpectIdle(dsp, "never patched");

    PatchLoudSource(dsp);
    // The converter cable is added as well, so the band-pass and converter stages also run before
    // the unplug.
    dsp.ConnectJacks(0, z::kJackEspFvConvCvOut, z::kJackTotalIn, 1);
    bool envelopeHigh = false, triggered = false;
    // 100 checks, 441 samples apart, cover 44100 samples (one second at 44.1 kHz). Each flag
    // latches once any check sees its status at 1.
    for (int i = 0; i < 100; ++i) {
        Skip(dsp, 441);
        envelopeHigh |= dsp.GetStatusValue(VoiceEngine::kStatusEspEnvelope) == 1;
        triggered |= dsp.GetStatusValue(VoiceEngine::kStatusEspTrigger) == 1;
    }
    EXPECT_TRUE(envelopeHigh);
    EXPECT_TRUE(triggered);
    EXPECT_TRUE(dsp.Esp().Active());

    // Only the signal input is unplugged; the converter cable stays, yet the processor must still
    // go idle.
    dsp.ConnectJacks(0, z::kJackMgTriOut, z::kJackEspSignalIn, 0);
    // One sample is enough for the engine to clear the outputs.
    Skip(dsp, 1);
    ExpectIdle(dsp, "unplugged");
    EXPECT_FALSE(dsp.Esp().Active());
    Skip(dsp, 1000);
    ExpectIdle(dsp, "later");
}

TEST(EspEngine, ResetPatchStopsTheProcessor)
{
    VoiceEngine dsp(44100.0f, 1);
    PatchLoudSource(dsp);
    dsp.ConnectJacks(0, z::kJackEspBpfOut, z::kJackVcaIn, 1);
    Skip(dsp, 4410);
    // Guards that the band-pass actually produced output, so the later idle checks mean something.
    ASSERT_NE(dsp.Block(0).espBpfOut[0], 0.0f);
    // ResetPatch drops the cables. After one sample the processor must be idle, and it must stay
    // idle 4410 samples later.
    dsp.ResetPatch();
    Skip(dsp, 1);
    ExpectIdle(dsp, "after reset");
    Skip(dsp, 4410);
    ExpectIdle(dsp, "later");
}

TEST(EspEngine, BandPassAndConverterOnlyWithTheirCables)
{
    VoiceEngine dsp(44100.0f, 1);
    PatchLoudSource(dsp);
    Skip(dsp, 4410);
    // b is a reference to block 0, so each later read sees the state after the latest samples.
    const auto& b = dsp.Block(0);
    EXPECT_NE(b.espEnvOut[0], 0.0f);
    // With only the signal cable, the envelope runs but the band-pass and converter state must
    // stay at exactly 0.
    EXPECT_EQ(b.espBpfHp1[0], 0.0f);
    EXPECT_EQ(b.espBpfLp4[0], 0.0f);
    EXPECT_EQ(b.espConvInt[0], 0.0f);

    dsp.ConnectJacks(0, z::kJackEspBpfOut, z::kJackVcaIn, 1);
    Skip(dsp, 4410);
    // The band-pass cable starts the filter, while the converter stays untouched.
    EXPECT_NE(b.espBpfLp4[0], 0.0f);
    EXPECT_EQ(b.espConvInt[0], 0.0f);
    EXPECT_EQ(b.espFvOut[0], 0.0f);

    dsp.ConnectJacks(0, z::kJackEspFvConvCvOut, z::kJackTotalIn, 1);
    Skip(dsp, 4410);
    EXPECT_NE(b.espConvLp2[0], 0.0f);

    // The converter alone also runs the band-pass it needs.
    dsp.ConnectJacks(0, z::kJackEspBpfOut, z::kJackVcaIn, 0);
    // Taken while only the converter cable remains; a change after 100 samples shows the band-pass
    // still runs for it.
    const float before = b.espBpfLp4[0];
    Skip(dsp, 100);
    EXPECT_NE(b.espBpfLp4[0], before);
}

TEST(EspEngine, SourceComputedLaterInTheSampleArrivesOneSampleLate)
{
    // The wheel output is written after the processor has run, so the
    // processor sees the previous sample's wheel.
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamEspSignalLevel, 0.09f);  // gain about 2
    dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackEspSignalIn, 1);
    Skip(dsp, 2000);  // the gain setting glides in
    dsp.SetParameter(0, z::kParamWheel, 1.0f);  // the wheel output rises every sample
    // The input high-pass coefficient, used below to rebuild the processor's input stage.
    const float c = dsp.Rates().espInputHighPole;
    // Adding and subtracting 1 drops the low bits of small values. The processor's result must
    // carry the same rounding, because the comparison below is exact.
    const auto flush = [](float x) { return (x + 1.0f) - 1.0f; };
    float previousWheel = dsp.Block(0).wheelOut[0];
    for (int i = 0; i < 50; ++i) {
        Skip(dsp, 1);
        const auto& b = dsp.Block(0);
        // Setting values carry a +1 offset, which is removed here to get the plain gain.
        const float gain = dsp.Esp().SettingValue(ExtSignalProcessor::Gain) - 1.0f;
        // Rebuilds the processor's input for a given source value: gain, a small white-noise term,
        // a clamp to ±1, then scaling by (c + 1) / 2.
        const auto clippedInput = [&](float in) {
            const float x = flush(in * gain + 0.0001f * b.whiteNoise[0]);
            return flush(std::clamp(x, -1.0f, 1.0f) * ((c + 1.0f) * 0.5f));
        };
        // Makes sure the wheel moved on this sample, so the two checks below can tell the current
        // value from the previous one.
        ASSERT_NE(b.wheelOut[0], previousWheel);
        // The stored input matches the wheel value from one sample earlier, not the current one.
        EXPECT_EQ(b.espHpInPrev[0], clippedInput(previousWheel)) << i;
        EXPECT_NE(b.espHpInPrev[0], clippedInput(b.wheelOut[0])) << i;
        previousWheel = b.wheelOut[0];
    }
}

TEST(EspEngine, SettingsStartSettled)
{
    // The first cable finds every setting at its knob's value, not gliding up from 0.
    VoiceEngine dsp(44100.0f, 1);
    const float threshold = dsp.Esp().SettingValue(ExtSignalProcessor::Threshold);
    // The threshold starts at the curve's first entry plus the +1 offset that settings carry,
    // without gliding.
    EXPECT_NEAR(threshold, dsp.Curves().espThreshold[0] + 1.0f, 1e-5f);
    dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackEspSignalIn, 1);
    Skip(dsp, 1);
    // One processed sample leaves it unchanged, so no glide from 0 was pending.
    EXPECT_NEAR(dsp.Esp().SettingValue(ExtSignalProcessor::Threshold), threshold, 1e-5f);
    EXPECT_NEAR(dsp.Esp().SettingValue(ExtSignalProcessor::Gain), dsp.Curves().espGain[0] + 1.0f, 1e-5f);
}

}  // namespace

namespace {

TEST(EspEngine, SignalOutArrivesOneSampleLate)
{
    // "SIGNAL OUT" is written by the voice sum, after the processor has run.
    VoiceEngine dsp(44100.0f, 1);
    // Cutoff fully open so SIGNAL OUT carries the note.
    dsp.SetParameter(0, z::kParamLpfCutoff, 1.0f);
    dsp.SetParameter(0, z::kParamEspSignalLevel, 0.09f);  // gain about 2
    dsp.ConnectJacks(0, z::kJackSignalOut, z::kJackEspSignalIn, 1);
    // A held note makes signalOut change on every sample, which the checks below rely on.
    dsp.NoteOn(0, 69, 100);
    Skip(dsp, 4410);
    const float c = dsp.Rates().espInputHighPole;
    const auto flush = [](float x) { return (x + 1.0f) - 1.0f; };
    float previous = dsp.Block(0).signalOut[0];
    for (int i = 0; i < 50; ++i) {
        Skip(dsp, 1);
        const auto& b = dsp.Block(0);
        const float gain = dsp.Esp().SettingValue(ExtSignalProcessor::Gain) - 1.0f;
        const auto clippedInput = [&](float in) {
            const float x = flush(in * gain + 0.0001f * b.whiteNoise[0]);
            return flush(std::clamp(x, -1.0f, 1.0f) * ((c + 1.0f) * 0.5f));
        };
        // As in the wheel test: the input comes from the previous sample's SIGNAL OUT.
        ASSERT_NE(b.signalOut[0], previous);
        EXPECT_EQ(b.espHpInPrev[0], clippedInput(previous)) << i;
        EXPECT_NE(b.espHpInPrev[0], clippedInput(b.signalOut[0])) << i;
        previous = b.signalOut[0];
    }
}

// Mean converter output for a held note fed from "SIGNAL OUT".
double ConverterLevel(uint32_t note)
{
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamVco1Waveform, 0.25f);  // saw
    dsp.SetParameter(0, z::kParamVco1Scale, 0.5f);
    // VCO 2 silenced, so only the VCO 1 saw feeds the processor.
    dsp.SetParameter(0, z::kParamVco2Level, 0.0f);
    dsp.SetParameter(0, z::kParamLpfCutoff, 1.0f);
    dsp.SetParameter(0, z::kParamEspSignalLevel, 0.5f);
    dsp.SetParameter(0, z::kParamEspHighCut, 1.0f);
    dsp.SetParameter(0, z::kParamEspCvAdjust, 1.0f);
    dsp.ConnectJacks(0, z::kJackSignalOut, z::kJackEspSignalIn, 1);
    // Patching the converter output to the VCA control input makes the converter (and the
    // band-pass it needs) run.
    dsp.ConnectJacks(0, z::kJackEspFvConvCvOut, z::kJackVcaControlIn, 1);
    dsp.NoteOn(0, note, 100);
    // One second to settle. The mean below then reads every fifth sample over 22050 samples, 4410
    // reads in all.
    Skip(dsp, 44100);
    double sum = 0.0;
    for (int i = 0; i < 4410; ++i) {
        Skip(dsp, 5);
        sum += dsp.Block(0).espFvOut[0];
    }
    return sum / 4410.0;
}

TEST(EspEngine, ConverterOutputRisesWithTheNoteFed)
{
    // Notes 45 and 57 are one octave apart. The higher note must give more than 1.5 times the mean
    // output.
    const double low = ConverterLevel(45);
    const double high = ConverterLevel(57);
    EXPECT_GT(low, 0.0);
    EXPECT_GT(high, 1.5 * low);
}

}  // namespace
