/*
 * Renders audio from a whole VoiceEngine and measures what comes out: pitch across the keyboard,
 * steady level, the pitch ratio of each tuning control, filter response, unison stereo spread,
 * note start timing, headroom, Process versus ProcessReplacing, volume and mute. Most tests apply
 * PlainPatch and then call Play, which starts a note, discards a settling time and returns the
 * left channel. Frequency is measured by zero crossings and level by Goertzel at a known
 * frequency. Comparisons that need a reference build a fresh engine for each side, so no state
 * carries from one measurement to the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/CurveTables.h"
#include "engine/EngineParams.h"
#include "engine/VoiceEngine.h"
#include "engine/WaveTables.h"
#include "support/AudioMeasure.h"

namespace {

namespace z = pelm::synth;
using halvo::test::Cents;
using halvo::test::Goertzel;
using halvo::test::RenderEngine;
using halvo::test::Skip;
using halvo::test::Stereo;
using halvo::test::ToDb;
using halvo::test::ZeroCrossingFrequency;
using z::halvo::VoiceEngine;

// Equal temperament with note 69 at 440 Hz. Example: note 72 gives 440·2^(3/12) ≈ 523.25 Hz.
double NoteFrequency(int32_t note) { return 440.0 * std::exp2((note - 69) / 12.0); }

// VCO 1 triangle at 8' alone, both filters open, no drift or detune.
void PlainPatch(VoiceEngine& dsp) {
    dsp.SetParameter(0, z::kParamVco1Waveform, 0.0f);
    dsp.SetParameter(0, z::kParamVco1Scale, 0.5f);
    dsp.SetParameter(0, z::kParamVco2Level, 0.0f);
    dsp.SetParameter(0, z::kParamHpfCutoff, 0.0f);
    dsp.SetParameter(0, z::kParamLpfCutoff, 1.0f);
    dsp.SetParameter(0, z::kParamAnalog, 0.0f);
    dsp.SetParameter(0, z::kParamUnisonDetune, 0.0f);
}

// Plays a note and returns the channel after `settle` seconds, `seconds` long.
std::vector<float> Play(VoiceEngine& dsp, int32_t note, double seconds, double settle = 0.25) {
    // Starts the note at sample offset 0 with velocity 100.
    dsp.NoteOn(0, static_cast<uint32_t>(note), 100);
    const float rate = dsp.Rates().sampleRate;
    // Skipping the settle time keeps the attack out of the returned samples.
    Skip(dsp, static_cast<int32_t>(settle * rate));
    // Only the left channel is returned. PlainPatch is mono-centred, so one side is enough for
    // pitch and level.
    return RenderEngine(dsp, static_cast<int32_t>(seconds * rate)).left;
}

TEST(FirstSound, PitchAcrossTheKeyboard) {
    // The converter truncates to 1/1200-octave steps and the tuning table to
    // 1/128 semitone, so notes read up to about 2.4 cents flat.
    for (const float rate : {44100.0f, 48000.0f}) {
        VoiceEngine dsp(rate, 1);
        PlainPatch(dsp);
        for (int32_t note = 21; note <= 108; ++note) {
            const auto x = Play(dsp, note, 1.0, 0.1);
            const double f = ZeroCrossingFrequency(x, rate);
            // Expected −1 cents with a tolerance of ±2, which accepts results from 3 cents flat to
            // 1 cent sharp.
            EXPECT_NEAR(Cents(f, NoteFrequency(note)), -1.0, 2.0) << "note " << note << " at " << rate;
            // Releases each note before the next key starts.
            dsp.NoteOff(0, static_cast<uint32_t>(note));
        }
    }
}

TEST(FirstSound, NoteLevelIsSteadyAndBelowFullScale) {
    VoiceEngine dsp(44100.0f, 1);
    PlainPatch(dsp);
    const auto x = Play(dsp, 69, 0.5, 0.5);
    // Amplitude of the 440 Hz component of note 69's half second.
    const double amplitude = Goertzel(x, 440.0, 44100.0);
    // Fundamental of the table row, ×1.2848654 into the low-pass, ×0.5 in the
    // amplifier (m at rest), ×2 in the soft clip's small-signal range.
    const auto tables = z::HalvoWaveTables::Acquire();
    // Works out bin 1 of a direct DFT of the 2048-sample triangle row for note 69.
    const auto& row = tables->triangle[69];
    double re = 0.0, im = 0.0;
    for (int32_t j = 0; j < 2048; ++j) {
        re += row[j] * std::cos(2.0 * M_PI * j / 2048.0);
        im += row[j] * std::sin(2.0 * M_PI * j / 2048.0);
    }
    // 2·|X₁|/N converts the DFT bin into the peak amplitude of the row's fundamental.
    const double tableFundamental = 2.0 * std::hypot(re, im) / 2048.0;
    EXPECT_NEAR(ToDb(amplitude), ToDb(tableFundamental * 1.2848654 * 0.5 * 2.0), 0.2);
    // RMS in 2205-sample windows (50 ms at 44.1 kHz). Each window must stay within 0.1 dB of the
    // first, so the sustained note neither swells nor fades.
    const auto env = halvo::test::RmsEnvelope(x, 2205);
    for (double e : env) EXPECT_NEAR(ToDb(e / env.front()), 0.0, 0.1);
}

// Cents from a reference note of each setting, VCO 1 or VCO 2 alone.
struct RatioCase {
    const char* name;
    bool vco2;
    // A parameter id, or −1 to call SetTuning with value, or −2 to send value as a pitch-bend
    // word.
    int32_t id;
    float value;
    // Expected pitch change in cents against the same patch without the setting.
    double cents;
};

class Ratio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(Ratio, SettingMovesThePitchBy) {
    const RatioCase c = GetParam();
    // Builds a fresh engine for each call, so the reference run (apply false) and the changed run
    // differ only in the one setting.
    auto measure = [&](bool apply) {
        VoiceEngine dsp(44100.0f, 1);
        PlainPatch(dsp);
        if (c.vco2) {
            dsp.SetParameter(0, z::kParamVco1Level, 0.0f);
            dsp.SetParameter(0, z::kParamVco2Level, 1.0f);
            dsp.SetParameter(0, z::kParamVco2Scale, 0.25f);  // 8'
        }
        // The bend range is set in both runs, so only the bend word moves the pitch.
        dsp.SetParameter(0, z::kParamPitchBendRange, 1.0f);
        if (apply) {
            if (c.id == -1) dsp.SetTuning(0, c.value);
            else if (c.id == -2) dsp.PushPitchBend(0, static_cast<uint32_t>(c.value));
            else dsp.SetParameter(0, c.id, c.value);
        }
        return ZeroCrossingFrequency(Play(dsp, 60, 1.0, 0.3), 44100.0);
    };
    // Tolerance of 2.5 cents, a little wider than the keyboard test's, because two truncated
    // measurements are compared.
    EXPECT_NEAR(Cents(measure(true), measure(false)), c.cents, 2.5) << c.name;
}

// Bend up uses 16383, the top 14-bit value, and expects slightly under 1200 cents. The master-tune
// cases expect 1200·log2(420/440) ≈ −80.5 and 1200·log2(460/440) ≈ +77.0 cents.
INSTANTIATE_TEST_SUITE_P(
    Pitch, Ratio,
    ::testing::Values(RatioCase{"VCO 1 32'", false, z::kParamVco1Scale, 0.0f, -2400},
                      RatioCase{"VCO 1 16'", false, z::kParamVco1Scale, 0.25f, -1200},
                      RatioCase{"VCO 1 4'", false, z::kParamVco1Scale, 0.75f, 1200},
                      RatioCase{"VCO 2 16'", true, z::kParamVco2Scale, 0.0f, -1200},
                      RatioCase{"VCO 2 4'", true, z::kParamVco2Scale, 0.5f, 1200},
                      RatioCase{"VCO 2 2'", true, z::kParamVco2Scale, 1.0f, 2400},
                      RatioCase{"VCO 2 tune down", true, z::kParamVco2Tune, 0.0f, -1200},
                      RatioCase{"VCO 2 tune up", true, z::kParamVco2Tune, 1.0f, 1200},
                      RatioCase{"fine tune down", false, z::kParamFineTune, 0.0f, -100},
                      RatioCase{"fine tune up", true, z::kParamFineTune, 1.0f, 100},
                      RatioCase{"transpose down", false, z::kParamTranspose, 0.0f, -2400},
                      RatioCase{"transpose up", true, z::kParamTranspose, 1.0f, 2400},
                      RatioCase{"bend down", false, -2, 0.0f, -1200},
                      RatioCase{"bend up", true, -2, 16383.0f, 1199.85},
                      RatioCase{"master tune 420", false, -1, 0.0f, 1200.0 * std::log2(420.0 / 440.0)},
                      RatioCase{"master tune 460", true, -1, 1.0f, 1200.0 * std::log2(460.0 / 440.0)}));

// Fundamental of note 72 (523.25 Hz) through a filter at a cutoff index,
// against the same note through the open filter.
double FilterResponseDb(bool highPass, float cutoff, float peak = 0.0f, float rate = 44100.0f) {
    // Each call builds a fresh engine, sets one filter's cutoff and peak, and returns the Goertzel
    // level at note 72's fundamental.
    auto level = [&](float value, float peakValue) {
        VoiceEngine dsp(rate, 1);
        PlainPatch(dsp);
        dsp.SetParameter(0, highPass ? z::kParamHpfCutoff : z::kParamLpfCutoff, value);
        dsp.SetParameter(0, highPass ? z::kParamHpfPeak : z::kParamLpfPeak, peakValue);
        return Goertzel(Play(dsp, 72, 0.5, 0.3), NoteFrequency(72), rate);
    };
    // Reference is the same note through the open filter with no peak: high-pass knob at 0,
    // low-pass knob at 1.
    return ToDb(level(cutoff, peak) / level(highPass ? 0.0f : 1.0f, 0.0f));
}

TEST(FirstSound, FiltersAtTheNoteFrequency) {
    // At knob 0.5 the low-pass is expected about 6 dB down at note 72 and the high-pass about 3 dB
    // down, each within 0.5 dB.
    EXPECT_NEAR(FilterResponseDb(false, 0.5f), -6.0, 0.5);
    EXPECT_NEAR(FilterResponseDb(true, 0.5f), -3.0, 0.5);
}

TEST(FirstSound, FilterResponseAtOtherIndexes) {
    const double fs = 44100.0, f = NoteFrequency(72);
    z::RateTables r;
    r.Build(fs, 1.0);
    // Model low-pass: two cascaded one-pole sections with pole a, whose power gain at angle w is
    // (1−a)²/(1−2a·cos w+a²).
    auto lowPassDb = [&](int32_t index) {
        const double a = r.lpfPole[index];
        const double w = 2.0 * M_PI * f / fs;
        return 20.0 * std::log10((1 - a) * (1 - a) / (1 - 2 * a * std::cos(w) + a * a));  // two poles
    };
    // Model high-pass: one zero at z = 1 and one pole at a. The magnitude is
    // (1+a)/2·2·sin(w/2)/√(1−2a·cos w+a²), since |1−e^{−jw}| = 2 sin(w/2).
    auto highPassDb = [&](int32_t index) {
        const double a = r.hpfPole[index];
        const double w = 2.0 * M_PI * f / fs;
        const double num = (1 + a) / 2 * 2 * std::sin(w / 2);
        return 20.0 * std::log10(num / std::sqrt(1 - 2 * a * std::cos(w) + a * a));
    };
    for (const int32_t index : {40, 52, 76, 88}) {
        // A table index divided by 128 gives the knob value that selects that index, so the engine
        // and the model use the same pole entry.
        const float v = index / 128.0f;
        // Both sides are relative to the open filter: index 128 for the low-pass and index 0 for
        // the high-pass.
        EXPECT_NEAR(FilterResponseDb(false, v), lowPassDb(index) - lowPassDb(128), 0.5) << "LPF " << index;
        EXPECT_NEAR(FilterResponseDb(true, v), highPassDb(index) - highPassDb(0), 0.5) << "HPF " << index;
    }
}

TEST(FirstSound, ResonanceRaisesTheResponseAtTheCutoff) {
    double previous = -100.0;
    // Each step up in peak must raise the level at the cutoff, and full peak must end above the
    // open filter's 0 dB.
    for (const float peak : {0.0f, 0.5f, 0.8f, 1.0f}) {
        const double db = FilterResponseDb(false, 0.5f, peak);
        EXPECT_GT(db, previous) << peak;
        previous = db;
    }
    EXPECT_GT(previous, 0.0);
}

TEST(FirstSound, SpreadZeroJoinsTheChannelsAndFullSpreadKeepsOneCopyPerSide) {
    for (const float spread : {0.0f, 1.0f}) {
        VoiceEngine dsp(44100.0f, 1);
        PlainPatch(dsp);
        dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
        dsp.SetParameter(0, z::kParamPolyVoices, 1.0f / 32.0f);    // P 2
        dsp.SetParameter(0, z::kParamUnisonVoices, 1.0f / 16.0f);  // U 2: one copy left, one right
        // Each run also sets the spread, and a spread of 0 must give identical channels sample for
        // sample.
        dsp.SetParameter(0, z::kParamUnisonDetune, 1.0f);          // +1 and −1 semitone
        dsp.SetParameter(0, z::kParamUnisonSpread, spread);
        dsp.NoteOn(0, 69, 100);
        Skip(dsp, 44100);
        const Stereo out = RenderEngine(dsp, 44100);
        if (spread == 0.0f) {
            EXPECT_EQ(out.left, out.right);
        } else {
            // At full spread the left channel must carry only the +1 semitone copy (+100 cents)
            // and the right only the −1 semitone copy.
            EXPECT_NEAR(Cents(ZeroCrossingFrequency(out.left, 44100.0), 440.0), 100.0, 3.0);
            EXPECT_NEAR(Cents(ZeroCrossingFrequency(out.right, 44100.0), 440.0), -100.0, 3.0);
        }
    }
}

TEST(FirstSound, NoteStartsAtItsSampleOffset) {
    for (const int32_t offset : {0, 1, 37, 255}) {
        VoiceEngine dsp(44100.0f, 1);
        PlainPatch(dsp);
        // Renders 4096 samples with no note first, so the offset is applied to an engine that is
        // already running.
        Skip(dsp, 4096);
        dsp.NoteOn(offset, 60, 100);
        const Stereo out = RenderEngine(dsp, 512);
        // Every sample before the offset must be exactly 0.
        for (int32_t i = 0; i < offset; ++i) ASSERT_EQ(out.left[static_cast<size_t>(i)], 0.0f) << offset << " " << i;
        const size_t first = halvo::test::FirstNonZero(out.left);
        EXPECT_GE(first, static_cast<size_t>(offset));
        // The first nonzero sample may follow the offset by up to 8 samples, which allows for a
        // slow start to the attack.
        EXPECT_LE(first, static_cast<size_t>(offset + 8));
    }
}

// Worst-case load: all voices, all unison copies, full resonance and full volume on two low notes
// at velocity 127. Every sample of both channels must stay within ±1, yet the left peak must still
// pass 0.5.
TEST(FirstSound, ThirtyTwoVoicesInUnisonStayWithinFullScale) {
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, 1.0f);
    dsp.SetParameter(0, z::kParamUnisonVoices, 1.0f);
    dsp.SetParameter(0, z::kParamVco1Waveform, 0.25f);
    dsp.SetParameter(0, z::kParamVco1Scale, 0.5f);
    dsp.SetParameter(0, z::kParamLpfCutoff, 1.0f);
    dsp.SetParameter(0, z::kParamLpfPeak, 1.0f);
    dsp.SetParameter(0, z::kParamVolume, 1.0f);
    dsp.NoteOn(0, 36, 127);
    dsp.NoteOn(0, 43, 127);
    const Stereo out = RenderEngine(dsp, 44100);
    float peak = 0.0f;
    for (size_t i = 0; i < out.left.size(); ++i) {
        ASSERT_LE(std::abs(out.left[i]), 1.0f);
        ASSERT_LE(std::abs(out.right[i]), 1.0f);
        peak = std::max(peak, std::abs(out.left[i]));
    }
    EXPECT_GT(peak, 0.5f);
}

TEST(FirstSound, ProcessAddsWhatProcessReplacingWrites) {
    VoiceEngine a(44100.0f, 1), b(44100.0f, 1);
    for (VoiceEngine* dsp : {&a, &b}) {
        PlainPatch(*dsp);
        dsp->NoteOn(0, 64, 100);
    }
    // The Process buffers are pre-filled with +0.25 on the left and −0.25 on the right to show it
    // adds to them. The ProcessReplacing buffers start at 0.
    std::vector<float> la(1024, 0.0f), ra(1024, 0.0f), lb(1024, 0.25f), rb(1024, -0.25f);
    float* outA[2] = {la.data(), ra.data()};
    float* outB[2] = {lb.data(), rb.data()};
    // The input pointer is null here. Both engines share a patch and a note, so their rendered
    // samples match.
    a.ProcessReplacing(nullptr, outA, 1024);
    b.Process(nullptr, outB, 1024);
    double energy = 0.0;
    for (size_t i = 0; i < la.size(); ++i) {
        EXPECT_FLOAT_EQ(lb[i], la[i] + 0.25f);
        EXPECT_FLOAT_EQ(rb[i], ra[i] - 0.25f);
        energy += la[i] * la[i];
    }
    // Nonzero energy ensures the comparison was not done on silence.
    EXPECT_GT(energy, 0.0);
}

TEST(FirstSound, VolumeBelowOneTenthIsSilentButRunning) {
    VoiceEngine dsp(44100.0f, 1);
    PlainPatch(dsp);
    dsp.SetParameter(0, z::kParamVolume, 0.05f);
    // The 2 s settle means the voice is well past its attack when the near-silence is measured.
    const auto x = Play(dsp, 60, 0.5, 2.0);
    // Below the volume threshold the engine must still report Running and keep its voices going,
    // so raising the volume later makes the sound come back.
    EXPECT_TRUE(dsp.Running());
    EXPECT_LT(halvo::test::Rms(x), 1e-4);
    dsp.SetParameter(0, z::kParamVolume, 0.5f);
    Skip(dsp, 44100);
    EXPECT_GT(halvo::test::Rms(RenderEngine(dsp, 4410).left), 0.01);
}

TEST(FirstSound, MutedNoteKeepsRunningUnderneath) {
    VoiceEngine dsp(44100.0f, 1);
    PlainPatch(dsp);
    dsp.NoteOn(0, 60, 100);
    // Mutes 8820 samples (200 ms) into the note.
    Skip(dsp, 8820);
    dsp.SetMute(1);
    const Stereo out = RenderEngine(dsp, 2000);
    // The output may fade over the first 883 samples after mute but must be exactly 0 from then
    // on.
    for (size_t i = 883; i < out.left.size(); ++i) ASSERT_EQ(out.left[i], 0.0f);
    // Envelope 2 is still in decay, so muting only silences the output and does not release the
    // note.
    EXPECT_EQ(dsp.Block(0).eg2State[0], z::kEnvDecay);
    dsp.SetMute(0);
    Skip(dsp, 882);
    EXPECT_GT(halvo::test::Rms(RenderEngine(dsp, 2205).left), 0.01);
}

}  // namespace
