#pragma once
// Engine parameter ids and the two smoothing banks through which most
// continuous parameters reach the stages.

#include <array>
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::synth {

inline constexpr int32_t kEngineParamCount = 69;  // ids 0..68

enum EngineParamId : int32_t {
    kParamVco1Waveform = 0,
    kParamVco1PulseWidth = 1,
    kParamVco1Scale = 2,
    kParamPortamentoTime = 3,
    kParamVco2Waveform = 4,
    kParamVco2Tune = 5,
    kParamVco2Scale = 6,
    kParamFineTune = 7,
    kParamVco1Level = 8,
    kParamVco2Level = 9,
    kParamPitchMgDepth = 10,
    kParamPitchEgDepth = 11,
    kParamHpfCutoff = 12,
    kParamHpfPeak = 13,
    kParamHpfMgDepth = 14,
    kParamHpfEgDepth = 15,
    kParamLpfCutoff = 16,
    kParamLpfPeak = 17,
    kParamLpfMgDepth = 18,
    kParamLpfEgDepth = 19,
    kParamMgWaveform = 20,
    kParamMgFrequency = 21,
    kParamEg1Delay = 22,
    kParamEg1Attack = 23,
    kParamEg1Release = 24,
    kParamEg2Hold = 25,
    kParamEg2Attack = 26,
    kParamEg2Decay = 27,
    kParamEg2Sustain = 28,
    kParamEg2Release = 29,
    kParamEspSignalLevel = 30,
    kParamEspLowCut = 31,
    kParamEspHighCut = 32,
    kParamEspCvAdjust = 33,
    kParamEspThreshold = 34,
    kParamVolume = 35,
    kParamWheel = 36,
    kParamMomentarySwitch = 37,
    kParamVoiceMode = 38,
    kParamTriggerMode = 39,
    kParamPan = 41,
    kParamTranspose = 42,
    kParamPitchBendRange = 43,
    kParamAnalog = 44,
    kParamUnisonDetune = 45,
    kParamExt1PulseWidth = 46,
    kParamExt1Vco2Pitch = 47,
    kParamExt1HpfCutoff = 49,
    kParamExt1LpfCutoff = 51,
    kParamExt1Amplifier = 53,
    kParamExt2Fm = 56,
    kParamExt2HpfCutoff = 57,
    kParamExt2HpfMgDepth = 58,
    kParamExt2LpfCutoff = 59,
    kParamExt2LpfMgDepth = 60,
    kParamPolyVoices = 62,
    kParamUnisonVoices = 63,
    kParamUnisonSpread = 64,
    kParamExtAudioIn = 65,
    kParamEspAudioIn = 66,
    kParamExtAudioInputGain = 67,
    kParamExtAudioOutputGain = 68,
};

// Entries of the control-rate bank (stepped every fourth sample). Consumers
// subtract the offset noted with each entry, so that the offset stands for 0.
enum ControlBankEntry : int32_t {
    kBankFineTune = 0,        // 2v + 2, offset 3
    kBankPitchMgDepth,        // 207·(P + 1), offset 207
    kBankPitchEgDepth,        // 207·(P + 1), offset 207
    kBankPulseWidth,          // v + 1, offset 1
    kBankVco2Tune,            // 24·(v + 1), offset 36
    kBankVco1Level,           // P + 1, offset 1
    kBankVco2Level,           // P + 1, offset 1
    kBankHpfCutoff,           // 128·(v + 1), offset 128
    kBankHpfPeak,             // Q, offset 0
    kBankHpfMgDepth,          // 279.27274·(P + 1), offset 279.27274
    kBankHpfEgDepth,          // same
    kBankLpfCutoff,           // 128·(v + 1), offset 128
    kBankLpfPeak,             // Q, offset 0
    kBankLpfMgDepth,          // 279.27274·(P + 1)
    kBankLpfEgDepth,          // same
    kBankSustain,             // S + 1, offset 1
    kBankExt1PulseWidth,      // 2v + 1, offset 2
    kBankExt1Vco2Pitch,       // 2v + 1, offset 2
    kBankExt1HpfCutoff,       // 128·(2v + 1), offset 256
    kBankExt1LpfCutoff,       // 128·(2v + 1), offset 256
    kBankExt2Fm,              // 207·(2v + 1), offset 414
    kBankExt2HpfCutoff,       // 128·(2v + 1), offset 256
    kBankExt2HpfMgDepth,      // 279.27274·(2v + 1), offset 558.5455
    kBankExt2LpfCutoff,       // 128·(2v + 1), offset 256
    kBankExt2LpfMgDepth,      // 279.27274·(2v + 1), offset 558.5455
    kBankExtModValue1,        // 1..2, neutral 1.5
    kBankExtModValue2,        // 1..2, neutral 1.5
    kBankPitchBend,           // (b − 8192)/8192·0.01, offset 0
    kControlBankSize
};

// Entries of the per-sample bank.
enum SampleBankEntry : int32_t {
    kSmoothWheel = 0,         // (2v + 1)·0.3333, offset 0.6666
    kSmoothVolume,            // v + 1, offset 1
    kSmoothPan,               // 2v, used as is (centre 1)
    kSmoothSpread,            // v + 1, offset 1
    kSmoothExt1Amplifier,     // 2v + 1, offset 2
    kSampleBankSize
};

// Bit per entry of a bank, for the entries a value is made of.
template <class... E>
constexpr uint32_t EntryBits(E... entries) {
    return ((1u << entries) | ...);
}

inline constexpr float kMgDepthScale = 207.0f;
inline constexpr float kFilterModScale = 279.27274f;
inline constexpr float kExtFilterModOffset = 558.5455f;

// One-pole smoothers: value = value·k + target, where a setter writes
// target = engineValue·(1 − k) so the value settles at the engine value.
// The entries fill whole groups of four, so a step runs in vectors; the
// padding stays 0.
template <int32_t N>
class SmoothingBank {
    static constexpr int32_t kPadded = (N + 3) / 4 * 4;

public:
    void SetCoefficient(int32_t entry, float k) {
        k_[entry] = k;
        settled_ = false;
    }
    float Coefficient(int32_t entry) const { return k_[entry]; }
    void SetTarget(int32_t entry, float engineValue) {
        const float target = engineValue * (1.0f - k_[entry]);
        // Routes write their targets at every tick, mostly unchanged.
        if (std::bit_cast<uint32_t>(target) != std::bit_cast<uint32_t>(target_[entry])) settled_ = false;
        target_[entry] = target;
    }
    float Target(int32_t entry) const { return target_[entry]; }
    void SetValue(int32_t entry, float value) {
        value_[entry] = value;
        settled_ = false;
    }
    float Value(int32_t entry) const { return value_[entry]; }
    void Step() {
        for (int32_t i = 0; i < kPadded; ++i) value_[i] = value_[i] * k_[i] + target_[i];
    }
    // Step() unless the last of these steps left every value's bits as they
    // were: the same inputs give the same values until a coefficient, target
    // or value is set. Returns the entries (bit per entry) whose bits moved.
    uint32_t StepUnlessSettled() { return StepUnlessSettledWith([this] { Step(); }); }

protected:
    template <class Stepper>
    uint32_t StepUnlessSettledWith(Stepper step) {
        static_assert(kPadded <= 32, "a bit per entry");
        if (settled_) return 0;
        const std::array<float, kPadded> before = value_;
        step();
        uint32_t moved = 0;
#if defined(__SSE2__)
        for (int32_t i = 0; i < kPadded; i += 4) {
            const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&before[i]));
            const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&value_[i]));
            const auto same = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(was, now))));
            moved |= (same ^ 0xfu) << i;
        }
