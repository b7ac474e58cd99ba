// Seeded stress comparison of the engine's fast path against the plain-float
// reference kernels: two engines receive the same calls (notes with offsets,
// steals, all notes off, reallocation, bends, external-modulation values and
// every source, parameters, cables, mute, tuning, Mono/Poly, Single/Multi
// trigger, every waveform pair, unison and detune, blocks of any length, the
// adding and the replacing render) and must give the same output bits.
//
// Each episode is one seed; a failure names it so it can be replayed. The run
// covers every waveform pair at least once, then continues for
// HALVO_STRESS_SECONDS (2 s when unset), with a cap on episodes.
//
// Both engines also get a host input drawn from a second sequence of the seed
// (signal past full scale, silence, samples that are not numbers, no input
// buffers at all): the effect-input edition mixes it into the voices (its test
// executable compiles this file again under its own suite name), the
// instrument ignores it, so its episodes are the same as without input.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/EngineParams.h"
#include "engine/ExtMod.h"
#include "engine/VoiceEngine.h"
#include "engine/JackIds.h"
#include "stress/StressSupport.h"

namespace {

namespace z = pelm::synth;
using z::halvo::VoiceEngine;
using halvo::test::Sequence;

constexpr int32_t kWaveformPairs = 16;
constexpr int32_t kMaxEpisodes = 400;
constexpr int32_t kMaxBlock = 700;
constexpr float kRates[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f};

// Both engines, fed by one sequence of calls. The fast one runs pairs and
// quads of voice blocks on eight lanes where the processor has AVX2, or on
// the four-lane lockstep.
class EnginePair {
public:
    explicit EnginePair(float rate, bool eightLanes = true) : fast_(rate, 1), reference_(rate, 1) {
        fast_.UseEightLanes(eightLanes);
        reference_.UseReferenceKernels(true);
    }

