// The vector kernels against the plain-float reference kernels: the same
// patch and the same events must give the same output bits on both paths.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/EngineParams.h"
#include "engine/ExtMod.h"
#include "engine/VoiceEngine.h"
#include "engine/JackIds.h"

namespace {

namespace z = pelm::synth;
using z::halvo::VoiceEngine;

// Default frames per render call; RandomStorm draws its event offsets within it.
constexpr int32_t kBlock = 256;

// A patch, and what happens before each block is rendered.
struct Scenario {
    std::string name;
    float rate;
    // Called once on a new engine before the first block.
    std::function<void(VoiceEngine&)> patch;
    // Called before each block with that block's index, so both renders see the same events.
    std::function<void(VoiceEngine&, int32_t block)> events;
    int32_t blocks;
    int32_t frames = kBlock;  // of each render call
};

// Parameter encodings: 32 voices give 31/32, and 5 unison voices give 4/16 = 0.25.
void PolyVoices(VoiceEngine& dsp, int32_t voices, int32_t unison = 1) {
    dsp.SetParameter(0, z::kParamVoiceMode, 1.0f);
    dsp.SetParameter(0, z::kParamPolyVoices, (voices - 1) / 32.0f);
    dsp.SetParameter(0, z::kParamUnisonVoices, (unison - 1) / 16.0f);
}

// Each path gets a fresh engine, and the kernel choice is made before the patch is applied.
std::vector<float> Render(const Scenario& s, bool reference) {
    VoiceEngine dsp(s.rate, 1);
    dsp.UseReferenceKernels(reference);
    s.patch(dsp);
    std::vector<float> out;
    std::vector<float> left(s.frames), right(s.frames);
    float* channels[2] = {left.data(), right.data()};
    for (int32_t k = 0; k < s.blocks; ++k) {
        s.events(dsp, k);
        dsp.ProcessReplacing(nullptr, channels, s.frames);
        // Each block appends its left channel and then its right, so channel blocks alternate; the
        // failure message undoes this with i % frames and i / (2 × frames).
        out.insert(out.end(), left.begin(), left.end());
        out.insert(out.end(), right.begin(), right.end());
    }
    return out;
}

const std::vector<Scenario>& Scenarios() {
    // Built on first call and shared by the test and by its instantiation below, for the count and
    // the names.
    static const std::vector<Scenario> scenarios = {
        {"Poly32Chords", 44100.0f,
         [](VoiceEngine& dsp) {
             PolyVoices(dsp, 32);
             dsp.SetParameter(0, z::kParamVco1Waveform, 0.5f);  // pulse width
             dsp.SetParameter(0, z::kParamVco1PulseWidth, 0.3f);
             dsp.SetParameter(0, z::kParamLpfCutoff, 0.55f);
             dsp.SetParameter(0, z::kParamLpfPeak, 0.9f);
             dsp.SetParameter(0, z::kParamHpfCutoff, 0.2f);
             dsp.SetParameter(0, z::kParamHpfPeak, 0.6f);
             dsp.SetParameter(0, z::kParamLpfEgDepth, 0.8f);
             dsp.SetParameter(0, z::kParamEg2Sustain, 0.6f);
             dsp.SetParameter(0, z::kParamPitchMgDepth, 0.2f);
             dsp.SetParameter(0, z::kParamAnalog, 0.5f);
         },
         [](VoiceEngine& dsp, int32_t k) {
             // 40 notes over 32 voices: the last ones steal.
             if (k < 20)
                 for (int32_t n = 0; n < 2; ++n)
                     dsp.NoteOn(n * 100, static_cast<uint32_t>(30 + (2 * k + n) * 5 % 60), 40 + 4 * k);
             // The first 20 blocks each start two notes, at offsets 0 and 100, with pitch 30 +
             // ((2k + n) × 5 mod 60): k 7, n 1 gives 75 mod 60 = 15, so note 45. Block 40 releases
             // 30 to 89, every pitch those can reach, at offsets 0 to 180.
             if (k == 40)
                 for (uint32_t n = 30; n < 90; ++n) dsp.NoteOff(n % 7 * 30, n);
             if (k == 30) dsp.SetParameter(0, z::kParamLpfCutoff, 0.9f);
             if (k == 35) dsp.PushPitchBend(17, 12000);
         },
         70},
        {"UnisonSpread", 48000.0f,
         [](VoiceEngine& dsp) {
             // 32 voices with 5 unison voices each.
             PolyVoices(dsp, 32, 5);
             dsp.SetParameter(0, z::kParamVco1Waveform, 0.25f);  // saw
             dsp.SetParameter(0, z::kParamVco2Waveform, 0.5f);   // narrow pulse
             dsp.SetParameter(0, z::kParamUnisonDetune, 0.4f);
             dsp.SetParameter(0, z::kParamUnisonSpread, 0.3f);
             dsp.SetParameter(0, z::kParamPan, 0.7f);
             dsp.SetParameter(0, z::kParamLpfPeak, 0.5f);
         },
         [](VoiceEngine& dsp, int32_t k) {
             // Notes start every eighth block up to block 40, pitches 40 to 60, and each is
             // released four blocks later at offset 3k by the same formula shifted back.
             if (k % 8 == 0 && k < 48) dsp.NoteOn(k, static_cast<uint32_t>(40 + k / 2), 100);
             if (k % 8 == 4 && k < 48) dsp.NoteOff(3 * k, static_cast<uint32_t>(40 + (k - 4) / 2));
             if (k == 20) dsp.SetParameter(0, z::kParamVco2Waveform, 1.0f);  // ring modulation
             if (k == 30) dsp.SetParameter(0, z::kParamVco1Waveform, 0.0f);  // triangle
         },
         60},
        {"MonoLegato", 22050.0f,
         [](VoiceEngine& dsp) {
             dsp.SetParameter(0, z::kParamVoiceMode, 0.0f);
             dsp.SetParameter(0, z::kParamTriggerMode, 0.0f);
             dsp.SetParameter(0, z::kParamPolyVoices, 7.0f / 32.0f);
             dsp.SetParameter(0, z::kParamPortamentoTime, 0.4f);
             dsp.SetParameter(0, z::kParamUnisonDetune, 0.3f);
             dsp.SetParameter(0, z::kParamEg1Delay, 0.2f);
             dsp.SetParameter(0, z::kParamPitchEgDepth, 0.6f);
             dsp.SetParameter(0, z::kParamVco1Waveform, 1.0f);  // noise
         },
         [](VoiceEngine& dsp, int32_t k) {
             // A note starts every sixth block with pitch 48 + k mod 13. From block 9 the next
             // line releases the note from nine blocks earlier, so notes overlap: at block 9 note
             // 48 ends while 54, from block 6, still sounds.
             if (k % 6 == 0 && k < 42) dsp.NoteOn(k * 3, static_cast<uint32_t>(48 + k % 13), 90);
             if (k % 6 == 3 && k < 42 && k > 6) dsp.NoteOff(0, static_cast<uint32_t>(48 + (k - 9) % 13));
             if (k == 25) dsp.SetParameter(0, z::kParamTriggerMode, 1.0f);
             if (k == 45) dsp.AllNotesOff(100);
         },
         60},
        {"EspPatched", 44100.0f,
         [](VoiceEngine& dsp) {
             PolyVoices(dsp, 12);
             // The signal output feeds the ESP, whose outputs drive the amplifier, and the
             // amplifier returns into the external signal input.
             dsp.ConnectJacks(0, z::kJackSignalOut, z::kJackEspSignalIn, 1);
             dsp.ConnectJacks(0, z::kJackEspFvConvCvOut, z::kJackVcaControlIn, 1);
             dsp.ConnectJacks(0, z::kJackEspBpfOut, z::kJackVcaIn, 1);
             dsp.ConnectJacks(0, z::kJackVcaOut, z::kJackExtSignalIn, 1);
             // Noise sampled on the generator's pulse moves the high-pass cutoff.
             dsp.ConnectJacks(0, z::kJackWhiteNoiseOut, z::kJackSampleHoldIn, 1);
             dsp.ConnectJacks(0, z::kJackMgPwOut, z::kJackSampleHoldClockIn, 1);
             dsp.ConnectJacks(0, z::kJackSampleHoldOut, z::kJackHpfCutoffIn, 1);
             dsp.ConnectJacks(0, z::kJackEspEnvOut, z::kJackTotalIn, 1);
             dsp.ConnectJacks(0, z::kJackEspTrigOut, z::kJackEg1TrigIn, 1);
             dsp.SetParameter(0, z::kParamEspSignalLevel, 0.7f);
             dsp.SetParameter(0, z::kParamEspThreshold, 0.4f);
             dsp.SetParameter(0, z::kParamMgFrequency, 0.8f);
             dsp.SetExtModSource(0, static_cast<int32_t>(z::ExtModSource::Eg1));
             dsp.SetExtModSource(1, static_cast<int32_t>(z::ExtModSource::Eg2Rev));
             dsp.SetParameter(0, z::kParamExt1PulseWidth, 0.8f);
             dsp.SetParameter(0, z::kParamExt2HpfCutoff, 0.7f);
         },
         [](VoiceEngine& dsp, int32_t k) {
             // Twelve notes start at rising pitch 36 + 5k and falling velocity 127 − 5k and are
             // all released at block 40; block 50 pulls the ESP input cable.
             if (k < 12) dsp.NoteOn(k * 10, static_cast<uint32_t>(36 + 5 * k), 127 - 5 * k);
             if (k == 40)
                 for (uint32_t n = 0; n < 12; ++n) dsp.NoteOff(n, 36 + 5 * n);
             if (k == 50) dsp.ConnectJacks(0, z::kJackSignalOut, z::kJackEspSignalIn, 0);
         },
         70},
        {"DroneWithoutKeys", 11025.0f,
         [](VoiceEngine& dsp) {
             PolyVoices(dsp, 6, 3);
             // No note is ever played. The wheel into initial gain makes the sound, and the
             // momentary switch on KBD TRIG IN gates it from block 10 to block 20.
             dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackVcaIniGainIn, 1);
             dsp.ConnectJacks(0, z::kJackMgTriOut, z::kJackVco2CvIn, 1);
             dsp.ConnectJacks(0, z::kJackMomentarySwOut, z::kJackKbdTrigIn, 1);
             dsp.SetParameter(0, z::kParamWheel, 0.9f);
             dsp.SetParameter(0, z::kParamVco2Level, 0.8f);
             dsp.SetParameter(0, z::kParamMgWaveform, 0.1f);
         },
         [](VoiceEngine& dsp, int32_t k) {
             if (k == 10) dsp.SetParameter(0, z::kParamMomentarySwitch, 1.0f);
             if (k == 20) dsp.SetParameter(0, z::kParamMomentarySwitch, 0.0f);
             // The engine switches to mono mode while the drone runs.
             if (k == 30) dsp.SetParameter(0, z::kParamVoiceMode, 0.0f);
         },
         40},
        // Within one long call lane 1 is let go and rests beside a held lane
        // 0 while the low-pass cutoff glides to a new value (the cutoff input
        // patched to the still wheel, so the envelope does not move it), then
        // plays again: its filter must follow the new cutoff.
        {"CutoffMovedWhileALaneRests", 44100.0f,
         [](VoiceEngine& dsp) {
             PolyVoices(dsp, 2);
             dsp.ConnectJacks(0, z::kJackWheelOut, z::kJackLpfCutoffIn, 1);
             dsp.SetParameter(0, z::kParamLpfCutoff, 0.5f);
             dsp.SetParameter(0, z::kParamLpfPeak, 0.7f);
             dsp.SetParameter(0, z::kParamEg2Release, 0.1f);
         },
         [](VoiceEngine& dsp, int32_t k) {
             if (k == 0) {
                 dsp.NoteOn(0, 48, 100);
                 dsp.NoteOn(0, 60, 100);
             }
             if (k == 1) {
                 dsp.NoteOff(0, 60);
                 dsp.SetParameter(0, z::kParamLpfCutoff, 0.8f);
                 // 67 starts at offset 12000, inside the 16384-frame call.
                 dsp.NoteOn(12000, 67, 100);
             }
         },
         3, 16384},
        // The cutoff tables follow the sample rate under held notes.
        {"SampleRateChangedUnderHeldNotes", 44100.0f,
         [](VoiceEngine& dsp) {
             PolyVoices(dsp, 4);
             dsp.SetParameter(0, z::kParamLpfCutoff, 0.6f);
             dsp.SetParameter(0, z::kParamLpfPeak, 0.5f);
         },
         [](VoiceEngine& dsp, int32_t k) {
             if (k == 0)
                 for (uint32_t n : {45u, 52u, 57u}) dsp.NoteOn(0, n, 100);
             // The sample rate changes twice while the three notes are held.
             if (k == 20) dsp.SetSampleRate(48000.0f);
             if (k == 40) dsp.SetSampleRate(32000.0f);
         },
         60},
        {"RandomStorm", 44100.0f, [](VoiceEngine& dsp) { PolyVoices(dsp, 32); },
         [](VoiceEngine& dsp, int32_t k) {
             // Notes, parameters and cables drawn from a generator seeded by the block.
             std::mt19937 random(static_cast<uint32_t>(k) * 7919u + 1u);
             const auto pick = [&](int32_t lo, int32_t hi) {
                 return std::uniform_int_distribution<int32_t>(lo, hi)(random);
             };
             const auto unit = [&] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); };
             // Zero to two notes per block, with velocity 0 included.
             for (int32_t n = pick(0, 2); n > 0; --n)
                 dsp.NoteOn(pick(0, kBlock - 1), static_cast<uint32_t>(pick(24, 100)),
                            static_cast<uint32_t>(pick(0, 127)));
             for (int32_t n = pick(0, 3); n > 0; --n) {
                 const int32_t id = pick(0, z::kEngineParamCount - 1);
                 // Layout and volume changes restart the voices; keep them rare.
                 if (id == z::kParamVoiceMode || id == z::kParamPolyVoices || id == z::kParamUnisonVoices ||
                     id == z::kParamVolume)
                     continue;
                 dsp.SetParameter(0, id, unit());
             }
             // One block in ten gets a cable, one in twenty an ext mod source, and one in five a
             // pitch bend.
             if (pick(0, 9) == 0)
                 dsp.ConnectJacks(0, pick(z::kFirstOutputJack, z::kLastOutputJack),
                                  pick(z::kFirstInputJack, z::kLastInputJack), pick(0, 1));
             if (pick(0, 19) == 0) dsp.SetExtModSource(pick(0, 1), pick(0, 14));
             if (pick(0, 4) == 0) dsp.PushPitchBend(pick(0, kBlock - 1), static_cast<uint32_t>(pick(0, 16383)));
         },
         600},
    };
    return scenarios;
}

