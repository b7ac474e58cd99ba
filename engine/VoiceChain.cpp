// Steps 11 and 12 of the sample: both oscillators, the mixer, the high-pass
// and low-pass filters, the voice amplifier and the voice sum with its lane
// copies, the unison spread and the soft clip.
//
// Lanes of different blocks meet only in the stereo sum, so the chain may run
// block by block, a block's signals staying in registers from stage to stage.
// The vector path runs two or four consecutive blocks in lockstep (LaneGroup.h)
// so that their long chains of dependent look-ups overlap; the sum still adds
// the blocks one after another, in block order, so every path gives the same
// bits as the reference kernels run one block at a time.

#include <algorithm>
#include <type_traits>

#include "engine/EngineEdition.h"
#include "engine/Filters.h"
#include "engine/VoiceEngine.h"
#include "engine/LaneGroup.h"
#include "engine/LockstepPairChain.h"
#include "engine/ShapeTables.h"
#include "engine/VoiceChainAvx2.h"
#include "engine/VoiceChainKernel.h"

namespace pelm::synth::halvo {

namespace {

// At least three bits set: some remain after the lowest two are cleared.
bool ThreeOrMore(uint32_t bits) {
    const uint32_t rest = bits & (bits - 1);
    return (rest & (rest - 1)) != 0;
}

// Exactly one bit set: one sounding block, or one sounding lane of a block.
// A block with one sounding lane runs its chain on that lane alone; with two,
// twice the one-lane chain measured dearer than the four-lane one.
bool OneBitOnly(uint32_t bits) { return bits != 0 && (bits & (bits - 1)) == 0; }

float SoftClip(float x) {
    const float c = std::clamp(2.0f * x * 0.66666f, -1.0f, 1.0f);
    return 1.5f * c - 0.5f * c * c * c;
}

}  // namespace

const EightLaneChain* EightLaneVoiceChain() {
#if defined(__x86_64__)
    static const EightLaneChain* const chosen = __builtin_cpu_supports("avx2") ? &avx2::kEightLaneChain : nullptr;
    return chosen;
#else
    return nullptr;
#endif
}

bool VoiceEngine::VoiceInputsInStep(int32_t bi, int32_t blocks) const {
    for (const int32_t jack : {kJackExtSignalIn, kJackVcaIniGainIn}) {
        const float* first = signals_.Input(bi, jack);
        for (int32_t k = 1; k < blocks; ++k)
            if (signals_.Input(bi + k, jack) != InBlockAfter(first, k)) return false;
    }
    return true;
}

void VoiceEngine::FindLockstepGroups() {
    lockstepPairs_ = lockstepQuads_ = 0;
    for (int32_t bi = 0; bi + 2 <= kVoiceBlockCount; ++bi) {
        if (VoiceInputsInStep(bi, 2)) lockstepPairs_ |= 1u << bi;
        if (bi + 4 <= kVoiceBlockCount && VoiceInputsInStep(bi, 4)) lockstepQuads_ |= 1u << bi;
    }
}

VoiceChainControls VoiceEngine::VoiceControls() const {
    VoiceChainControls c;
    // Oscillators: the global pitch and pulse-width terms.
    const float bend = bendRange_ * control_.Value(kBankPitchBend);
    c.x1 = control_.Value(kBankExtModValue1) - 1.5f;
    c.vco1 = OscillatorFrame{waves_, rates_.phaseIncrement.data()};
    c.vco2 = c.vco1;
    c.vco1.global = bend + vco1Scale_ + static_cast<float>(transpose_);
    c.vco1.pulseWidth =
        2.0f * c.x1 * (control_.Value(kBankExt1PulseWidth) - 2.0f) + (control_.Value(kBankPulseWidth) - 1.0f);
    c.vco2.global = 48.0f * c.x1 * (control_.Value(kBankExt1Vco2Pitch) - 2.0f) + vco2Scale_ +
                    (control_.Value(kBankVco2Tune) - 36.0f) + bend + static_cast<float>(transpose_);
    // Mixer levels.
    c.level1 = control_.Value(kBankVco1Level) - 1.0f;
    c.level2 = control_.Value(kBankVco2Level) - 1.0f;
    c.shapes = &ShapeTables::Instance();
    return c;
}

uint32_t VoiceEngine::ActiveBlocks(int32_t first, int32_t end) const {
    uint32_t activeBlocks = 0;
    for (int32_t bi = first; bi < end; ++bi)
        if (ActiveLaneBits(blocks_[bi]) != 0) activeBlocks |= 1u << bi;
    return activeBlocks;
}

VoiceChainFrame VoiceEngine::MakeVoiceFrame(const VoiceChainControls& controls) const {
    VoiceChainFrame fr;
    fr.controls = &controls;
    fr.xa = (perSample_.Value(kSmoothExt1Amplifier) - 2.0f) * controls.x1;
    fr.volume = perSample_.Value(kSmoothVolume) - 1.0f;
    fr.addInput = engine_edition::kReadsInput && extAudioInOn_ == 1;
    fr.inputLeft = extInputL_;
    fr.inputRight = extInputR_;
    return fr;
}

template <class L>
void VoiceEngine::StepVoices() {
    using F = typename L::F;

    const uint32_t activeBlocks = ActiveBlocks(0, layout_.blocksInUse);
    // Nothing sounds: both sums are +0, and so is their mix and soft clip
    // whatever the spread (the reference path computes it).
    if constexpr (std::is_same_v<L, NativeLanes>) {
        if (activeBlocks == 0) {
            sumLeft_ = sumRight_ = 0.0f;
            return;
        }
    }
    // The vector path keeps the controls until a tick or an event may have
    // moved them; the reference path computes them every sample.
    VoiceChainControls sampleControls;
    const VoiceChainControls* controls = &sampleControls;
    if constexpr (std::is_same_v<L, NativeLanes>) {
        if (!voiceControlsKept_) {
            voiceControls_ = VoiceControls();
            voiceControlsKept_ = true;
        }
        controls = &voiceControls_;
    } else {
        sampleControls = VoiceControls();
    }
    // Voice sum: each lane position keeps its own running sum across the
    // blocks; the four meet at the end, in the same order on every path.
    F left = F::Broadcast(0.0f), right = F::Broadcast(0.0f);
    StepVoiceBlocks<L>(MakeVoiceFrame(*controls), 0, layout_.blocksInUse, activeBlocks, left, right);
    MixVoiceSums(HorizontalSum(left), HorizontalSum(right), perSample_.Value(kSmoothSpread));
}

void VoiceEngine::MixVoiceSums(float l0, float r0, float spreadValue) {
    const float spread = spreadValue - 1.0f;
    const float c = (1.0f - spread) * 0.5f;
    sumLeft_ = SoftClip((1.0f - c) * l0 + c * r0);
    sumRight_ = SoftClip((1.0f - c) * r0 + c * l0);
}

template <class L>
void VoiceEngine::StepVoiceBlocks(const VoiceChainFrame& fr, int32_t first, int32_t end, uint32_t activeBlocks,
                                typename L::F& left, typename L::F& right) {
    if constexpr (std::is_same_v<L, NativeLanes>) {
        const uint32_t stale = activeBlocks & ~incrementsKept_;
        for (uint32_t todo = stale; todo != 0; todo &= todo - 1) {
            const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
            KeepPhaseIncrements(blocks_[bi], fr.controls->vco1, fr.controls->vco2, ((pitchesKept_ >> bi) & 1u) != 0);
        }
        pitchesKept_ |= stale;
        incrementsKept_ |= activeBlocks;
    }
    const auto single = [&](int32_t bi, OscillatorStage s1, OscillatorStage s2) {
        VoiceBlock& b = blocks_[bi];
        const uint32_t bits = ActiveLaneBits(b);
        const float* ext = signals_.Input(bi, kJackExtSignalIn);
        const float* initialGain = signals_.Input(bi, kJackVcaIniGainIn);
        if constexpr (std::is_same_v<L, NativeLanes>) {
            // A lane's chain reads and writes only that lane and adds only to
            // its own position of the sums.
            if (OneBitOnly(bits)) {
                if (const SingleLaneChain chain = singleLaneChains_[__builtin_ctz(bits)]) {
                    chain(b, fr, ext, initialGain, left, right);
                    return;
                }
            }
        }
        if (bits != 0) RunVoiceChain<L>(b, bits, fr, s1, s2, ext, initialGain, left, right);
    };
    if constexpr (std::is_same_v<L, NativeLanes>) {
        // One block sounds (a lone note, say): it has no group to join. With
        // one sounding lane it goes straight to that lane's chain.
        if (OneBitOnly(activeBlocks)) {
            const auto bi = static_cast<int32_t>(__builtin_ctz(activeBlocks));
            const uint32_t bits = ActiveLaneBits(blocks_[bi]);
            const SingleLaneChain chain = OneBitOnly(bits) ? singleLaneChains_[__builtin_ctz(bits)] : nullptr;
            if (chain != nullptr)
                chain(blocks_[bi], fr, signals_.Input(bi, kJackExtSignalIn), signals_.Input(bi, kJackVcaIniGainIn), left,
                      right);
            else
                single(bi, vco1Stage_, vco2Stage_);
            return;
        }
        // All eight blocks sound and form two quads on eight lanes (a full
        // load): the groups the search below would find, without the search.
        static_assert(kVoiceBlockCount == 8, "two quads make every block");
        constexpr uint32_t kAllBlocks = 0xffu, kQuadsAt0And4 = 0x11u;
        if (activeBlocks == kAllBlocks && first == 0 && end == kVoiceBlockCount && eightLanes_ != nullptr &&
            (lockstepQuads_ & kQuadsAt0And4) == kQuadsAt0And4) {
            for (const int32_t bi : {0, 4})
                eightLanes_->quad(blocks_[bi], fr, vco1EightLane_, vco2EightLane_, signals_.Input(bi, kJackExtSignalIn),
                                  signals_.Input(bi, kJackVcaIniGainIn), left, right);
            return;
        }
        const LockstepPairChain pairChain = LockstepPairChainFor(vco1Waveform_, vco2Waveform_);
        for (int32_t bi = first; (activeBlocks >> bi) != 0;) {
            // The sounding blocks among bi.. bi + 3, bit k for block bi + k.
            const uint32_t window = (activeBlocks >> bi) & 0xfu;
            const int32_t rest = end - bi;
            const auto group = [&]<int32_t N>(std::integral_constant<int32_t, N>, OscillatorStage s1,
                                              OscillatorStage s2, LockstepPairChain pair = nullptr) {
                VoiceBlock& b = blocks_[bi];
                const float* ext = signals_.Input(bi, kJackExtSignalIn);
                const float* initialGain = signals_.Input(bi, kJackVcaIniGainIn);
                // Quads run on eight lanes where the processor has them: two
                // chains of eight lanes rather than four of four. A pair on
                // eight lanes, one chain, measured slower than two of four.
                if (N == 4 && eightLanes_ != nullptr) {
                    eightLanes_->quad(b, fr, vco1EightLane_, vco2EightLane_, ext, initialGain, left, right);
                } else if (N == 2) {
                    pair(b, fr, ext, initialGain, left, right);
                } else {
                    using G = GroupLanes<NativeLanes, N>;
                    RunVoiceChain<G>(b, ActiveBits<G>(b), fr, s1, s2, ext, initialGain, left, right);
                }
                bi += N;
            };
            // Four blocks when at least three of them sound, two when both do.
            if (rest >= 4 && ThreeOrMore(window) && ((lockstepQuads_ >> bi) & 1u))
                group(std::integral_constant<int32_t, 4>{}, vco1Lockstep_[2], vco2Lockstep_[2]);
            else if (rest >= 2 && (window & 3u) == 3u && ((lockstepPairs_ >> bi) & 1u))
                group(std::integral_constant<int32_t, 2>{}, vco1Lockstep_[1], vco2Lockstep_[1], pairChain);
            else if ((window & 1u) != 0)
                single(bi++, vco1Stage_, vco2Stage_);
            else
                ++bi;
        }
    } else {
        for (int32_t bi = first; bi < end; ++bi) single(bi, vco1ReferenceStage_, vco2ReferenceStage_);
    }
}

#define HALVO_INSTANTIATE(L)                 \
    template void VoiceEngine::StepVoices<L>(); \
    template void VoiceEngine::StepVoiceBlocks<L>(const VoiceChainFrame&, int32_t, int32_t, uint32_t, L::F&, L::F&);
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

}  // namespace pelm::synth::halvo
