/*
 * Measures how far an effect program moves a sound's level: the record's effect type is built as a
 * DSP with the record's parameters, silence and then a synthetic chord are played through it in
 * blocks, and the output power over both channels is compared with the dry input's.
 * FxProgramLevelErrors turns each factory program that lands outside the band or touches full
 * scale into a line of text.
 */
#include "tools/factory/FactoryFxLevels.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "effects/EffectDsp.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxDspFactory.h"
#include "effects/FxRecords.h"
#include "engine/DenormalGuard.h"

namespace pelm::synth::factory {

namespace {

constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 256;
constexpr double kChordSeconds = 2.0;
constexpr double kSettleSeconds = 0.1;

// A, C sharp and E as saws of their first twelve harmonics, scaled to the RMS level.
std::vector<float> Chord(double levelDb) {
    const double notes[] = {220.0, 277.18, 329.63};
    const auto frames = static_cast<size_t>(kChordSeconds * kRate);
    std::vector<float> x(frames);
    double sum = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double v = 0.0;
        for (double f : notes) {
            // Amplitude 1/h per harmonic gives each note a saw spectrum; the top harmonic, 12 x
            // 329.63 = 3955.56 Hz, stays far below the Nyquist frequency, so nothing aliases.
            for (int h = 1; h <= 12; ++h) v += std::sin(2.0 * M_PI * f * h * static_cast<double>(i) / kRate) / h;
        }
        x[i] = static_cast<float>(v);
        sum += v * v;
    }
    // Divides by the chord's own RMS and multiplies by the target: at levelDb = -20 the result has
    // an RMS of 0.1.
    const double scale = std::pow(10.0, levelDb / 20.0) / std::sqrt(sum / static_cast<double>(frames));
    for (float& v : x) v = static_cast<float>(v * scale);
    return x;
}

}  // namespace

FxProgramLevel MeasureFxProgramLevel(const FxProgramBytes& program, double inputLevelDb) {
    FxProgramRecord record;
    std::memcpy(&record, program.data(), sizeof record);
    FxProgramLevel level;
    const int32_t type = EffectIndexFromId(record.effectId);
    // An effect id that does not resolve gives a negative index, which falls back to type 0.
    std::unique_ptr<EffectDsp> dsp(CreateEffectDsp(type < 0 ? 0 : type, nullptr, EffectDsp::kDefaultQueueCapacity));
    if (!dsp) return level;
    ScopedDenormalFlush flush;
    dsp->InitState();
    dsp->SetSampleRate(kRate);
    for (int32_t i = 0; i < kFxParamCount; ++i) {
        if (i >= 8 && i <= 15) continue;  // the unit's own values
        dsp->SetParameter(i, record.param[i], 0);
    }
    dsp->Reset();

    const std::vector<float> chord = Chord(inputLevelDb);
    const auto settle = static_cast<size_t>(kSettleSeconds * kRate);
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    double dry = 0.0, wet = 0.0;
    // 4410 + 88200 = 92610 frames make 362 blocks of 256; the last block holds 194 chord frames
    // and 62 frames of silence.
    for (size_t pos = 0; pos < settle + chord.size(); pos += kBlock) {
        for (int32_t k = 0; k < kBlock; ++k) {
            const size_t i = pos + static_cast<size_t>(k);
            inL[k] = inR[k] = (i >= settle && i - settle < chord.size()) ? chord[i - settle] : 0.0f;
        }
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        const std::vector<float> keepL = inL;
        dsp->BeginBlock();
        dsp->ProcessReplacing(in, out, kBlock);
        dsp->EndBlock();
        // The block at 4352 holds the first 198 chord frames but starts before settle, so it is
        // left out of both sums alike; measuring starts at frame 4608.
        if (pos < settle) continue;
        for (int32_t k = 0; k < kBlock; ++k) {
            dry += 2.0 * static_cast<double>(keepL[k]) * keepL[k];
            wet += static_cast<double>(outL[k]) * outL[k] + static_cast<double>(outR[k]) * outR[k];
            if (std::fabs(outL[k]) >= 1.0f) ++level.fullScale;
            if (std::fabs(outR[k]) >= 1.0f) ++level.fullScale;
        }
    }
    // A power ratio in dB: wet at half of dry gives -3.01 dB. The 1e-30 terms keep log10 finite
    // when either side is silent.
    level.gainDb = 10.0 * std::log10((wet + 1e-30) / (dry + 1e-30));
    return level;
}

std::vector<std::string> FxProgramLevelErrors(FxProgramMaker& fx) {
    std::vector<std::string> errors;
    for (const FxProgramDesign& design : FactoryFxPrograms()) {
        FxProgramBytes program{};
        std::vector<std::string> problems;
        // A program the maker cannot make gets no line here, and its problems are dropped.
        if (!fx.Make(design, program, problems)) continue;  // reported where it is made
        const FxProgramLevel level = MeasureFxProgramLevel(program);
        char text[160];
        if (std::fabs(level.gainDb) > kFxLevelBandDb || level.fullScale > 0) {
            std::snprintf(text, sizeof text, "effect program \"%s\" changes the level by %+.1f dB (%d samples at full scale); "
                          "the band is +-%.0f dB without full scale", design.name.c_str(), level.gainDb, level.fullScale,
                          kFxLevelBandDb);
            errors.push_back(text);
        }
    }
    return errors;
}

}  // namespace pelm::synth::factory
