/*
 * Renders stereo audio one sample at a time and turns host calls into timed events. NoteOn,
 * AllNotesOff, ResetVoices, PushPitchBend and SetExtModValue queue events with a sample offset,
 * and Render dispatches each event when its loop reaches that sample. Process adds into the host
 * buffers and ProcessReplacing overwrites them; each picks the scalar reference lanes or the
 * native vector lanes. Each running sample advances the stages in a fixed order, with control-rate
 * work on every fourth sample, and adds the status values to meters. The meters are published
 * through atomics at the end of the call and drained by TakeMeterSums.
 */
#include "engine/HalvoDsp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "engine/DenormalGuard.h"
#include "engine/EngineEdition.h"
#include "engine/PitchConverter.h"
#include "engine/ShapeTables.h"

namespace pelm::z4410::halvo {

namespace {

// "4011" as one 32-bit value, first character in the high byte.
constexpr int32_t kVersionCode = ('4' << 24) | ('0' << 16) | ('1' << 8) | '1';

// Status sums of one render call, published to the refresh thread at its end.
struct BlockMeters {
    // Number of running samples summed in this call; a float so it can go straight into
    // meterCount_.
    float count = 0.0f;
    std::array<float, CHalvoDsp::kStatusCount> sums{};
    // Clear is called on every stopped sample, so after the loop the sums hold only the running
    // samples after the last stopped one.
    bool cleared = false;  // a stopped sample cleared everything before it

