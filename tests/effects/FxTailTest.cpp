// Every effect type empties once its input stops. Two DSPs of one type run side
// by side with the same settings, one fed a chord and then silence, its twin
// silence throughout: once the played one's tail is over, every word of its
// effect memory that the silent twin holds at 0 (delay lines, filter and
// envelope states) must be exactly 0 too, and its output exactly 0. The tail
// is over at a horizon taken from the case's own decay rate, measured above the
// flush threshold and carried down to it, so a slow reverb gets the time it
// needs and a dead band that holds a state above the threshold fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "FxTestFixture.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxCommonParams.h"
#include "effects/FxDspFactory.h"
#include "effects/FxSmoothing.h"
#include "effects/FxWorkArea.h"
#include "engine/DenormalGuard.h"

namespace halvo::test {
namespace {

using namespace pelm::synth;

constexpr float kRate = 48000.0f;
constexpr int32_t kBlock = 256;

enum class Setting { kDefaults, kOwnAtZero, kOwnAtOne };

struct TailCase {
    int32_t type;
    Setting setting;
};

// Settings whose sound is meant to sustain: their loops are kept alive on purpose.
struct Exemption {
    int32_t type;
    Setting setting;
    const char* reason;
};

const Exemption kExempt[] = {
    {3, Setting::kOwnAtZero, "Multi Band Limiter at slope 1: the band gain law holds its last gain at silence"},
    {8, Setting::kOwnAtOne, "Talking Modulator at Resonance 100 is an almost undamped resonator"},
    {10, Setting::kOwnAtOne, "Flanger at 100 % feedback rings on"},
    {13, Setting::kOwnAtZero, "Multitap at -100 % feedback repeats for good"},
    {13, Setting::kOwnAtOne, "Multitap at 100 % feedback repeats for good"},
    {14, Setting::kOwnAtOne, "Stereo/Cross Delay at 100 % feedback repeats for good"},
    {15, Setting::kOwnAtOne, "LCR BPM Delay at 100 % feedback repeats for good"},
};

const char* ExemptionFor(const TailCase& c) {
    for (const Exemption& e : kExempt) {
        if (e.type == c.type && e.setting == c.setting) return e.reason;
    }
    return nullptr;
}

struct FreeArea {
    void operator()(FxWorkArea* area) const { FreeSharedWork(area); }
};

// A DSP on its own work area; the DSP goes first, then its area.
struct Twin {
    std::unique_ptr<FxWorkArea, FreeArea> area;
    std::unique_ptr<EffectDsp> dsp;
};

Twin MakeTwin(const TailCase& c) {
    Twin t;
    t.area.reset(CreateSharedWork());
    t.dsp.reset(CreateEffectDsp(c.type, t.area.get(), EffectDsp::kDefaultQueueCapacity));
    EffectDsp& dsp = *t.dsp;
    dsp.AttachWorkArea(t.area.get());
    dsp.InitState();
    dsp.SetSampleRate(kRate);
    for (int i = 0; i < kFxParamCount; ++i) {
        if (i == kFxParamEffectType) continue;
        float v = dsp.GetParameterDefault(i);
        char name[64] = {};
        dsp.GetParameterName(i, name);
        if (i >= kFxParamOwnFirst && name[0] != '\0') {
            if (c.setting == Setting::kOwnAtZero) v = 0.0f;
            if (c.setting == Setting::kOwnAtOne) v = 1.0f;
        }
        if (i == kFxParamOnOff) v = 0.0f;
        if (i == kFxParamDryWet) v = 1.0f;
        dsp.SetParameter(i, v, 0);
    }
    dsp.Reset();
    return t;
}

struct Block {
    StereoBuffer in{kBlock};
    StereoBuffer out{kBlock};
    void Run(EffectDsp& dsp) {
        float* i[2] = {in.left.data(), in.right.data()};
        float* o[2] = {out.left.data(), out.right.data()};
        dsp.BeginBlock();
        dsp.ProcessReplacing(i, o, kBlock);
        dsp.EndBlock();
        // Meters hold their reading until it is taken: take it, as the editor does.
        for (int32_t m = 0; m < kFxParamCount; ++m) dsp.GetMeter(m);
    }
    float Peak() const {
        float p = 0.0f;
        for (size_t k = 0; k < out.size(); ++k) p = std::max({p, std::fabs(out.left[k]), std::fabs(out.right[k])});
        return p;
    }
};

// A chord of three notes, 0.3 s, then the input stops.
void FillChord(Block& b, size_t start) {
    static const double kNotes[] = {261.63, 329.63, 392.0};
    for (size_t k = 0; k < b.in.size(); ++k) {
        const double t = static_cast<double>(start + k) / kRate;
        double v = 0.0;
        for (double f : kNotes) v += 0.2 * std::sin(2.0 * M_PI * f * t);
        b.in.left[k] = static_cast<float>(v);
        b.in.right[k] = static_cast<float>(0.9 * v);
    }
}

// Calls visit(offset, value) for each word of the played effect memory that the
// silent twin holds at 0: what is left of the chord in delay lines and states.
template <class Visit>
void ForEachLeftOver(const FxWorkArea& played, const FxWorkArea& silent, Visit&& visit) {
    for (size_t offset = 0; offset < kFxEffectMemoryBytes; offset += 4) {
        uint32_t quiet;
        std::memcpy(&quiet, silent.effectMemory + offset, 4);
        if (quiet != 0) continue;
        float v;
        std::memcpy(&v, played.effectMemory + offset, 4);
        visit(offset, v);
    }
}

float StateResidual(const FxWorkArea& played, const FxWorkArea& silent) {
    float most = 0.0f;
    ForEachLeftOver(played, silent, [&](size_t, float v) { most = std::max(most, std::fabs(v)); });
    return most;
}

// The words left that are not 0, as a description.
std::string LeftOverStates(const FxWorkArea& played, const FxWorkArea& silent) {
    std::string found;
    int count = 0;
    ForEachLeftOver(played, silent, [&](size_t offset, float v) {
        if (v == 0.0f || ++count > 4) return;
        char text[64];
        std::snprintf(text, sizeof text, " [%zu]=%g", offset, static_cast<double>(v));
        found += text;
    });
    if (count > 4) found += " and " + std::to_string(count - 4) + " more";
    return found;
}

class FxTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(FxTailTest, EveryStateEmptiesWithinItsOwnDecayHorizon) {
    const TailCase c = GetParam();
    if (const char* reason = ExemptionFor(c)) GTEST_SKIP() << reason;
    ScopedDenormalFlush flush;  // as on the plug-in's audio thread
    Twin played = MakeTwin(c);
    Twin silent = MakeTwin(c);
    Block p, q;