    template <class Call>
    void Both(Call&& call) {
        call(fast_);
        call(reference_);
    }
    VoiceEngine& Fast() { return fast_; }
    VoiceEngine& Reference() { return reference_; }

private:
    VoiceEngine fast_;
    VoiceEngine reference_;
};

float Waveform(int32_t w) { return static_cast<float>(w) / 4.0f + 0.1f; }

// A patch drawn from the seed: layout, modes, waveforms, unison, cables, routes.
void DrawPatch(EnginePair& engines, Sequence& random, int32_t waveformPair) {
    const bool poly = !random.OneIn(4);
    const float polyVoices = static_cast<float>(random.OneIn(2) ? 31 : random.Below(32)) / 32.0f;
    const float unison = random.OneIn(3) ? static_cast<float>(random.Below(16)) / 16.0f : 0.0f;
    const bool multi = random.OneIn(2);
    const float detune = random.Unit(), spread = random.Unit(), analog = random.Unit();
    const float portamento = random.OneIn(3) ? random.Unit() : 0.0f;
    engines.Both([&](VoiceEngine& dsp) {
        dsp.SetParameter(0, z::kParamVoiceMode, poly ? 1.0f : 0.0f);
        dsp.SetParameter(0, z::kParamPolyVoices, polyVoices);
        dsp.SetParameter(0, z::kParamUnisonVoices, unison);
        dsp.SetParameter(0, z::kParamTriggerMode, multi ? 1.0f : 0.0f);
        dsp.SetParameter(0, z::kParamVco1Waveform, Waveform(waveformPair / 4));
        dsp.SetParameter(0, z::kParamVco2Waveform, Waveform(waveformPair % 4));
        dsp.SetParameter(0, z::kParamUnisonDetune, detune);
        dsp.SetParameter(0, z::kParamUnisonSpread, spread);
        dsp.SetParameter(0, z::kParamAnalog, analog);
        dsp.SetParameter(0, z::kParamPortamentoTime, portamento);
    });
    // Most other parameters at random, so filters, envelopes and depths vary.
    for (int32_t id = 0; id < z::kEngineParamCount; ++id) {
        if (id == z::kParamVoiceMode || id == z::kParamPolyVoices || id == z::kParamUnisonVoices ||
            id == z::kParamVco1Waveform || id == z::kParamVco2Waveform || id == z::kParamVolume ||
            id == z::kParamTriggerMode || !random.OneIn(2))
            continue;
        const float v = random.Unit();
        engines.Both([&](VoiceEngine& dsp) { dsp.SetParameter(0, id, v); });
    }
    for (int32_t n = static_cast<int32_t>(random.Below(5)); n > 0; --n) {
        const auto out = static_cast<int32_t>(z::kFirstOutputJack + random.Below(z::kOutputJackCount));
        const auto in = static_cast<int32_t>(z::kFirstInputJack + random.Below(z::kInputJackCount));
        engines.Both([&](VoiceEngine& dsp) { dsp.ConnectJacks(0, out, in, 1); });
    }
    for (int32_t which = 0; which < 2; ++which) {
        const auto source = static_cast<int32_t>(random.Below(15));
        engines.Both([&](VoiceEngine& dsp) { dsp.SetExtModSource(which, source); });
    }
}

// The calls made before one block of `frames` samples.
void DrawEvents(EnginePair& engines, Sequence& random, int32_t frames) {
    const auto offset = [&] {
        // Now and then an offset past the block, which holds the queue back.
        return static_cast<int32_t>(random.OneIn(40) ? frames + random.Below(300) : random.Below(frames + 1));
    };
    for (int32_t n = static_cast<int32_t>(random.Below(4)); n > 0; --n) {
        const int32_t at = offset();
        const auto note = static_cast<uint32_t>(24 + random.Below(80));
        const auto velocity = static_cast<uint32_t>(random.OneIn(5) ? 0 : 1 + random.Below(127));
        engines.Both([&](VoiceEngine& dsp) { dsp.NoteOn(at, note, velocity); });
    }
    if (random.OneIn(30)) {
        const int32_t at = offset();
        engines.Both([&](VoiceEngine& dsp) { dsp.AllNotesOff(at); });
    }
    if (random.OneIn(60)) {
        const int32_t at = offset();
        engines.Both([&](VoiceEngine& dsp) { dsp.ResetVoices(at); });
    }
    if (random.OneIn(4)) {
        const int32_t at = offset();
        const auto bend = random.Below(16384);
        engines.Both([&](VoiceEngine& dsp) { dsp.PushPitchBend(at, bend); });
    }
    if (random.OneIn(4)) {
        const int32_t at = offset();
        const auto which = random.Below(2);
        const float value = random.Unit();
        engines.Both([&](VoiceEngine& dsp) { dsp.SetExtModValue(which, value, at); });
    }
    if (random.OneIn(25)) {
        const auto which = static_cast<int32_t>(random.Below(2)), source = static_cast<int32_t>(random.Below(15));
        engines.Both([&](VoiceEngine& dsp) { dsp.SetExtModSource(which, source); });
    }
    if (random.OneIn(3)) {
        const auto id = static_cast<int32_t>(random.Below(z::kEngineParamCount));
        // Layout changes restart every voice; keep them rare.
        const bool layout = id == z::kParamVoiceMode || id == z::kParamPolyVoices || id == z::kParamUnisonVoices;
        const float v = id == z::kParamVolume ? 0.3f + 0.7f * random.Unit() : random.Unit();
        if (!layout || random.OneIn(8)) engines.Both([&](VoiceEngine& dsp) { dsp.SetParameter(0, id, v); });
    }
    if (random.OneIn(20)) {
        const auto out = static_cast<int32_t>(z::kFirstOutputJack + random.Below(z::kOutputJackCount));
        const auto in = static_cast<int32_t>(z::kFirstInputJack + random.Below(z::kInputJackCount));
        const auto on = static_cast<int32_t>(random.Below(2));
        engines.Both([&](VoiceEngine& dsp) { dsp.ConnectJacks(0, out, in, on); });
    }
    if (random.OneIn(80)) engines.Both([&](VoiceEngine& dsp) { dsp.ResetPatch(); });
    if (random.OneIn(50)) {
        const auto on = static_cast<int32_t>(random.Below(2));
        engines.Both([&](VoiceEngine& dsp) { dsp.SetMute(on); });
    }
    if (random.OneIn(100)) {
        const auto index = static_cast<int32_t>(random.Below(14));
        const float value = random.Unit();
        engines.Both([&](VoiceEngine& dsp) { dsp.SetTuning(index, value); });
    }
}

// One block of host input; false for a host without input buffers.
bool DrawInput(Sequence& random, std::vector<float>& input, int32_t frames) {
    if (random.OneIn(10)) return false;
    const bool silent = random.OneIn(8);
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < 2; ++c) {
            float& x = input[static_cast<size_t>(c) * kMaxBlock + i];
            if (silent) x = 0.0f;
            else if (random.OneIn(500)) x = random.OneIn(2) ? std::numeric_limits<float>::quiet_NaN()
                                                            : std::numeric_limits<float>::infinity();
            else x = 3.0f * random.Unit() - 1.5f;
        }
    return true;
}