    // Setting cleared makes the end of Render store these sums over the shared totals instead of
    // adding to them.
    void Clear() {
        count = 0.0f;
        sums = {};
        cleared = true;
    }
};

}  // namespace

// polyVoices_ must be set before ApplyLayout, which builds the layout from it and resets every
// lane.
CHalvoDsp::CHalvoDsp(float sampleRate, int32_t polyVoices) {
    signals_.Bind(blocks_.data());
    wavesHold_ = HalvoWaveTables::Acquire();
    waves_ = wavesHold_.get();
    // Built here so the first render does not build them.
    PitchConverter::Instance();
    ShapeTables::Instance();
    // Each started lane takes the next drift value from this pool in turn and scales it by
    // analog_.
    for (float& d : driftPool_) d = random_.NextCentred();
    SetSampleRate(sampleRate);
    polyVoices_ = polyVoices;
    ApplyLayout();
    noiseRegister_ = 1;
    // Both start at 60, the note ApplyLayout gives every lane, so the first portamento glides from
    // that key's pitch.
    lastNote_ = delayedLastNote_ = 60;
    keyCounts_ = {};
    running_.store(true, std::memory_order_relaxed);
    ApplyDefaults();
    // A value of 0.5 gives a master tune factor of (0.5 - 0.5) * 40 / 440 + 1 = 1 and a
    // pitch-class offset of 0.5 * 1.98 - 0.99 = 0, so tuning starts neutral.
    SetTuning(0, 0.5f);
    for (int32_t i = 2; i <= 13; ++i) SetTuning(i, 0.5f);
    ResetPatch();
    // Draining the meters here sets the shared totals to zero, so the first take reads only sums
    // from renders.
    float sums[kStatusCount];
    TakeMeterSums(sums);
}

CHalvoDsp::~CHalvoDsp() = default;

// --- Rendering ---

void CHalvoDsp::Process(const float* const* inputs, float* const* outputs, int32_t frames) {
    // kAdd = true: Render adds into the outputs, which Process leaves as they are on stopped
    // samples.
    if (referenceKernels_) Render<true, ScalarLanes>(inputs, outputs, frames);
    else Render<true, NativeLanes>(inputs, outputs, frames);
}

void CHalvoDsp::ProcessReplacing(const float* const* inputs, float* const* outputs, int32_t frames) {
    // kAdd = false: every sample, stopped ones too, overwrites the outputs.
    if (referenceKernels_) Render<false, ScalarLanes>(inputs, outputs, frames);
    else Render<false, NativeLanes>(inputs, outputs, frames);
}

template <bool kAdd, class L>
void CHalvoDsp::Render(const float* const* inputs, float* const* outputs, int32_t frames) {
    if (frames <= 0) return;
    // The reference kernels keep no settled blocks: the vector path looks again.
    if constexpr (std::is_same_v<L, ScalarLanes>) WakeEnvelopes();
    incrementsKept_ = 0;
    pitchesKept_ = 0;  // the increment table may have changed since the last call
    voiceControlsKept_ = false;  // parameters may have changed since the last call
    cutoffKept_ = 0;  // the cutoff tables may have changed since the last call
    if constexpr (std::is_same_v<L, NativeLanes>) FindLockstepGroups();
    ScopedDenormalFlush flush;
    float* outLeft = outputs[0];
    float* outRight = outputs[1];
    BlockMeters meters;
    const auto dispatch = [this](const DspEvent& e) { DispatchEvent(e); };

    // The note delay steps before this sample's events, so a note started here begins its
    // countdown on the next sample.
    for (int32_t i = 0; i < frames; ++i) {
        StepNoteDelay();
        // Event times count from the start of this call; Rebase at the end shifts whatever is left
        // by frames.
        queue_.DispatchDue(static_cast<uint32_t>(i), dispatch);
        ReadEffectInput(inputs, i);

        // While stopped, no stage advances and nothing is added to the output in adding mode.
        if (!running_.load(std::memory_order_relaxed)) {
            meters.Clear();
            if constexpr (!kAdd) outLeft[i] = outRight[i] = 0.0f;
            continue;
        }

        meters.count += 1.0f;
        // Summing Status every running sample lets a reader divide by the count to get an average.
        for (int32_t k = 0; k < kStatusCount; ++k) meters.sums[k] += static_cast<float>(Status(k));

        StepEnvelope2<L>();
        StepEnvelope1<L>();
        StepNoise<L>();
        StepModGenerator();
        StepSampleHold<L>();
        StepPatchAmplifier<L>();
        StepEsp<L>();
        // The counter cycles 0..3, so this block runs on samples 0, 4, 8 and so on after Start or
        // Stop; both cached flags are cleared first because the new controls change them.
        if (controlCounter_ == 0) {
            incrementsKept_ = 0;
            voiceControlsKept_ = false;
            StepControlSmoothing();
            StepPortamento<L>();
            StepPitch<L>();
            StepCutoff<L>();
        }
        controlCounter_ = (controlCounter_ + 1) & 3;
        if (extModCounter_ == 0) {
            incrementsKept_ = 0;
            StepExtModSources<L>();
        }
        // Both counters advance on the same samples and are reset together, so the control and
        // external-mod work stay in phase.
        extModCounter_ = (extModCounter_ + 1) & 3;
        StepSampleSmoothing();
        StepWheel();
        StepVoices<L>();

        const StereoSample out = StepOutput();
        if constexpr (kAdd) {
            outLeft[i] += out.left;
            outRight[i] += out.right;
        } else {
            outLeft[i] = out.left;
            outRight[i] = out.right;
        }
    }

    // A stop during this call replaces the totals, dropping sums from before it; otherwise this
    // call's sums add to totals not yet taken.
    if (meters.cleared) {
        meterCount_.store(meters.count, std::memory_order_relaxed);
        for (int32_t k = 0; k < kStatusCount; ++k) meterSums_[k].store(meters.sums[k], std::memory_order_relaxed);
    } else {
        meterCount_.fetch_add(meters.count, std::memory_order_relaxed);
        for (int32_t k = 0; k < kStatusCount; ++k) meterSums_[k].fetch_add(meters.sums[k], std::memory_order_relaxed);
    }
    queue_.Rebase(static_cast<uint32_t>(frames));
}

// StartNote arms the countdown only when it is 0. With a length of 3 it reads 3, then 2, then 1,
// and on the third sample after the note lastNote_ is copied.
void CHalvoDsp::StepNoteDelay() {
    if (noteDelayCountdown_ == 1) {
        delayedLastNote_ = lastNote_;
        noteDelayCountdown_ = 0;
    } else if (noteDelayCountdown_ > 1) {
        --noteDelayCountdown_;
    }
}

void CHalvoDsp::ReadEffectInput([[maybe_unused]] const float* const* inputs, [[maybe_unused]] int32_t i) {
    if constexpr (engine_edition::kReadsInput) {
        // A host without input buffers plays silence into the voices.
        const bool connected = inputs && inputs[0] && inputs[1];
        extInputL_ = ScaleInputSample(connected ? inputs[0][i] : 0.0f, extInputGain_);
        extInputR_ = ScaleInputSample(connected ? inputs[1][i] : 0.0f, extInputGain_);
    }
}

float CHalvoDsp::OutputGain(float fadeLevel) const {
    // Both editions use the squared fade level; the input edition also scales it by
    // extOutputGain_.
    if constexpr (engine_edition::kReadsInput) return ((fadeLevel * fadeLevel + 1.0f) - 1.0f) * extOutputGain_;
    else return fadeLevel * fadeLevel;
}

StereoSample CHalvoDsp::StepOutput() {
    const StereoSample panned = ApplyPan(sumLeft_, sumRight_, perSample_.Value(kSmoothPan));
    return ApplyOutputGain(panned, OutputGain(fade_.Advance()));
}

// --- Events ---

void CHalvoDsp::QueueEvent(int32_t time, uint32_t type, uint32_t a, uint32_t b) {
    // A negative offset would become a huge unsigned one and hold the queue.
    const DspEvent event{static_cast<uint32_t>(std::max(time, 0)), type, a, b};
    queue_.Push(event, [this](const DspEvent& e) { DispatchEvent(e); });
}

void CHalvoDsp::DispatchEvent(const DspEvent& event) {
    // Every event may change lane states and pitches, so dormant envelopes wake and the increment
    // and voice-control caches are dropped before it runs.
    WakeEnvelopes();
    incrementsKept_ = 0;
    voiceControlsKept_ = false;
    switch (event.type) {
        // Velocity 0 means a note end, which is how NoteOff is sent.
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
            // The float travels as its bit pattern in b and is rebuilt here unchanged.
            ApplyExtModValue(event.a, std::bit_cast<float>(event.b));
            break;
        default:
            break;
    }
}

void CHalvoDsp::NoteOn(int32_t time, uint32_t note, uint32_t velocity) {
    // Notes index 128-entry tables; velocities above the MIDI range count as 127.
    if (note > 127) return;
    QueueEvent(time, kEventNote, note, std::min<uint32_t>(velocity, 127));
}

// A note-off is a note-on with velocity 0, which DispatchEvent sends to EndNote.
void CHalvoDsp::NoteOff(int32_t time, uint32_t note) { NoteOn(time, note, 0); }

void CHalvoDsp::AllNotesOff(int32_t time) { QueueEvent(time, kEventAllNotesOff, 0, 0); }

void CHalvoDsp::ResetVoices(int32_t time) { QueueEvent(time, kEventReallocate, 0, 0); }

void CHalvoDsp::PushPitchBend(int32_t time, uint32_t value) { QueueEvent(time, kEventPitchBend, value, 0); }

void CHalvoDsp::SetExtModValue(uint32_t which, float value, int32_t time) {
    // Only sources 0 and 1 exist; a NaN or infinite value is dropped before it reaches the queue.
    if (which > 1 || !std::isfinite(value)) return;
    QueueEvent(time, kEventExtModValue, which, std::bit_cast<uint32_t>((value + 1.0f) - 1.0f));
}

// --- Lifecycle ---

void CHalvoDsp::Start() {
    // Start and Stop differ only in the running flag and the fade direction; both rebuild the
    // voices and restart the control counters.
    ClearVoices();
    running_.store(true, std::memory_order_relaxed);
    fade_.SetLevel(0.0f);
    fade_.SetFadingOut(false);
    controlCounter_ = 0;
    extModCounter_ = 0;
}

void CHalvoDsp::Stop() {
    ClearVoices();
    running_.store(false, std::memory_order_relaxed);
    fade_.SetLevel(0.0f);
    fade_.SetFadingOut(true);
    controlCounter_ = 0;
    extModCounter_ = 0;
}

// Only the fade direction changes; the running flag and voices stay as they are.
void CHalvoDsp::SetMute(int32_t on) { fade_.SetFadingOut(on != 0); }

int32_t CHalvoDsp::GetVersionCode() { return kVersionCode; }

bool CHalvoDsp::GetStateFlag() { return stateFlag_; }

float CHalvoDsp::TakeMeterSums(float* out) {
    // exchange reads and zeroes each total in one step, so every summed sample is returned by one
    // take only; a count of 0 means no running sample since the last take.
    const float count = meterCount_.exchange(0.0f, std::memory_order_relaxed);
    for (int32_t k = 0; k < kStatusCount; ++k) out[k] = meterSums_[k].exchange(0.0f, std::memory_order_relaxed);
    return count;
}

int32_t CHalvoDsp::GetStatusValue(int32_t index) const {
    // Out-of-range indexes and a stopped engine both read as 0.
    if (index < 0 || index >= kStatusCount || !running_.load(std::memory_order_relaxed)) return 0;
    return Status(index);
}

}  // namespace pelm::z4410::halvo