class ReferenceKernels : public ::testing::TestWithParam<size_t> {};

TEST_P(ReferenceKernels, VectorKernelsRenderTheReferenceBits) {
    const Scenario& s = Scenarios()[GetParam()];
    const std::vector<float> vector = Render(s, false);
    const std::vector<float> reference = Render(s, true);
    ASSERT_EQ(vector.size(), reference.size());
    double energy = 0.0;
    for (size_t i = 0; i < vector.size(); ++i) {
        // Comparing bit patterns makes +0 and −0 differ and lets equal NaNs match, where float
        // equality would not.
        ASSERT_EQ(std::bit_cast<uint32_t>(vector[i]), std::bit_cast<uint32_t>(reference[i]))
            << s.name << " sample " << i % s.frames << " of block " << i / (2 * s.frames) << ": " << vector[i]
            << " against " << reference[i];
        // Sum of squares over both channels and every block.
        energy += static_cast<double>(vector[i]) * vector[i];
    }
    EXPECT_GT(energy, 1.0) << s.name << " must make sound to compare anything";
}

// Each instance is named after its scenario.
INSTANTIATE_TEST_SUITE_P(Patches, ReferenceKernels, ::testing::Range<size_t>(0, Scenarios().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Scenarios()[info.param].name; });

}  // namespace