int32_t DrawBlockLength(Sequence& random) {
    switch (random.Below(4)) {
        case 0: return static_cast<int32_t>(1 + random.Below(8));
        case 1: return 256;
        default: return static_cast<int32_t>(random.Below(kMaxBlock + 1));
    }
}

// "" when both renders hold the same bits, else where they first differ; adds
// the energy above `base` to `energy`.
std::string FirstDifference(const float* const* fast, const float* const* reference, int32_t n, float base,
                            double& energy) {
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < n; ++i) {
            const float a = fast[c][i], b = reference[c][i];
            if (std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b))
                return "channel " + std::to_string(c) + ", sample " + std::to_string(i) + ": " + std::to_string(a) +
                       " against " + std::to_string(b);
            energy += static_cast<double>(a - base) * (a - base);
        }
    }
    return {};
}

// Runs one episode; returns "" or where the two engines first differ. A calm
// episode calls only about one block in twelve, so voices fall silent and stay
// so for many blocks, with the patch running on (cables into the triggers).
std::string RunEpisode(uint32_t seed, int32_t waveformPair, int64_t& frames, double& energy, bool calm,
                       bool eightLanes) {
    Sequence random(seed);
    const float rate = kRates[random.Below(std::size(kRates))];
    EnginePair engines(rate, eightLanes);
    DrawPatch(engines, random, waveformPair);

    std::vector<float> fast(2 * kMaxBlock), reference(2 * kMaxBlock), input(2 * kMaxBlock);
    Sequence inputRandom(seed ^ 0x9E3779B9u);
    const int32_t blocks = static_cast<int32_t>(40 + random.Below(60));
    for (int32_t k = 0; k < blocks; ++k) {
        const int32_t n = DrawBlockLength(random);
        if (!calm || random.OneIn(12)) DrawEvents(engines, random, n);
        // The adding render starts from the same non-zero contents on both.
        const bool adding = random.OneIn(5);
        const float base = adding ? 0.25f * random.Unit() : 0.0f;
        std::fill(fast.begin(), fast.end(), base);
        std::fill(reference.begin(), reference.end(), base);
        float* fastOut[2] = {fast.data(), fast.data() + kMaxBlock};
        float* referenceOut[2] = {reference.data(), reference.data() + kMaxBlock};
        const float* inputs[2] = {input.data(), input.data() + kMaxBlock};
        const float* const* in = DrawInput(inputRandom, input, n) ? inputs : nullptr;
        if (adding) {
            engines.Fast().Process(in, fastOut, n);
            engines.Reference().Process(in, referenceOut, n);
        } else {
            engines.Fast().ProcessReplacing(in, fastOut, n);
            engines.Reference().ProcessReplacing(in, referenceOut, n);
        }
        frames += n;
        const std::string difference = FirstDifference(fastOut, referenceOut, n, base, energy);
        if (!difference.empty())
            return "seed " + std::to_string(seed) + ", block " + std::to_string(k) + " (" + std::to_string(n) +
                   " frames), " + difference;
    }
    float fastSums[4], referenceSums[4];
    const float fastCount = engines.Fast().TakeMeterSums(fastSums);
    const float referenceCount = engines.Reference().TakeMeterSums(referenceSums);
    if (fastCount != referenceCount || !std::equal(fastSums, fastSums + 4, referenceSums))
        return "seed " + std::to_string(seed) + ": the meter sums differ";
    return {};
}

#ifndef HALVO_STRESS_SUITE
#define HALVO_STRESS_SUITE EngineStressCompare
#endif