#else
        for (int32_t i = 0; i < kPadded; ++i)
            if (std::bit_cast<uint32_t>(before[i]) != std::bit_cast<uint32_t>(value_[i])) moved |= 1u << i;
#endif
        settled_ = moved == 0;
        return moved;
    }

private:
    std::array<float, kPadded> value_{};
    std::array<float, kPadded> target_{};
    std::array<float, kPadded> k_{};
    bool settled_ = false;
};

class ControlSmoothingBank : public SmoothingBank<kControlBankSize> {
public:
    ControlSmoothingBank() {
        for (int32_t i = 0; i < kControlBankSize; ++i)
            SetCoefficient(i, (i >= kBankExt1PulseWidth && i <= kBankExtModValue2) ? 0.9f : 0.99f);
    }
    void Step() {
        SmoothingBank::Step();
        // The bend settles toward 0 and would otherwise decay into denormals.
        SetValue(kBankPitchBend, (Value(kBankPitchBend) + 1.0f) - 1.0f);
    }
    uint32_t StepUnlessSettled() { return StepUnlessSettledWith([this] { Step(); }); }
};

class SampleSmoothingBank : public SmoothingBank<kSampleBankSize> {
public:
    SampleSmoothingBank() {
        for (int32_t i = 0; i < kSampleBankSize; ++i) SetCoefficient(i, 0.998f);
    }
};

}  // namespace pelm::synth