    const size_t chordBlocks = static_cast<size_t>(0.3 * kRate) / kBlock;
    size_t block = 0;
    for (; block < chordBlocks; ++block) {
        FillChord(p, block * kBlock);
        p.Run(*played.dsp);
        q.Run(*silent.dsp);
    }
    p.in = StereoBuffer(kBlock);

    // Decay rate of what is left (states and output) between -60 and -140 dB,
    // carried down to the flush threshold.
    const double loud = 1e-3, quiet = 1e-7;
    const double maxSeconds = 150.0;
    const size_t scanBlocks = 16;  // about 85 ms between looks at the states
    double tLoud = -1.0, tQuiet = -1.0;
    const auto now = [&] { return static_cast<double>(block * kBlock) / kRate; };
    float outputPeak = 0.0f;
    while (tQuiet < 0.0 && now() < maxSeconds) {
        p.Run(*played.dsp);
        q.Run(*silent.dsp);
        ++block;
        outputPeak = std::max(outputPeak, p.Peak());
        if (block % scanBlocks != 0) continue;
        const double level = std::max(outputPeak, StateResidual(*played.area, *silent.area));
        outputPeak = 0.0f;
        if (tLoud < 0.0 && level < loud) tLoud = now();
        if (level < quiet) tQuiet = now();
    }
    ASSERT_GE(tQuiet, 0.0) << "what is left never falls below -140 dB:" << LeftOverStates(*played.area, *silent.area);
    // The slope from there on, once the slowest part of the decay is what is left:
    // over two spans of a few times the time the fall took so far.
    const double scan = scanBlocks * kBlock / kRate;
    const double span = std::max(1.0, 4.0 * (tQuiet - tLoud));
    const auto levelAfter = [&](double seconds) {
        const double until = now() + seconds;
        outputPeak = 0.0f;
        while (now() < until) {
            p.Run(*played.dsp);
            q.Run(*silent.dsp);
            ++block;
            outputPeak = std::max(outputPeak, p.Peak());
        }
        return std::max(static_cast<double>(outputPeak), static_cast<double>(StateResidual(*played.area, *silent.area)));
    };
    const double level3 = levelAfter(span);
    double horizon = now();
    if (level3 > 0.0) {
        const double level4 = levelAfter(span);
        horizon = now();
        if (level4 > 0.0) {
            const double dbPerSecond = 20.0 * std::log10(level3 / level4) / span;
            ASSERT_GT(dbPerSecond, 0.0) << "what is left stops falling at " << level4 << ":"
                                        << LeftOverStates(*played.area, *silent.area);
            const double toFloor = 20.0 * std::log10(level4 / static_cast<double>(kFxSilenceFloor));
            horizon = now() + 2.0 * std::max(toFloor, 0.0) / dbPerSecond + scan;
        }
    }

    while (now() < horizon) {
        p.Run(*played.dsp);
        q.Run(*silent.dsp);
        ++block;
    }
    EXPECT_EQ(LeftOverStates(*played.area, *silent.area), "")
        << "after " << horizon << " s (-60 dBFS at " << tLoud << " s, -140 at " << tQuiet << " s)";
    for (int k = 0; k < 20; ++k) {  // about 0.1 s
        p.Run(*played.dsp);
        ASSERT_EQ(p.Peak(), 0.0f) << "output after " << horizon << " s";
    }
}

std::vector<TailCase> AllCases() {
    std::vector<TailCase> cases;
    for (int32_t type = 0; type < kEffectTypeCount; ++type) {
        for (Setting s : {Setting::kDefaults, Setting::kOwnAtZero, Setting::kOwnAtOne}) cases.push_back({type, s});
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TailCase>& info) {
    std::string name = EffectTypeTable[info.param.type].lcd;
    name += info.param.setting == Setting::kDefaults ? "_Defaults"
            : info.param.setting == Setting::kOwnAtZero ? "_OwnAt0" : "_OwnAt1";
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)) && ch != '_'; }, 'x');
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FxTailTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace halvo::test
