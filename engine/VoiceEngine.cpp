#include "engine/VoiceEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "engine/DenormalGuard.h"
#include "engine/EngineEdition.h"
#include "engine/Noise.h"
#include "engine/NoiseFilterLanes.h"
#include "engine/PitchConverter.h"
#include "engine/ShapeTables.h"

namespace pelm::synth::halvo {

namespace {

// "4011" as one 32-bit value, first character in the high byte.
constexpr int32_t kVersionCode = ('4' << 24) | ('0' << 16) | ('1' << 8) | '1';

}  // namespace

VoiceEngine::VoiceEngine(float sampleRate, int32_t polyVoices) {
    signals_.Bind(blocks_.data());
    wavesHold_ = HalvoWaveTables::Acquire();
    waves_ = wavesHold_.get();
    // Built here so the first render does not build them.
    PitchConverter::Instance();
    ShapeTables::Instance();
    for (float& d : driftPool_) d = random_.NextCentred();
    SetSampleRate(sampleRate);
    polyVoices_ = polyVoices;
    ApplyLayout();
    noiseRegister_ = 1;
    lastNote_ = delayedLastNote_ = 60;
    keyCounts_ = {};
    running_.store(true, std::memory_order_relaxed);
    ApplyDefaults();
    SetTuning(0, 0.5f);
    for (int32_t i = 2; i <= 13; ++i) SetTuning(i, 0.5f);
    ResetPatch();
    float sums[kStatusCount];
    TakeMeterSums(sums);
}

VoiceEngine::~VoiceEngine() = default;

// --- Rendering ---

void VoiceEngine::Process(const float* const* inputs, float* const* outputs, int32_t frames) {
    if (referenceKernels_) Render<true, ScalarLanes>(inputs, outputs, frames);
    else Render<true, NativeLanes>(inputs, outputs, frames);
}

void VoiceEngine::ProcessReplacing(const float* const* inputs, float* const* outputs, int32_t frames) {
    if (referenceKernels_) Render<false, ScalarLanes>(inputs, outputs, frames);
    else Render<false, NativeLanes>(inputs, outputs, frames);
}

template <bool kAdd, class L>
void VoiceEngine::Render(const float* const* inputs, float* const* outputs, int32_t frames) {
    if (frames <= 0) return;
    // The reference kernels keep no settled blocks: the vector path looks again.
    if constexpr (std::is_same_v<L, ScalarLanes>) WakeEnvelopes();
    incrementsKept_ = 0;
    pitchesKept_ = 0;  // the increment table may have changed since the last call
    voiceControlsKept_ = false;  // parameters may have changed since the last call
    cutoffKept_ = 0;  // the cutoff tables may have changed since the last call
    if constexpr (std::is_same_v<L, NativeLanes>) {
        FindLockstepGroups();
        PrepareEnvelopes();
    }
    ScopedDenormalFlush flush;
    RenderMeters meters;
    const auto dispatch = [this](const DspEvent& e) { DispatchEvent(e); };

    for (int32_t i = 0; i < frames;) {
        StepNoteDelay();
        queue_.DispatchDue(static_cast<uint32_t>(i), dispatch);
        if constexpr (std::is_same_v<L, NativeLanes>) {
            // Up to the next event, the per-lane stages run block by block.
            // Without a quiet block the span saves nothing: sample by sample
            // is as fast.
            if (QuietBlocks() != 0 && SpanFits()) {
                const int32_t end = SpanEnd(i, std::min(frames, i + kSpanLength));
                RenderSpan<kAdd>(inputs, outputs, i, end, meters);
                i = end;
                continue;
            }
        }
        RenderSample<kAdd, L>(inputs, outputs, i, meters);
        ++i;
    }

    if (meters.cleared) {
        meterCount_.store(meters.count, std::memory_order_relaxed);
        for (int32_t k = 0; k < kStatusCount; ++k) meterSums_[k].store(meters.sums[k], std::memory_order_relaxed);
    } else {
        meterCount_.fetch_add(meters.count, std::memory_order_relaxed);
        for (int32_t k = 0; k < kStatusCount; ++k) meterSums_[k].fetch_add(meters.sums[k], std::memory_order_relaxed);
    }
    queue_.Rebase(static_cast<uint32_t>(frames));
}

void VoiceEngine::CountMeters(RenderMeters& meters) {
    meters.count += 1.0f;
    for (int32_t k = 0; k < kStatusCount; ++k) meters.sums[k] += static_cast<float>(Status(k));
}

template <bool kAdd, class L>
void VoiceEngine::RenderSample(const float* const* inputs, float* const* outputs, int32_t i, RenderMeters& meters) {
    ReadEffectInput(inputs, i);
    float& outLeft = outputs[0][i];
    float& outRight = outputs[1][i];

    if (!running_.load(std::memory_order_relaxed)) {
        meters.count = 0.0f;
        meters.sums = {};
        meters.cleared = true;
        if constexpr (!kAdd) outLeft = outRight = 0.0f;
        return;
    }

    CountMeters(meters);
    if constexpr (std::is_same_v<L, NativeLanes>) {
        StepEnvelopePairs(BlockBits(0, layout_.blocksInUse), control_.Value(kBankSustain));
    } else {
        StepEnvelope2<L>();
        StepEnvelope1<L>();
    }
    StepNoise<L>();
    StepModGenerator();
    StepSampleHold<L>();
    StepPatchAmplifier<L>();
    StepEsp<L>();
    if (controlCounter_ == 0) {
        incrementsKept_ = 0;
        // The vector path skips the steps of a settled bank (they change nothing).
        if constexpr (std::is_same_v<L, NativeLanes>) {
            if ((control_.StepUnlessSettled() & kVoiceControlEntries) != 0) voiceControlsKept_ = false;
        } else {
            StepControlSmoothing();
        }
        StepPortamento<L>();
        StepPitch<L>();
        StepCutoff<L>();
    }
    controlCounter_ = (controlCounter_ + 1) & 3;
    if (extModCounter_ == 0) {
        incrementsKept_ = 0;
        StepExtModSources<L>();
    }
    extModCounter_ = (extModCounter_ + 1) & 3;
    if constexpr (std::is_same_v<L, NativeLanes>) perSample_.StepUnlessSettled();
    else StepSampleSmoothing();
    StepWheel();
    StepVoices<L>();

    const StereoSample out = StepOutput(perSample_.Value(kSmoothPan));
    if constexpr (kAdd) {
        outLeft += out.left;
        outRight += out.right;
    } else {
        outLeft = out.left;
        outRight = out.right;
    }
}

bool VoiceEngine::SpanFits() const {
    if (!running_.load(std::memory_order_relaxed)) return false;
    // Stages whose state or status is shared by every block.
    if (signals_.Input(0, kJackEspSignalIn) != nullptr || esp_.NeedsCleanup()) return false;
    if (extMod_.HasEnvelopeSource()) return false;
    // Stages the span does not run: they only run with a cable on their output.
    if (patch_.OutputConnected(kJackSampleHoldOut) || patch_.OutputConnected(kJackVcaOut)) return false;
    // A pending restart takes the next drift value when its lane has damped:
    // the blocks must take them in sample order.
    for (int32_t bi = 0; bi < layout_.blocksInUse; ++bi)
        for (const int32_t state : blocks_[bi].eg2State)
            if (state == kEnvPendingRestart) return false;
    return true;
}

int32_t VoiceEngine::SpanEnd(int32_t start, int32_t limit) const {
    const uint32_t next = queue_.HeadOffset();
    return next < static_cast<uint32_t>(limit) ? std::max(start + 1, static_cast<int32_t>(next)) : limit;
}

// Here, so the span's loop has it inline.
inline uint32_t VoiceEngine::StepNoiseRegister() { return kNoiseJump.Next(noiseRegister_, layout_.totalLanes); }

template <bool kAdd>
void VoiceEngine::RenderSpan(const float* const* inputs, float* const* outputs, int32_t start, int32_t end,
                           RenderMeters& meters) {
    using L = NativeLanes;
    using F = L::F;
    SpanPlan& plan = span_;
    const int32_t n = end - start;
    const int32_t blocks = layout_.blocksInUse;
    const uint32_t used = BlockBits(0, blocks);
    const uint32_t quiet = QuietBlocks();
    const bool sounding = quiet != used;

    // The global stages, sample by sample in the schedule's order.
    const VoiceChainControls* controls = &plan.controlsAtStart;
    if (sounding) plan.controlsAtStart = VoiceControls();
    // Only an event starts the note delay: one at rest stays so.
    const bool noteDelay = noteDelayCountdown_ != 0;
    // Of the status values only the generator's moves within a span, so the
    // meters add the others up at its end, while their sums count exactly.
    const bool meterTotals = meters.count <= kExactMeterCount - static_cast<float>(kSpanLength);
    int32_t mgRising = Status(kStatusMgRising);
    int32_t risingCount = 0;
    // A settled bank keeps its values, and so do the frames made of them:
    // each is made again only after a step moved an entry it reads.
    SpanPlan::FrameSlots slots;
    bool framesMade = false;  // none yet in this span
    bool voiceFrameStale = true;
    VoiceChainFrame voiceFrame;
    float wheel = 0.0f, spread = 0.0f, pan = 0.0f;
    for (int32_t s = 0; s < n; ++s) {
        if (s > 0 && noteDelay) StepNoteDelay();  // the first sample's ran before its events
        if constexpr (engine_edition::kReadsInput) ReadEffectInput(inputs, start + s);
        if (meterTotals) risingCount += mgRising;
        else CountMeters(meters);
        plan.sustain[s] = control_.Value(kBankSustain);
        plan.noiseBits[s] = StepNoiseRegister();
        mg_.Step();
        mgRising = mg_.Rising() ? 1 : 0;
        SetStatus(kStatusMgRising, mgRising);
        plan.mgTriangle[s] = mg_.TriangleOut();
        plan.mgPulse[s] = mg_.PulseOut();
        uint8_t ticks = 0;
        if (controlCounter_ == 0) {
            ticks |= SpanPlan::kControlTick;
            uint32_t moved = control_.StepUnlessSettled();
            if ((moved & kVoiceControlEntries) != 0) voiceControlsKept_ = false;
            if (sounding) {
                if (!framesMade) moved = ~0u;
                framesMade = true;
                const auto slot = static_cast<uint8_t>(s);
                if ((moved & kPitchFrameEntries) != 0) {
                    plan.pitch[s] = MakePitchFrame();
                    slots.pitch = slot;
                }
                if ((moved & kCutoffFrameEntries) != 0) {
                    plan.cutoff[s] = MakeCutoffFrame();
                    slots.cutoff = slot;
                }
                if ((moved & kVoiceControlEntries) != 0) {
                    plan.controls[s] = VoiceControls();
                    controls = &plan.controls[s];
                    slots.controls = slot;
                    voiceFrameStale = true;
                }
                plan.frameSlots[s] = slots;
            }
        }
        controlCounter_ = (controlCounter_ + 1) & 3;
        if (extModCounter_ == 0) {
            ticks |= SpanPlan::kExtModTick;
            StepExtModRoutes();
        }
        extModCounter_ = (extModCounter_ + 1) & 3;
        plan.ticks[s] = ticks;
        if (perSample_.StepUnlessSettled() != 0 || s == 0) {
            wheel = perSample_.Value(kSmoothWheel) - 0.6666f;
            spread = perSample_.Value(kSmoothSpread);
            pan = perSample_.Value(kSmoothPan);
            voiceFrameStale = true;
        }
        plan.wheel[s] = wheel;
        plan.spread[s] = spread;
        plan.pan[s] = pan;
        plan.activeBlocks[s] = 0;
        if (sounding) {
            if (voiceFrameStale) voiceFrame = MakeVoiceFrame(*controls);
            voiceFrameStale = false;
            if constexpr (engine_edition::kReadsInput) {
                voiceFrame.inputLeft = extInputL_;
                voiceFrame.inputRight = extInputR_;
            }
            plan.xa[s] = voiceFrame.xa;
            plan.volume[s] = voiceFrame.volume;
            plan.inputLeft[s] = voiceFrame.inputLeft;
            plan.inputRight[s] = voiceFrame.inputRight;
            F::Broadcast(0.0f).Store(plan.left[s]);
            F::Broadcast(0.0f).Store(plan.right[s]);
        }
    }
    if (meterTotals) {
        meters.count += static_cast<float>(n);
        meters.sums[kStatusMgRising] += static_cast<float>(risingCount);
        for (int32_t k = kStatusMgRising + 1; k < kStatusCount; ++k) meters.sums[k] += static_cast<float>(n * Status(k));
    }

    // The quiet blocks: their noise filters, and the outputs filled at the
    // last sample (nothing in the block reads them before).
    StepSpanNoiseFilters(quiet, n);
    for (uint32_t todo = quiet; todo != 0; todo &= todo - 1) {
        const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
        VoiceBlock& b = blocks_[bi];
        FillLanes(b.mgTriOut, plan.mgTriangle[n - 1]);
        FillLanes(b.mgPwOut, plan.mgPulse[n - 1]);
        FillLanes(b.wheelOut, plan.wheel[n - 1]);
    }
    // Their kept increments may stay: nothing but an event, which forgets
    // them all, makes a lane of theirs active again.

    // Every per-lane stage of the other blocks, four at a time: a lane reads
    // only its own block's fields and the plan, so the groups may run one
    // after another.
    const bool portamento = PortamentoRuns();
    const NoiseFilterLanes<L> noise(rates_);
    const int32_t fullBlocks = layout_.totalLanes / kLanesPerBlock;
    const auto restLanes = L::M::FromBits(FirstLaneBits(layout_.totalLanes % kLanesPerBlock));
    for (int32_t first = 0; first < blocks && sounding; first += kSpanGroup) {
        const int32_t last = std::min(first + kSpanGroup, blocks);
        const uint32_t group = BlockBits(first, last) & ~quiet;
        if (group == 0) continue;
        VoiceChainFrame fr = MakeVoiceFrame(plan.controlsAtStart);
        for (int32_t s = 0; s < n; ++s) {
            StepEnvelopePairs(group, plan.sustain[s]);
            for (uint32_t todo = group; todo != 0; todo &= todo - 1) {
                const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
                const F raw = F::Load(NoiseJump::Raw4(plan.noiseBits[s] >> (28 - kLanesPerBlock * bi) & 0xfu));
                if (bi < fullBlocks) noise.Run(blocks_[bi], raw, AllLanes{});
                else noise.Run(blocks_[bi], raw, restLanes);
                FillLanes(blocks_[bi].mgTriOut, plan.mgTriangle[s]);
                FillLanes(blocks_[bi].mgPwOut, plan.mgPulse[s]);
            }
            if (plan.ticks[s] & SpanPlan::kControlTick) {
                incrementsKept_ &= ~group;
                if (portamento) StepPortamentoBlocks<L>(group);
                const SpanPlan::FrameSlots slots = plan.frameSlots[s];
                StepPitchBlocks<L>(plan.pitch[slots.pitch], group);
                StepCutoffBlocks<L>(plan.cutoff[slots.cutoff], group);
                fr.controls = &plan.controls[slots.controls];
            }
            if (plan.ticks[s] & SpanPlan::kExtModTick) incrementsKept_ &= ~group;
            uint32_t active = 0;
            for (uint32_t todo = group; todo != 0; todo &= todo - 1) {
                const auto bi = static_cast<int32_t>(__builtin_ctz(todo));
                FillLanes(blocks_[bi].wheelOut, plan.wheel[s]);
                if (ActiveLaneBits(blocks_[bi]) != 0) active |= 1u << bi;
            }
            if (active == 0) continue;
            plan.activeBlocks[s] |= active;
            fr.xa = plan.xa[s];
            fr.volume = plan.volume[s];
            fr.inputLeft = plan.inputLeft[s];
            fr.inputRight = plan.inputRight[s];
            F left = F::Load(plan.left[s]), right = F::Load(plan.right[s]);
            StepVoiceBlocks<L>(fr, first, last, active, left, right);
            left.Store(plan.left[s]);
            right.Store(plan.right[s]);
        }
    }

    SpanOutput<kAdd>(outputs, start, n);
}

namespace {

// std::clamp(x, lo, hi) lane by lane, a NaN kept as it is.
template <class F>
HALVO_LANE_INLINE F ClampLikeStd(F x, F lo, F hi) {
    return Min(hi, Max(lo, x));
}

// The lane sums ((v0 + v1) + v2) + v3 of four rows, one per lane, as
// HorizontalSum adds each.
HALVO_LANE_INLINE NativeLanes::F RowSums(const float (*rows)[kLanesPerBlock]) {
    using F = NativeLanes::F;
#if defined(__SSE2__)
    __m128 r0 = _mm_load_ps(rows[0]), r1 = _mm_load_ps(rows[1]), r2 = _mm_load_ps(rows[2]), r3 = _mm_load_ps(rows[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return ((F{r0} + F{r1}) + F{r2}) + F{r3};
#else
    alignas(16) float sums[kLanesPerBlock];
    for (int32_t k = 0; k < kLanesPerBlock; ++k) sums[k] = HorizontalSum(F::Load(rows[k]));
    return F::Load(sums);
#endif
}

}  // namespace

template <bool kAdd>
void VoiceEngine::SpanOutput(float* const* outputs, int32_t start, int32_t n) {
    using F = NativeLanes::F;
    using I = NativeLanes::I;
    SpanPlan& plan = span_;
    // The fade's gain of every sample first: the fade is a running level,
    // which once settled stays as it is.
    const bool fadeMoves = !fade_.Settled();
    if (fadeMoves)
        for (int32_t s = 0; s < n; ++s) plan.gain[s] = OutputGain(fade_.Advance());
    const F settledGain = F::Broadcast(OutputGain(fade_.Level()));
    float* outLeft = outputs[0] + start;
    float* outRight = outputs[1] + start;
    const F one = F::Broadcast(1.0f), minusOne = F::Broadcast(-1.0f), half = F::Broadcast(0.5f);
    const F two = F::Broadcast(2.0f), zero = F::Broadcast(0.0f);
    const auto softClip = [&](F x) HALVO_LANE_INLINE_LAMBDA {
        const F c = ClampLikeStd(two * x * F::Broadcast(0.66666f), minusOne, one);
        return F::Broadcast(1.5f) * c - half * c * c * c;
    };
    int32_t s = 0;
    for (; s + kLanesPerBlock <= n; s += kLanesPerBlock) {
        // MixVoiceSums, ApplyPan and ApplyOutputGain, operation for operation.
        // A silent sample's sums (+0 in StepVoices) are not read: it gives +0.
        const F l0 = RowSums(&plan.left[s]), r0 = RowSums(&plan.right[s]);
        const F c = (one - (F::Load(&plan.spread[s]) - one)) * half;
        const auto silent = I::Load(reinterpret_cast<const int32_t*>(&plan.activeBlocks[s])) == I::Broadcast(0);
        const F left = Select(silent, zero, softClip((one - c) * l0 + c * r0));
        const F right = Select(silent, zero, softClip((one - c) * r0 + c * l0));
        const F pan = F::Load(&plan.pan[s]);
        const F wl = Min((two - pan) * (two - pan), one);
        const F wr = Min(pan * pan, one);
        const F gain = fadeMoves ? F::Load(&plan.gain[s]) : settledGain;
        F outL = ClampLikeStd(gain * ClampLikeStd(wl * left, minusOne, one), minusOne, one);
        F outR = ClampLikeStd(gain * ClampLikeStd(wr * right, minusOne, one), minusOne, one);
        if constexpr (kAdd) {
            outL = F::Load(outLeft + s) + outL;
            outR = F::Load(outRight + s) + outR;
        }
        outL.Store(outLeft + s);
        outR.Store(outRight + s);
    }
    // The voice sums added across lanes; nothing sounds: both sums are +0.
    const auto mixVoiceSums = [&](int32_t k) {
        if (plan.activeBlocks[k] == 0) sumLeft_ = sumRight_ = 0.0f;
        else MixVoiceSums(HorizontalSum(F::Load(plan.left[k])), HorizontalSum(F::Load(plan.right[k])), plan.spread[k]);
    };
    for (; s < n; ++s) {
        mixVoiceSums(s);
        const float gain = fadeMoves ? plan.gain[s] : OutputGain(fade_.Level());
        const StereoSample out = ApplyOutputGain(ApplyPan(sumLeft_, sumRight_, plan.pan[s]), gain);
        if constexpr (kAdd) {
            outLeft[s] += out.left;
            outRight[s] += out.right;
        } else {
            outLeft[s] = out.left;
            outRight[s] = out.right;
        }
    }
    // The last sample's pair, as the sample-by-sample path leaves it.
    mixVoiceSums(n - 1);
}

void VoiceEngine::StepNoteDelay() {
    if (noteDelayCountdown_ == 1) {
        delayedLastNote_ = lastNote_;
        noteDelayCountdown_ = 0;
    } else if (noteDelayCountdown_ > 1) {
        --noteDelayCountdown_;
    }
}

void VoiceEngine::ReadEffectInput([[maybe_unused]] const float* const* inputs, [[maybe_unused]] int32_t i) {
    if constexpr (engine_edition::kReadsInput) {
        // A host without input buffers plays silence into the voices.
        const bool connected = inputs && inputs[0] && inputs[1];
        extInputL_ = ScaleInputSample(connected ? inputs[0][i] : 0.0f, extInputGain_);
        extInputR_ = ScaleInputSample(connected ? inputs[1][i] : 0.0f, extInputGain_);
    }
}

float VoiceEngine::OutputGain(float fadeLevel) const {
    if constexpr (engine_edition::kReadsInput) return ((fadeLevel * fadeLevel + 1.0f) - 1.0f) * extOutputGain_;
    else return fadeLevel * fadeLevel;
}

StereoSample VoiceEngine::StepOutput(float panValue) {
    const StereoSample panned = ApplyPan(sumLeft_, sumRight_, panValue);
    return ApplyOutputGain(panned, OutputGain(fade_.Advance()));
}

// --- Events ---

void VoiceEngine::QueueEvent(int32_t time, uint32_t type, uint32_t a, uint32_t b) {
    // A negative offset would become a huge unsigned one and hold the queue.
    const DspEvent event{static_cast<uint32_t>(std::max(time, 0)), type, a, b};
    queue_.Push(event, [this](const DspEvent& e) { DispatchEvent(e); });
}

void VoiceEngine::DispatchEvent(const DspEvent& event) {
    WakeEnvelopes();
    incrementsKept_ = 0;
    voiceControlsKept_ = false;
    switch (event.type) {
        case kEventNote:
            if (event.b != 0) StartNote(static_cast<int32_t>(event.a), static_cast<int32_t>(event.b));
            else EndNote(static_cast<int32_t>(event.a));
            break;
        case kEventAllNotesOff:
            ReleaseAll();
            break;
        case kEventReallocate:
            Reallocate();
            break;
        case kEventPitchBend:
            SetPitchBend(event.a);
            break;
        case kEventExtModValue:
            ApplyExtModValue(event.a, std::bit_cast<float>(event.b));
            break;
        default:
            break;
    }
}

void VoiceEngine::NoteOn(int32_t time, uint32_t note, uint32_t velocity) {
    // Notes index 128-entry tables; velocities above the MIDI range count as 127.
    if (note > 127) return;
    QueueEvent(time, kEventNote, note, std::min<uint32_t>(velocity, 127));
}

void VoiceEngine::NoteOff(int32_t time, uint32_t note) { NoteOn(time, note, 0); }

void VoiceEngine::AllNotesOff(int32_t time) { QueueEvent(time, kEventAllNotesOff, 0, 0); }

void VoiceEngine::ResetVoices(int32_t time) { QueueEvent(time, kEventReallocate, 0, 0); }

void VoiceEngine::PushPitchBend(int32_t time, uint32_t value) { QueueEvent(time, kEventPitchBend, value, 0); }

void VoiceEngine::SetExtModValue(uint32_t which, float value, int32_t time) {
    if (which > 1 || !std::isfinite(value)) return;
    QueueEvent(time, kEventExtModValue, which, std::bit_cast<uint32_t>((value + 1.0f) - 1.0f));
}

// --- Lifecycle ---

void VoiceEngine::Start() {
    ClearVoices();
    running_.store(true, std::memory_order_relaxed);
    fade_.SetLevel(0.0f);
    fade_.SetFadingOut(false);
    controlCounter_ = 0;
    extModCounter_ = 0;
}

void VoiceEngine::Stop() {
    ClearVoices();
    running_.store(false, std::memory_order_relaxed);
    fade_.SetLevel(0.0f);
    fade_.SetFadingOut(true);
    controlCounter_ = 0;
    extModCounter_ = 0;
}

void VoiceEngine::SetMute(int32_t on) { fade_.SetFadingOut(on != 0); }

int32_t VoiceEngine::GetVersionCode() { return kVersionCode; }

bool VoiceEngine::GetStateFlag() { return stateFlag_; }

float VoiceEngine::TakeMeterSums(float* out) {
    const float count = meterCount_.exchange(0.0f, std::memory_order_relaxed);
    for (int32_t k = 0; k < kStatusCount; ++k) out[k] = meterSums_[k].exchange(0.0f, std::memory_order_relaxed);
    return count;
}

int32_t VoiceEngine::GetStatusValue(int32_t index) const {
    if (index < 0 || index >= kStatusCount || !running_.load(std::memory_order_relaxed)) return 0;
    return Status(index);
}

}  // namespace pelm::synth::halvo
