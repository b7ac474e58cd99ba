/*
 * Checks the engine's curve tables: interpolated lookup into a fixed-size Curve, fixed end points
 * of the tables that do not depend on the sample rate, and the RateTables that Build fills for a
 * given rate. Each rate-dependent table is compared with a 44100 Hz build through the time
 * constant or frequency it implies, so a change of rate must keep the audible timing. Other tests
 * keep filter poles inside (−1, 1) at low rates and check the pole and cutoff helpers against the
 * one-pole response formula.
 */
#include "engine/CurveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace z = pelm::synth;

TEST(CurveTables, LookupInterpolatesAndReturnsTheLastEntryAtOne) {
    z::Curve t{};
    for (int32_t i = 0; i < z::kCurveSize; ++i) t[i] = static_cast<float>(i * i);
    EXPECT_EQ(z::CurveLookup(t, 0.0f), 0.0f);
    // An input of 1 maps to index 128, the last entry, so the table holds at least 129 points and
    // the lookup must return that entry exactly.
    EXPECT_EQ(z::CurveLookup(t, 1.0f), 128.0f * 128.0f);
    // Input 2.5/128 scales to index 2.5, halfway between t[2] = 4 and t[3] = 9, so linear
    // interpolation gives 6.5.
    EXPECT_FLOAT_EQ(z::CurveLookup(t, 2.5f / 128.0f), 6.5f);  // between 4 and 9
}

TEST(CurveTables, RateIndependentCurvesMeetTheirEndPoints) {
    const z::CurveTables c;
    EXPECT_FLOAT_EQ(c.pot[0], 0.00001f);
    EXPECT_FLOAT_EQ(c.pot[128], 1.0f);
    EXPECT_FLOAT_EQ(c.peak[128], 1.1610008f);
    EXPECT_FLOAT_EQ(c.maxPeak[87], 1.1610008f);
    EXPECT_FLOAT_EQ(c.maxPeak[88], 1.1610009f);
    EXPECT_FLOAT_EQ(c.maxPeak[109], 1.001f);
    EXPECT_FLOAT_EQ(c.maxPeak[128], 1.001f);
    EXPECT_NEAR(c.espThreshold[0], 0.94087f, 1e-5f);
    EXPECT_NEAR(c.espThreshold[128], 0.071304f, 1e-5f);
    EXPECT_NEAR(c.mgShape[0], 0.001f, 1e-7f);
    EXPECT_NEAR(c.mgShape[1280], 0.999f, 1e-6f);
    EXPECT_NEAR(c.kbdCv[120], 8.5333f, 1e-4f);
    // The pot curve must never decrease, so a higher knob index can never give a smaller value.
    for (int32_t i = 1; i < z::kCurveSize; ++i) EXPECT_GE(c.pot[i], c.pot[i - 1]);
}

// Time constant in seconds of a one-pole coefficient applied `every` samples.
double Seconds(float coefficient, double fs, int32_t every = 1) {
    // A one-pole step y += c·(x − y) keeps (1 − c) of the error, so the error falls to 1/e after
    // −1/ln(1 − c) updates; with one update every `every` samples that is every·(−1/ln(1 − c))/fs
    // seconds. Example: c = 0.001 at 48000 Hz gives about 999.5 samples, roughly 20.8 ms.
    return -every / (fs * std::log(1.0 - static_cast<double>(coefficient)));
}