// Episodes from seed 1000 on (calm ones from 5000 on), every waveform pair at
// least once, then more until the deadline.
void RunEpisodes(bool calm, bool eightLanes = true) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(halvo::test::StressSeconds());
    int64_t frames = 0;
    double energy = 0.0;
    int32_t episodes = 0;
    while (episodes < kMaxEpisodes && (episodes < kWaveformPairs || Clock::now() < deadline)) {
        const uint32_t seed = (calm ? 5000u : 1000u) + static_cast<uint32_t>(episodes);
        const std::string difference = RunEpisode(seed, episodes % kWaveformPairs, frames, energy, calm, eightLanes);
        ASSERT_EQ(difference, "") << "waveform pair " << episodes % kWaveformPairs;
        ++episodes;
    }
    EXPECT_GT(energy, 1.0) << "the storm must make sound to compare anything";
    testing::Test::RecordProperty("episodes", episodes);
    testing::Test::RecordProperty("frames", static_cast<int>(frames));
}

TEST(HALVO_STRESS_SUITE, FastPathRendersTheReferenceBits) { RunEpisodes(false); }

// Long stretches without calls: what the fast path skips while voices are
// silent must wake exactly when the reference's voices do.
TEST(HALVO_STRESS_SUITE, CalmEpisodesRenderTheReferenceBits) { RunEpisodes(true); }

// The same episodes with the four-lane lockstep forced, as on a processor
// without AVX2.
TEST(HALVO_STRESS_SUITE, FourLanePathRendersTheReferenceBits) { RunEpisodes(false, false); }
TEST(HALVO_STRESS_SUITE, CalmEpisodesOnFourLanesRenderTheReferenceBits) { RunEpisodes(true, false); }

