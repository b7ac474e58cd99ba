/*
 * Tests the lane oscillator helpers, the shared wave tables, the pitch converter and the noise
 * register, plus the stages VoiceEngine picks. The lane helpers broadcast one value to every lane
 * and read back lane 0. Wave tables come from Acquire as a shared pointer and are built once while
 * any holder is alive. OscillatorRig wires RateTables and the tables into an OscillatorFrame and
 * runs one stage a sample at a time. The noise tests compare the four-step and jump paths against
 * NextNoise stepped one at a time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/CurveTables.h"
#include "engine/EngineParams.h"
#include "engine/Noise.h"
#include "engine/Oscillators.h"
#include "engine/PitchConverter.h"
#include "engine/WaveTables.h"
#include "support/AudioMeasure.h"

namespace {

namespace z = pelm::synth;
using halvo::test::Cents;
using halvo::test::RenderEngine;
using halvo::test::Skip;
using halvo::test::ZeroCrossingFrequency;
using z::halvo::VoiceEngine;
using Lanes = z::NativeLanes;
using F = Lanes::F;

// The four-lane oscillator helpers on one value (every lane alike), read from lane 0.
float ReadTable(const z::HalvoWaveTables::Row& row, float phase, float offset = 0.0f) {
    // Every lane gets row index 0 relative to row.data(), so each lane reads the given row.
    return z::ReadRowsLanes<Lanes>(row.data(), Lanes::I::Broadcast(0), F::Broadcast(phase), F::Broadcast(offset))
        .Lane(0);
}

// Writes the advanced phase back through the reference and returns the table row the lanes version
// picked for the pitch.
int32_t AdvancePhase(float& phase, float pitch, const z::OscillatorFrame& frame) {
    F lanes = F::Broadcast(phase);
    const auto row = z::AdvancePhaseLanes<Lanes>(lanes, F::Broadcast(pitch), frame);
    phase = lanes.Lane(0);
    return row.Lane(0);
}

float RingModulate(float s, float a) { return z::RingModulateLanes(F::Broadcast(s), F::Broadcast(a)).Lane(0); }

// Magnitude of harmonic k of one table row (a cycle of 2048 samples).
double Harmonic(const z::HalvoWaveTables::Row& row, int32_t k) {
    // An unnormalised DFT bin over one cycle, so the tests only use ratios to harmonic 1.
    std::complex<double> sum = 0.0;
    for (int32_t j = 0; j < z::HalvoWaveTables::kLength; ++j)
        sum += static_cast<double>(row[j]) * std::polar(1.0, -2.0 * M_PI * k * j / z::HalvoWaveTables::kLength);
    return std::abs(sum);
}

TEST(WaveTables, TriangleHarmonicsMatchTheMeasuredAmplitudes) {
    const auto tables = z::HalvoWaveTables::Acquire();
    const auto& t = *tables;
    const double fundamental = Harmonic(t.triangle[69], 1);
    EXPECT_NEAR(Harmonic(t.triangle[69], 2) / fundamental, 0.0512, 0.0512 * 0.05);
    EXPECT_NEAR(Harmonic(t.triangle[69], 3) / fundamental, 0.0869, 0.0869 * 0.05);
    EXPECT_NEAR(z::TriangleHarmonicAmplitude(1022), 0.0001, 1e-9);
    EXPECT_NEAR(z::TriangleHarmonicAmplitude(1021), 0.0001, 1e-5);
    // Only harmonics of the same parity are compared, so odd and even harmonics must each fall
    // strictly from k = 10 upward.
    for (int32_t k = 10; k <= 1022; ++k) EXPECT_LT(z::TriangleHarmonicAmplitude(k), z::TriangleHarmonicAmplitude(k - 2));
}

TEST(WaveTables, SawHarmonicsFallAsOneOverK) {
    const auto tables = z::HalvoWaveTables::Acquire();
    const auto& t = *tables;
    for (int32_t row : {10, 30}) {
        const double fundamental = Harmonic(t.saw[row], 1);
        // k * H_k / H_1 near 1 means each amplitude follows 1/k within 1 %.
        for (int32_t k = 2; k <= 10; ++k) EXPECT_NEAR(Harmonic(t.saw[row], k) * k / fundamental, 1.0, 0.01) << row << " " << k;
    }
    // High rows hold only harmonics below 22,050 Hz: row 108 (4,186 Hz) stops at the fourth.
    const double top = Harmonic(t.saw[108], 1);
    EXPECT_GT(Harmonic(t.saw[108], 4) / top, 0.001);
    // Harmonics 5 to 12 must sit at least five orders of magnitude below the fundamental.
    for (int32_t k = 5; k <= 12; ++k) EXPECT_LT(Harmonic(t.saw[108], k) / top, 1e-5) << k;
}

TEST(WaveTables, RowsWrapAndAreScaled) {
    const auto tables = z::HalvoWaveTables::Acquire();
    const auto& t = *tables;
    float peakA = 0.0f, peakB = 0.0f;
    for (int32_t r = 0; r < z::HalvoWaveTables::kRows; ++r) {
        // Each row has an extra entry at index 2048 that repeats entry 0.
        EXPECT_EQ(t.triangle[r][2048], t.triangle[r][0]);
        EXPECT_EQ(t.saw[r][2048], t.saw[r][0]);
        for (int32_t j = 0; j <= 2048; ++j) {
            peakA = std::max(peakA, std::abs(t.triangle[r][j]));
            peakB = std::max(peakB, std::abs(t.saw[r][j]));
        }
        EXPECT_GE(t.pulseOffset[r][0], 0.0f);
    }
    // Across all rows, the triangle peaks at 0.1 and the saw at 1.0.
    EXPECT_NEAR(peakA, 0.1f, 1e-6f);
    EXPECT_NEAR(peakB, 1.0f, 1e-6f);
}

TEST(WaveTables, EnginesOnEightThreadsShareOneBuild) {
    const int32_t before = z::HalvoWaveTables::BuildCount();
    std::vector<std::thread> threads;
    std::vector<const z::HalvoWaveTables*> seen(8, nullptr);
    std::atomic<int32_t> made{0};
    for (int32_t i = 0; i < 8; ++i) {
        threads.emplace_back([i, &seen, &made] {
            VoiceEngine dsp(44100.0f, 1);
            seen[static_cast<size_t>(i)] = z::HalvoWaveTables::Acquire().get();
            // The spin-wait keeps every engine alive until all eight threads have acquired. This
            // way the tables cannot be freed and rebuilt between threads, and all threads must see
            // one pointer and one build.
            made.fetch_add(1);
            while (made.load() < 8) std::this_thread::yield();  // all eight engines alive at once
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<const z::HalvoWaveTables*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(z::HalvoWaveTables::BuildCount() - before, 1);
}

TEST(WaveTables, TheLastEngineFreesTheTablesAndTheNextBuildsThemAgain) {
    // The weak_ptr watches the tables without holding them.
    std::weak_ptr<const z::HalvoWaveTables> watch;
    {
        auto first = std::make_unique<VoiceEngine>(44100.0f, 1);
        // The shared pointer from Acquire is a temporary dropped at once, so only the engines keep
        // the tables alive.
        watch = z::HalvoWaveTables::Acquire();
        const int32_t builds = z::HalvoWaveTables::BuildCount();
        auto second = std::make_unique<VoiceEngine>(48000.0f, 1);
        // A second engine at another sample rate still shares the tables, and after the first
        // engine goes, the second alone keeps them.
        EXPECT_EQ(z::HalvoWaveTables::BuildCount(), builds);  // shared while one is alive
        first.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
    const int32_t builds = z::HalvoWaveTables::BuildCount();
    VoiceEngine again(44100.0f, 1);
    EXPECT_EQ(z::HalvoWaveTables::BuildCount(), builds + 1);
}

TEST(PitchConverter, KeyboardVoltageGivesItsNoteUpToTheCentStep) {
    const z::CurveTables curves;
    const auto& conv = z::PitchConverter::Instance();
    for (int32_t n = 0; n < 128; ++n) {
        // Each key's voltage must convert to a value in (n - 0.025, n + 1e-4].
        const float s = conv.Semitones(curves.kbdCv[n]);
        EXPECT_LE(s, n + 1e-4f) << n;
        EXPECT_GT(s, n - 0.025f) << n;  // one cent step of the table
    }
    // Negative and NaN inputs give 0.
    EXPECT_EQ(conv.Semitones(-1.0f), 0.0f);
    EXPECT_EQ(conv.Semitones(std::nanf("")), 0.0f);
    EXPECT_NEAR(conv.Semitones(100.0f), 127.0f, 0.02f);  // clamped to 1,535 ≈ 2^(127/12)
}

// One lane of an oscillator stage, driven at a fixed pitch.
struct OscillatorRig {
    z::RateTables rates;
    z::VoiceBlock block{};
    z::OscillatorFrame frame;
    std::shared_ptr<const z::HalvoWaveTables> tables = z::HalvoWaveTables::Acquire();
    OscillatorRig() {
        // The frame borrows the rig's tables and increment array, so the rig must outlive any use
        // of frame. laneMask 1 enables lane 0 only.
        rates.Build(44100.0, 1.0);
        frame.waves = tables.get();
        frame.phaseIncrement = rates.phaseIncrement.data();
        block.laneMask = 1;
    }
    // Sets both VCO pitches, runs the stage each sample and records out[0] from whichever output
    // array the caller passes. It also checks on every sample that VCO1's phase stays in [0, 1).
    std::vector<float> Run(z::OscillatorStage stage, float pitch, int32_t samples, const float* out) {
        block.vco1Pitch[0] = block.vco2Pitch[0] = pitch;
        std::vector<float> x;
        for (int32_t i = 0; i < samples; ++i) {
            stage(block, frame);
            x.push_back(out[0]);
            EXPECT_GE(block.vco1Phase[0], 0.0f);
            EXPECT_LT(block.vco1Phase[0], 1.0f);
        }
        return x;
    }
};

TEST(Oscillators, PulseWidthZeroIsASquareAndFullWidthIsSilent) {
    OscillatorRig rig;
    // At width 0, about half the samples of pitch 57 are positive.
    const auto square = rig.Run(z::Vco1Stage(z::kVco1PulseWidth, false), 57.0f, 44100, rig.block.vco1Out);
    int32_t high = 0;
    for (float v : square) high += v > 0.0f;
    EXPECT_NEAR(high / 44100.0, 0.5, 0.01);
    for (const float pw : {1.0f, -1.0f}) {
        rig.frame.pulseWidth = pw;
        for (float v : rig.Run(z::Vco1Stage(z::kVco1PulseWidth, false), 57.0f, 2000, rig.block.vco1Out)) ASSERT_EQ(v, 0.0f);
    }
    rig.frame.pulseWidth = 0.8f;  // a 10 % pulse
    const auto narrow = rig.Run(z::Vco1Stage(z::kVco1PulseWidth, false), 57.0f, 44100, rig.block.vco1Out);
    high = 0;
    for (float v : narrow) high += v > 0.0f;
    // min() takes the shorter state, so the check holds whichever polarity the narrow pulse has.
    EXPECT_NEAR(std::min(high, 44100 - high) / 44100.0, 0.1, 0.02);
}

TEST(Oscillators, RingModulationIsAnExclusiveOrOfTheTwoPulses) {
    struct Case {
        float s, a, out;
    };
    // Equal pulses give 0 and unequal pulses give 0.166666.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{1, 0, 0.166666f}, Case{0, 1, 0.166666f}})
        EXPECT_NEAR(RingModulate(c.s, c.a), c.out, 1e-7f) << c.s << "," << c.a;
}

// With the table pulses (which stop short of full level) the output stays
// between 0 and the full level and is highest while exactly one pulse is up.
TEST(Oscillators, RingModulatedOutputFollowsThePulses) {
    OscillatorRig rig;
    const auto vco1 = z::Vco1Stage(z::kVco1PulseWidth, true);
    const auto vco2 = z::Vco2Stage(z::kVco2RingMod);
    // The phase offset and the unequal pitches 45 and 52 make the pulses drift against each other,
    // so both the equal and the unequal states occur often.
    rig.block.vco2Phase[0] = 0.3f;
    rig.block.vco1Pitch[0] = 45.0f;
    rig.block.vco2Pitch[0] = 52.0f;
    double oneUp = 0.0, sameLevel = 0.0;
    int32_t oneUpCount = 0, sameCount = 0;
    const auto& table = *rig.tables;
    for (int32_t i = 0; i < 44100; ++i) {
        vco1(rig.block, rig.frame);
        vco2(rig.block, rig.frame);
        const float y = rig.block.vco2Out[0];
        EXPECT_GE(y, -1e-6f);
        EXPECT_LE(y, 0.166667f);
        const bool up1 = rig.block.vco1Square[0] > 0.5f;
        // Rebuilds VCO2's pulse from saw row 52: the saw minus the saw half a cycle on, plus the
        // row's pulse offset. The pulse counts as up above 0.5.
        const float s2 = ReadTable(table.saw[52], rig.block.vco2Phase[0]) -
                         ReadTable(table.saw[52], rig.block.vco2Phase[0], 0.5f) + table.pulseOffset[52][0];
        const bool up2 = s2 > 0.5f;
        if (up1 != up2) {
            oneUp += y;
            ++oneUpCount;
        } else {
            sameLevel += y;
            ++sameCount;
        }
    }
    ASSERT_GT(oneUpCount, 1000);
    ASSERT_GT(sameCount, 1000);
    // The mean output while exactly one pulse is up must exceed twice the mean while both match.
    EXPECT_GT(oneUp / oneUpCount, 2.0 * sameLevel / sameCount);
}

TEST(Oscillators, LeavingRingModulationRestoresVco1sPlainStage) {
    // The engine's vector path runs the stages that read the kept increments.
    const auto vco1 = [](int32_t waveform, bool ring) { return z::Vco1Stage<z::NativeLanes, true>(waveform, ring); };
    const auto vco2 = [](int32_t waveform) { return z::Vco2Stage<z::NativeLanes, true>(waveform); };
    VoiceEngine dsp(44100.0f, 1);
    dsp.SetParameter(0, z::kParamVco1Waveform, 0.5f);
    // Choosing VCO2 waveform 1.0 switches VCO1 to its ring variant and VCO2 to ring modulation,
    // and 0.25 restores the plain VCO1 stage with VCO2 at Pulse50.
    EXPECT_EQ(dsp.Vco1StageInUse(), vco1(z::kVco1PulseWidth, false));
    dsp.SetParameter(0, z::kParamVco2Waveform, 1.0f);
    EXPECT_EQ(dsp.Vco1StageInUse(), vco1(z::kVco1PulseWidth, true));
    EXPECT_EQ(dsp.Vco2StageInUse(), vco2(z::kVco2RingMod));
    dsp.SetParameter(0, z::kParamVco2Waveform, 0.25f);
    EXPECT_EQ(dsp.Vco1StageInUse(), vco1(z::kVco1PulseWidth, false));
    EXPECT_EQ(dsp.Vco2StageInUse(), vco2(z::kVco2Pulse50));
}

TEST(Oscillators, PitchesOutsideTheKeyboardClampAndPhasesStayInRange) {
    OscillatorRig rig;
    // Run already asserts the phase range, so this loop adds only the finite-output check for each
    // out-of-range pitch.
    for (const float pitch : {-50.0f, 500.0f, std::nanf("")}) {
        rig.Run(z::Vco1Stage(z::kVco1Saw, false), pitch, 1000, rig.block.vco1Out);
        EXPECT_TRUE(std::isfinite(rig.block.vco1Out[0]));
    }
    float phase = 0.999f;
    // Pitch 500 clamps to the top row, 127, and the phase from 0.999 must wrap back below 1.
    EXPECT_EQ(AdvancePhase(phase, 500.0f, rig.frame), 127);
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, 1.0f);
}

TEST(Noise, SharedRegisterStepsOncePerLaneInLaneOrder) {
    uint32_t reg = 1;
    int32_t positive = 0;
    for (int32_t i = 0; i < 100000; ++i) {
        const float v = z::NextNoise(reg);
        // Every output is ±0.06 and the register never reaches zero, and roughly half the outputs
        // are positive.
        ASSERT_TRUE(v == 0.06f || v == -0.06f);
        positive += v > 0.0f;
        ASSERT_NE(reg, 0u);
    }
    EXPECT_NEAR(positive / 100000.0, 0.5, 0.05);
    // The first 30 steps shift the seed up to bit 30.
    reg = 1;
    for (int32_t i = 0; i < 29; ++i) EXPECT_EQ(z::NextNoise(reg), -0.06f);
    // Step 30 is still negative, and step 31 is the first positive value.
    EXPECT_EQ(z::NextNoise(reg), 0.06f * -1.0f);
    EXPECT_EQ(z::NextNoise(reg), 0.06f);
}

// A whole block of lanes steps the register four times in one go; it must
// give the values and the register of four single steps.
TEST(Noise, FourStepsAtOnceMatchFourSingleSteps) {
    std::mt19937 random(7);
    for (int32_t i = 0; i < 100000; ++i) {
        // The first 64 seeds each have a single bit set, covering every bit twice, and the rest
        // are random.
        const uint32_t start = i < 64 ? 1u << (i % 32) : static_cast<uint32_t>(random());
        uint32_t one = start, four = start;
        // Next advances the register four steps and returns a pointer to the four values.
        const float* raw = z::kNoiseSteps4.Next(four);
        for (int32_t k = 0; k < 4; ++k) ASSERT_EQ(raw[k], z::NextNoise(one)) << std::hex << start << " step " << k;
        ASSERT_EQ(four, one) << std::hex << start;
    }
}

// Every lane count's steps taken at once must give the bits, the raw values
// and the register of single steps; seeds with one bit set reach the feedback
// from every position.
TEST(Noise, JumpMatchesSingleSteps) {
    std::mt19937 random(11);
    for (int32_t i = 0; i < 20000; ++i) {
        const uint32_t start = i < 32 ? 1u << i : static_cast<uint32_t>(random());
        for (int32_t steps = 0; steps <= 32; ++steps) {
            uint32_t one = start, jump = start;
            // The returned bits hold one bit per step, most significant first, and every bit
            // beyond steps stays clear.
            const uint32_t bits = z::kNoiseJump.Next(jump, steps);
            for (int32_t k = 0; k < 32; ++k) {
                const bool set = (bits >> (31 - k) & 1u) != 0;
                if (k >= steps) {
                    ASSERT_FALSE(set) << std::hex << start << " steps " << std::dec << steps << " bit " << k;
                    continue;
                }
                const float v = z::NextNoise(one);
                ASSERT_EQ(set ? 0.06f : -0.06f, v) << std::hex << start << " steps " << std::dec << steps << " step " << k;
                // Shifting left by k rounded down to a multiple of 4 puts the nibble that holds
                // step k on top. Raw4 of that nibble at position k & 3 must give the step's value.
                ASSERT_EQ(z::NoiseJump::Raw4((bits << (k & ~3)) >> 28)[k & 3], v);
            }
            // The register after the jump must match the single-stepped one for every count,
            // including 0.
            ASSERT_EQ(jump, one) << std::hex << start << " steps " << std::dec << steps;
        }
    }
}

}  // namespace