TEST(CurveTables, TimeConstantsDoNotDependOnTheSampleRate) {
    z::RateTables ref, other;
    ref.Build(44100.0, 1.0);
    for (const double fs : {48000.0, 96000.0}) {
        other.Build(fs, 1.0);
        struct Table {
            const char* name;
            const z::Curve& a;
            const z::Curve& b;
            int32_t every;
        };
        // Portamento is compared with `every` = 4, so its coefficient is treated as applied once
        // every fourth sample; the envelope tables are treated as applied every sample.
        const Table tables[] = {
            {"portamento", ref.portamento, other.portamento, 4}, {"eg1 delay", ref.eg1Delay, other.eg1Delay, 1},
            {"eg1 attack", ref.eg1Attack, other.eg1Attack, 1},   {"eg1 release", ref.eg1Release, other.eg1Release, 1},
            {"eg2 hold", ref.eg2Hold, other.eg2Hold, 1},         {"eg2 attack", ref.eg2Attack, other.eg2Attack, 1},
            {"eg2 decay", ref.eg2Decay, other.eg2Decay, 1},      {"eg2 release", ref.eg2Release, other.eg2Release, 1},
        };
        for (const Table& t : tables) {
            for (int32_t i = 0; i < z::kCurveSize; ++i) {
                // The exponential time constant of a fast one-pole drifts with the
                // rate by about c/2; compare where the coefficient is small.
                if (t.a[i] > 0.01f) continue;
                EXPECT_NEAR(Seconds(t.b[i], fs, t.every) / Seconds(t.a[i], 44100.0, t.every), 1.0, 0.005)
                    << t.name << " index " << i << " at " << fs;
            }
        }
        // The MG rate is a per-sample increment, so increment times sample rate must match the
        // 44100 Hz build to within 1e-5.
        for (int32_t i = 0; i < z::kCurveSize; ++i)
            EXPECT_NEAR(other.mgRate[i] * fs / (ref.mgRate[i] * 44100.0), 1.0, 1e-5);
        for (int32_t j = 0; j < z::kLagSize; ++j) {
            // Lag entries are per-sample multipliers with time constant −1/(fs·ln lag); only the
            // slow ones, 0.99 and above, are compared.
            if (ref.lag[j] < 0.99f) continue;
            EXPECT_NEAR(-1.0 / (fs * std::log(other.lag[j])) / (-1.0 / (44100.0 * std::log(ref.lag[j]))), 1.0, 0.005)
                << "lag " << j;
        }
    }
}

TEST(CurveTables, LowRatesKeepPortamentoAndFilterPolesStable) {
    for (const double fs : {8000.0, 11025.0, 22050.0, 32000.0}) {
        z::RateTables t;
        t.Build(fs, 1.0);
        for (int32_t i = 0; i < z::kCurveSize; ++i) {
            // A portamento coefficient above 1 would overshoot on every step, and a pole at or
            // beyond ±1 would make its filter unstable, down to 8000 Hz.
            EXPECT_LE(t.portamento[i], 1.0f) << fs;
            EXPECT_GT(t.lpfPole[i], -1.0f) << fs << " " << i;
            EXPECT_LT(t.lpfPole[i], 1.0f) << fs << " " << i;
            EXPECT_GT(t.hpfPole[i], -1.0f) << fs << " " << i;
            EXPECT_LT(t.hpfPole[i], 1.0f) << fs << " " << i;
            EXPECT_GT(t.fbPole[i], -1.0f) << fs << " " << i;
            EXPECT_LT(t.fbPole[i], 1.0f) << fs << " " << i;
        }
    }
}

TEST(CurveTables, PoleCapLeavesRatesFrom44100Unchanged) {
    for (const double fs : {44100.0, 48000.0, 96000.0}) {
        z::RateTables t;
        t.Build(fs, 1.0);
        for (int32_t i = 0; i < z::kCurveSize; ++i) {
            // From 44100 Hz up, each table entry must equal the plain HighPole of its cutoff, so
            // any cap may act only at lower rates.
            EXPECT_FLOAT_EQ(t.hpfPole[i], static_cast<float>(z::HighPole(z::CutoffFrequency(i), fs))) << fs << " " << i;
        }
    }
}

TEST(CurveTables, PolesGiveTheirCutoffResponse) {
    // A one-pole low-pass with the LowPole coefficient is 3 dB down at its frequency.
    const double fs = 44100.0, f = 1000.0;
    const double a = z::LowPole(f, fs);
    const double w = 2.0 * 3.14159265358979 * f / fs;
    // Squared magnitude of (1 − a)/(1 − a·z⁻¹) at z = e^{jw}; −3.0103 dB is half power.
    const double mag2 = (1 - a) * (1 - a) / (1 - 2 * a * std::cos(w) + a * a);
    EXPECT_NEAR(10 * std::log10(mag2), -3.0103, 1e-3);
    EXPECT_NEAR(z::CutoffFrequency(64), 523.2511306, 1e-6);
    EXPECT_NEAR(z::CutoffFrequency(128), 21096.16, 0.01);
}

}  // namespace