// The comparisons above only cover the eight-lane path if the engine takes it.
TEST(HALVO_STRESS_SUITE, EightLanesAreTakenWhereTheProcessorHasAvx2) {
    VoiceEngine dsp(44100.0f, 1);
#if defined(__x86_64__)
    EXPECT_EQ(dsp.EightLanesInUse(), __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(dsp.EightLanesInUse());
#endif
    dsp.UseEightLanes(false);
    EXPECT_FALSE(dsp.EightLanesInUse());
}

// Voices that fall silent and stay so, then wake through a patched trigger, a
// key, the momentary switch or the amplifier's initial gain; each case is a
// list of steps, each a call on both engines and then blocks rendered.
struct WakeStep {
    void (*call)(VoiceEngine&);
    int32_t blocks;
    int32_t frames = 256;  // per block
};
struct WakeCase {
    const char* name;
    float polyVoices;  // normalised, as the parameter takes it
    std::vector<WakeStep> steps;
};

// Runs each case on both engines (Poly, the case's voices), block by block;
// every case must make sound and count the same status sums.
void RunStepCases(const std::vector<WakeCase>& cases) {
    std::vector<float> fast(2 * kMaxBlock), reference(2 * kMaxBlock);
    float* fastOut[2] = {fast.data(), fast.data() + kMaxBlock};
    float* referenceOut[2] = {reference.data(), reference.data() + kMaxBlock};
    for (const WakeCase& c : cases) for (const bool eightLanes : {true, false}) {
        SCOPED_TRACE(eightLanes ? "eight lanes where available" : "four lanes");
        EnginePair engines(44100.0f, eightLanes);
        engines.Both([&](VoiceEngine& d) {
            d.SetParameter(0, z::kParamVoiceMode, 1.0f);
            d.SetParameter(0, z::kParamPolyVoices, c.polyVoices);
            d.SetParameter(0, z::kParamEg2Release, 0.2f);
        });
        double energy = 0.0;
        for (size_t s = 0; s < c.steps.size(); ++s) {
            engines.Both(c.steps[s].call);
            const int32_t n = c.steps[s].frames;
            for (int32_t k = 0; k < c.steps[s].blocks; ++k) {
                engines.Fast().ProcessReplacing(nullptr, fastOut, n);
                engines.Reference().ProcessReplacing(nullptr, referenceOut, n);
                const std::string difference = FirstDifference(fastOut, referenceOut, n, 0.0f, energy);
                ASSERT_EQ(difference, "") << c.name << ", step " << s << ", block " << k;
            }
        }
        EXPECT_GT(energy, 0.0) << c.name << ": the voices must make sound to compare anything";
        float fastSums[4], referenceSums[4];
        EXPECT_EQ(engines.Fast().TakeMeterSums(fastSums), engines.Reference().TakeMeterSums(referenceSums)) << c.name;
        EXPECT_TRUE(std::equal(fastSums, fastSums + 4, referenceSums)) << c.name << ": the status sums differ";
    }
}

TEST(HALVO_STRESS_SUITE, SilentVoicesWakeAsTheReferenceDoes) {
    const auto nothing = [](VoiceEngine&) {};
    const std::vector<WakeCase> cases = {
        {"keyboard trigger from the modulation generator's pulse",
         7.0f / 32.0f,
         {{[](VoiceEngine& d) {
               d.SetParameter(0, z::kParamMgFrequency, 0.3f);
               d.SetParameter(0, z::kParamEg1Release, 0.0f);
               d.SetParameter(0, z::kParamEg2Release, 0.0f);
               d.ConnectJacks(0, z::kJackMgPwOut, z::kJackKbdTrigIn, 1);
           },
           150}}},
        {"keyboard trigger from the momentary switch",
         31.0f / 32.0f,
         {{[](VoiceEngine& d) { d.ConnectJacks(0, z::kJackMomentarySwOut, z::kJackKbdTrigIn, 1); }, 20},
          {[](VoiceEngine& d) { d.SetParameter(0, z::kParamMomentarySwitch, 1.0f); }, 20},
          {[](VoiceEngine& d) { d.SetParameter(0, z::kParamMomentarySwitch, 0.0f); }, 200},
          {[](VoiceEngine& d) { d.SetParameter(0, z::kParamMomentarySwitch, 1.0f); }, 10}}},
        {"a key after a release has run out, five voices",
         4.0f / 32.0f,
         {{[](VoiceEngine& d) { d.NoteOn(10, 60, 100); }, 10},
          {[](VoiceEngine& d) { d.NoteOff(3, 60); }, 300},
          {[](VoiceEngine& d) { d.NoteOn(100, 67, 90); }, 10}}},
        {"the amplifier's initial gain patched after silence",
         31.0f / 32.0f,
         {{nothing, 20}, {[](VoiceEngine& d) { d.ConnectJacks(0, z::kJackWheelOut, z::kJackVcaIniGainIn, 1); }, 20}}},
    };
    RunStepCases(cases);
}

// The vector path renders a call in spans that end where an event is due, at
// most 32 samples long, while some block is quiet, falling back to sample by
// sample while a restart is pending, the external signal processor runs or
// the engine is stopped: events on both sides of each span edge, spans of one
// sample, calls ending at every control-tick phase, the processor switched on
// and off.
TEST(HALVO_STRESS_SUITE, SpanEdgesRenderTheReferenceBits) {
    const std::vector<WakeCase> cases = {
        {"notes and bends beside each span edge",
         31.0f / 32.0f,
         {{[](VoiceEngine& d) {
               uint32_t note = 40;
               for (const int32_t at : {0, 1, 31, 32, 33, 63, 64, 65, 96, 130}) d.NoteOn(at, note += 3, 100);
               for (const int32_t at : {95, 96, 97, 128}) d.PushPitchBend(at, static_cast<uint32_t>(8192 + 40 * at));
           },
           1, 131},
          {[](VoiceEngine& d) { d.NoteOff(31, 43); }, 3, 3},
          {[](VoiceEngine& d) {
               for (int32_t at = 0; at < 40; ++at) d.SetExtModValue(static_cast<uint32_t>(at & 1), 0.025f * at, at);
               d.NoteOff(32, 46);
               d.NoteOn(64, 80, 60);
           },
           1, 97},
          {[](VoiceEngine&) {}, 40, 1},
          {[](VoiceEngine&) {}, 12, 33}}},
        {"a bend every other sample: spans of one sample",
         7.0f / 32.0f,
         {{[](VoiceEngine& d) {
               d.NoteOn(0, 60, 100);
               d.NoteOn(5, 64, 100);
               for (int32_t at = 0; at < 70; at += 2) d.PushPitchBend(at, static_cast<uint32_t>(200 * at));
           },
           1, 70},
          {[](VoiceEngine&) {}, 4, 64}}},
        {"the external signal processor on a voice, then off",
         15.0f / 32.0f,
         {{[](VoiceEngine& d) {
               d.ConnectJacks(0, z::kJackSignalOut, z::kJackEspSignalIn, 1);
               d.ConnectJacks(0, z::kJackEspAmpOut, z::kJackExtSignalIn, 1);
               d.NoteOn(7, 57, 120);
           },
           12, 97},
          {[](VoiceEngine& d) { d.ConnectJacks(0, z::kJackSignalOut, z::kJackEspSignalIn, 0); }, 6, 97}}},
    };
    RunStepCases(cases);
}

// Once the smoothing banks settle, the vector path skips their steps and
// keeps what it made of them; a parameter moved alone must make those again
// exactly where the reference's values move. Both external-modulation routes
// stand off neutral, so the depths they scale count too.
TEST(HALVO_STRESS_SUITE, LoneMovesAfterSettlingRenderTheReferenceBits) {
    constexpr int32_t kBend = -1;
    const int32_t moves[] = {
        z::kParamVco1PulseWidth, z::kParamVco2Tune, z::kParamFineTune, z::kParamVco1Level, z::kParamVco2Level,
        z::kParamPitchMgDepth, z::kParamPitchEgDepth, z::kParamHpfCutoff, z::kParamHpfPeak, z::kParamHpfMgDepth,
        z::kParamHpfEgDepth, z::kParamLpfCutoff, z::kParamLpfPeak, z::kParamLpfMgDepth, z::kParamLpfEgDepth,
        z::kParamEg2Sustain, z::kParamVolume, z::kParamWheel, z::kParamPan, z::kParamUnisonSpread,
        z::kParamExt1PulseWidth, z::kParamExt1Vco2Pitch, z::kParamExt1HpfCutoff, z::kParamExt1LpfCutoff,
        z::kParamExt1Amplifier, z::kParamExt2Fm, z::kParamExt2HpfCutoff, z::kParamExt2HpfMgDepth,
        z::kParamExt2LpfCutoff, z::kParamExt2LpfMgDepth, kBend,
    };
    constexpr int32_t kSettleBlocks = 60, kBlocks = 68, kFrames = 256;
    std::vector<float> fast(2 * kMaxBlock), reference(2 * kMaxBlock);
    float* fastOut[2] = {fast.data(), fast.data() + kMaxBlock};
    float* referenceOut[2] = {reference.data(), reference.data() + kMaxBlock};
    for (const int32_t move : moves) for (const bool eightLanes : {true, false}) {
        SCOPED_TRACE(eightLanes ? "eight lanes where available" : "four lanes");
        EnginePair engines(44100.0f, eightLanes);
        engines.Both([&](VoiceEngine& d) {
            d.SetParameter(0, z::kParamVoiceMode, 1.0f);
            d.SetParameter(0, z::kParamPolyVoices, 7.0f / 32.0f);
            for (int32_t which = 0; which < 2; ++which) d.SetExtModSource(which, static_cast<int32_t>(z::ExtModSource::Modulation));
            d.SetExtModValue(0, 0.8f, 0);
            d.SetExtModValue(1, 0.3f, 0);
            d.NoteOn(0, 60, 100);
        });
        double energy = 0.0;
        for (int32_t k = 0; k < kBlocks; ++k) {
            if (k == kSettleBlocks)
                engines.Both([&](VoiceEngine& d) {
                    if (move == kBend) d.PushPitchBend(100, 12000);
                    else d.SetParameter(0, move, 0.37f);
                });
            engines.Fast().ProcessReplacing(nullptr, fastOut, kFrames);
            engines.Reference().ProcessReplacing(nullptr, referenceOut, kFrames);
            const std::string difference = FirstDifference(fastOut, referenceOut, kFrames, 0.0f, energy);
            ASSERT_EQ(difference, "") << "move " << move << ", block " << k;
        }
        EXPECT_GT(energy, 0.0) << "move " << move << ": the voice must sound to compare anything";
    }
}

}  // namespace
