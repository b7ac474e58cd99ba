// Voice layout, note start and end, the mono key stack, portamento, unison
// detune and stereo side, analog drift and tuning.

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/VoiceEngine.h"

namespace pelm::synth::halvo {

namespace {

// A lane's block is lane / kLanesPerBlock and its position in that block is lane % kLanesPerBlock.
VoiceBlock& BlockOf(std::array<VoiceBlock, kVoiceBlockCount>& blocks, int32_t lane) {
    return blocks[lane / kLanesPerBlock];
}

// Stereo side of copy c out of `copies`: alternate left (1) and right (2);
// with an odd count of three or more the middle copy plays on both (0).
int32_t CopySide(int32_t c, int32_t copies) {
    if (copies == 1) return 0;
    if (copies % 2 == 0) return c % 2 + 1;
    // With 5 copies the middle is 2, so copies 0..4 get sides 1, 2, 0, 1, 2; with 4 copies they
    // get 1, 2, 1, 2.
    const int32_t middle = copies / 2;
    if (c < middle) return c % 2 + 1;
    if (c == middle) return 0;
    return (c - 1) % 2 + 1;
}

}  // namespace

// --- Layout ---

void VoiceEngine::ApplyLayout() {
    // The layout and records are rebuilt before any lane is reset, and the cached cutoff, pitch
    // and semitone results are dropped because lane counts may change.
    layout_ = VoiceLayout::From(polyVoices_, unisonVoices_);
    WakeEnvelopes();
    cutoffKept_ = 0;
    pitchesKept_ = 0;
    semitonesKept_ = 0;
    RebuildRecords();
    // A pressed switch stores 0 in every lane, a released one stores 1.
    const float switchState = switchPressed_ ? 0.0f : 1.0f;
    for (int32_t lane = 0; lane < kMaxLanes; ++lane) {
        VoiceBlock& b = BlockOf(blocks_, lane);
        const int32_t p = lane % kLanesPerBlock;
        // The whole block is zeroed only at its first position, so the lanes set earlier in the
        // same block are not wiped.
        if (p == 0) b = VoiceBlock{};
        b.note[p] = 60;
        b.keyPitch[p] = b.glidePitch[p] = curves_.kbdCv[60];
        b.vco1Phase[p] = random_.NextUnit();
        b.vco2Phase[p] = random_.NextUnit();
        b.eg1State[p] = kEnvIdle;
        b.eg2State[p] = kEnvIdle;
        b.kbdTrig[p] = kKbdTriggerReleased;
        b.espTrigOut[p] = kEspTriggerIdle;
        b.hpfPole[p] = rates_.hpfPole[0];
        b.hpfFbPole[p] = rates_.fbPole[0];
        // Both peaks start at 0.00001, the smallest peak CutoffCoefficientLanes produces.
        b.hpfPeak[p] = 0.00001f;
        b.lpfPole[p] = rates_.lpfPole[0];
        b.lpfFbPole[p] = rates_.fbPole[0];
        b.lpfPeak[p] = 0.00001f;
        b.switchState[p] = switchState;
    }
    // Lanes that sound without a note when the amplifier's initial gain is patched.
    if (polyMode_) {
        // In poly mode only the first note slot of each unison copy gets velocity 1: with 4 note
        // slots and 2 copies, lanes 0 and 4.
        for (int32_t u = 0; u < layout_.unison; ++u) {
            const int32_t lane = u * layout_.noteSlots;
            BlockOf(blocks_, lane).velocity[lane % kLanesPerBlock] = 1;
        }
    } else {
        for (int32_t lane = 0; lane < layout_.totalLanes; ++lane) BlockOf(blocks_, lane).velocity[lane % kLanesPerBlock] = 1;
    }
    if (patch_.InitialGain()) {
        // A patched initial gain marks every lane of each block in use as active, so they run
        // without a note.
        for (int32_t b = 0; b < layout_.blocksInUse; ++b) blocks_[b].laneMask |= kMaskAllLanes;
    }
    ApplyUnisonDetune();
    // Queued events belong to the old layout and are dropped.
    queue_.Clear();
}

void VoiceEngine::RebuildRecords() { voices_.Rebuild(polyMode_, layout_.noteSlots); }

void VoiceEngine::ApplyUnisonDetune() {
    // Detune is squared, then spread evenly from +d down to -d across the copies: detune 0.5 with
    // 3 copies gives d = 0.25 and offsets 0.25, 0, -0.25.
    const float d = unisonDetune_ * unisonDetune_;
    const int32_t copies = polyMode_ ? layout_.unison : layout_.totalLanes;
    for (int32_t lane = 0; lane < kMaxLanes; ++lane) {
        VoiceBlock& b = BlockOf(blocks_, lane);
        const int32_t p = lane % kLanesPerBlock;
        // Lanes outside the layout get no detune and side 0.
        if (lane >= layout_.totalLanes) {
            b.unisonDetune[p] = 0.0f;
            b.laneRoute[p] = 0;
            continue;
        }
        // In poly mode the copies of one note are noteSlots lanes apart, so lane / noteSlots is
        // the copy; in mono each lane is its own copy.
        const int32_t copy = polyMode_ ? lane / layout_.noteSlots : lane;
        b.unisonDetune[p] = copies > 1 ? d - static_cast<float>(copy) * 2.0f * d / static_cast<float>(copies - 1) : 0.0f;
        b.laneRoute[p] = CopySide(copy, copies);
    }
}

// --- Notes ---

bool VoiceEngine::LaneIdle(int32_t lane) const {
    return blocks_[lane / kLanesPerBlock].eg2State[lane % kLanesPerBlock] == kEnvIdle;
}

// A cable from "KBD TRIG OUT" reads the same lanes as the normal source, so ask the panel.
bool VoiceEngine::KbdTriggerPatched() const { return patch_.InputPatched(kJackKbdTrigIn); }

bool VoiceEngine::Eg1TriggerPatched() const { return signals_.Input(0, kJackEg1TrigIn) != nullptr; }

void VoiceEngine::UpdateKeyHeld() {
    const bool held = std::any_of(keyCounts_.begin(), keyCounts_.end(), [](int32_t c) { return c != 0; });
    SetStatus(kStatusKeyHeld, held ? 1 : 0);
}

void VoiceEngine::StartNote(int32_t note, int32_t velocity) {
    // The count saturates instead of wrapping at the int32 maximum.
    if (keyCounts_[note] < std::numeric_limits<int32_t>::max()) ++keyCounts_[note];
    SetStatus(kStatusKeyHeld, 1);
    lastNote_ = note;
    // Arming only when idle means a fast run of notes does not keep pushing the delayed note back.
    if (noteDelayCountdown_ == 0) noteDelayCountdown_ = rates_.noteDelayLength;
    // The allocator asks LaneIdle to choose a lane, and TriggerLanes then uses the lane of the
    // chosen record.
    const int32_t record = voices_.Start(note, static_cast<uint32_t>(velocity), [this](uint32_t lane) {
        return LaneIdle(static_cast<int32_t>(lane));
    });
    TriggerLanes(note, velocity, static_cast<int32_t>(voices_.Get(record).lane));
}

void VoiceEngine::StartLaneNow(int32_t lane, int32_t note, int32_t velocity, bool setGlide) {
    incrementsKept_ = 0;  // a pending restart starts its note inside a sample
    VoiceBlock& b = BlockOf(blocks_, lane);
    const int32_t p = lane % kLanesPerBlock;
    b.keyPitch[p] = curves_.kbdCv[note];
    // Portamento starts from the note played at least 50 ms earlier.
    if (setGlide) b.glidePitch[p] = curves_.kbdCv[delayedLastNote_];
    b.kbdTrig[p] = 0.0f;
    b.note[p] = note;
    b.velocity[p] = velocity;
    ApplyNoteExtModOffsets(lane, note, velocity);
    // The pitch class picks the offset: note 61 uses scaleOffsets_[1], which SetTuning index 3
    // sets.
    b.scaleOffset[p] = scaleOffsets_[note % 12];
    b.drift[p] = driftPool_[driftCursor_] * analog_;
    // The cursor wraps, so the drift pool is reused in a fixed cycle.
    driftCursor_ = (driftCursor_ + 1) % static_cast<int32_t>(driftPool_.size());
}

void VoiceEngine::TriggerLanes(int32_t note, int32_t velocity, int32_t startLane) {
    const bool kbdPatched = KbdTriggerPatched();
    const bool eg1Patched = Eg1TriggerPatched();

    if (!polyMode_ && !multiTrigger_) {
        // Mono, single trigger: every lane takes the note and glides there; no restart.
        for (int32_t lane = 0; lane < layout_.totalLanes; ++lane) StartLaneNow(lane, note, velocity, false);
        return;
    }

    // Poly mode steps from the record's lane by noteSlots once per unison copy; mono with
    // multi-trigger covers every lane from 0.
    const int32_t first = polyMode_ ? startLane : 0;
    const int32_t count = polyMode_ ? layout_.unison : layout_.totalLanes;
    const int32_t stride = polyMode_ ? layout_.noteSlots : 1;
    uint32_t triggered = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t lane = first + k * stride;
        VoiceBlock& b = BlockOf(blocks_, lane);
        const int32_t p = lane % kLanesPerBlock;
        triggered |= 1u << lane;
        // An idle lane, or any lane when KBD TRIG IN is patched, takes the note at once; a
        // sounding lane is queued as a pending restart, which CompletePendingRestart later starts
        // with portamento.
        if (LaneIdle(lane) || kbdPatched) {
            StartLaneNow(lane, note, velocity, polyMode_);
        } else {
            b.eg2State[p] = kEnvPendingRestart;
            b.pendingNote[p] = note;
            b.pendingVelocity[p] = velocity;
            b.pendingVelocityFactor[p] = curves_.velocityFactor[velocity];
            b.kbdTrig[p] = 0.0f;
        }
        // Without either trigger input patched, a running EG1 restarts with the note.
        if (!kbdPatched && !eg1Patched && b.eg1State[p] != kEnvIdle) b.eg1State[p] = kEnvPendingRestart;
    }
    if (polyMode_) {
        // Lanes that sound nothing forget their note.
        for (int32_t lane = 0; lane < layout_.totalLanes; ++lane) {
            // Idle lanes outside this note's copies are set to note 0.
            if ((triggered & (1u << lane)) == 0 && LaneIdle(lane)) BlockOf(blocks_, lane).note[lane % kLanesPerBlock] = 0;
        }
    }
}

void VoiceEngine::CompletePendingRestart(VoiceBlock& block, int32_t pos) {
    // The lane number is rebuilt from the block's offset in blocks_ and the position within it.
    const int32_t lane = static_cast<int32_t>(&block - blocks_.data()) * kLanesPerBlock + pos;
    StartLaneNow(lane, block.pendingNote[pos], block.pendingVelocity[pos], true);
}

void VoiceEngine::ReleaseLane(int32_t lane) { BlockOf(blocks_, lane).kbdTrig[lane % kLanesPerBlock] = kKbdTriggerReleased; }

void VoiceEngine::EndNote(int32_t note) {
    // The count never goes below 0, so an extra note-off leaves it at 0.
    if (keyCounts_[note] > 0) --keyCounts_[note];
    UpdateKeyHeld();
    const VoiceAllocator::EndResult end = voices_.End(note);
    switch (end.action) {
        case VoiceAllocator::EndAction::kReleaseRecord: {
            const int32_t lane = static_cast<int32_t>(voices_.Get(end.record).lane);
            // Every unison copy of the record's lane is released, each noteSlots lanes on.
            for (int32_t u = 0; u < layout_.unison; ++u) ReleaseLane(lane + u * layout_.noteSlots);
            break;
        }
        case VoiceAllocator::EndAction::kRetriggerOlder: {
            const VoiceAllocator::Record& older = voices_.Get(end.older);
            // An older held note takes over from lane 0 with its own velocity.
            TriggerLanes(older.note, static_cast<int32_t>(older.velocity), 0);
            break;
        }
        case VoiceAllocator::EndAction::kReleaseAllLanes:
            for (int32_t lane = 0; lane < layout_.totalLanes; ++lane) ReleaseLane(lane);
            break;
        case VoiceAllocator::EndAction::kUnlinkOnly:
        case VoiceAllocator::EndAction::kNone:
            break;
    }
}

void VoiceEngine::ReleaseAll() {
    // The callback releases the unison copies of each record in poly mode, or every lane in mono.
    voices_.ReleaseAll([this](int32_t record) {
        if (polyMode_) {
            const int32_t lane = static_cast<int32_t>(voices_.Get(record).lane);
            for (int32_t u = 0; u < layout_.unison; ++u) ReleaseLane(lane + u * layout_.noteSlots);
        } else {
            for (int32_t lane = 0; lane < layout_.totalLanes; ++lane) ReleaseLane(lane);
        }
    });
    // A host sends all-notes-off when it has lost note-offs: the key-held
    // status must not stay on for good.
    keyCounts_ = {};
    UpdateKeyHeld();
}

// Records are rebuilt empty, so every sounding lane is forced into release and its key trigger is
// released.
void VoiceEngine::Reallocate() {
    RebuildRecords();
    for (int32_t lane = 0; lane < layout_.totalLanes; ++lane) {
        if (LaneIdle(lane)) continue;
        VoiceBlock& b = BlockOf(blocks_, lane);
        const int32_t p = lane % kLanesPerBlock;
        b.eg2State[p] = kEnvForcedRelease;
        // With the records gone no note-off can reach this lane again; a key
        // still down would restart its attack and leave it sounding for good.
        b.kbdTrig[p] = kKbdTriggerReleased;
    }
}

void VoiceEngine::ClearVoices() {
    // Release, reallocate, then a full layout reset, which also empties the event queue.
    ReleaseAll();
    Reallocate();
    ApplyLayout();
}

// --- Control-rate keyboard work ---

template <class L>
void VoiceEngine::StepPortamento() {
    if (!PortamentoRuns() || !AnyLaneActive()) return;
    StepPortamentoBlocks<L>(BlockBits(0, layout_.blocksInUse));
}

template <class L>
void VoiceEngine::StepPortamentoBlocks(uint32_t todo) {
    using F = typename L::F;
    const F c = F::Broadcast(portamentoCoefficient_);
    for (; todo != 0; todo &= todo - 1) {
        VoiceBlock& b = blocks_[__builtin_ctz(todo)];
        ForActiveLanes<L>(ActiveLaneBits(b), [&](auto active) HALVO_LANE_INLINE_LAMBDA {
            const F glide = F::Load(b.glidePitch);
            // Each control step the glide moves a fraction c of the remaining distance: with c =
            // 0.1, glide 0 and key 1, it becomes 0.1, then 0.19.
            StoreMasked(b.glidePitch, active, glide + (F::Load(b.keyPitch) - glide) * c);
        });
    }
}

// Both portamento functions are built for each lane type that Render uses.
#define HALVO_INSTANTIATE(L)                     \
    template void VoiceEngine::StepPortamento<L>(); \
    template void VoiceEngine::StepPortamentoBlocks<L>(uint32_t);
HALVO_FOR_EACH_LANES(HALVO_INSTANTIATE)
#undef HALVO_INSTANTIATE

void VoiceEngine::SetPitchBend(uint32_t bend) {
    // Centred on 8192: a bend of 8192 gives 0, 0 gives -1 and 16383 gives about 0.9999.
    control_.SetTarget(kBankPitchBend, (static_cast<float>(bend) - 8192.0f) / 8192.0f);
}

// --- Tuning ---

void VoiceEngine::SetTuning(int32_t index, float value) {
    if (!std::isfinite(value)) return;
    const float v = (value + 1.0f) - 1.0f;
    if (index == 0) {
        // Value 1 gives a factor of 1 + 20/440, about 1.045, and value 0 gives about 0.955; the
        // tuning is rebuilt at once.
        masterTuneFactor_ = (v - 0.5f) * 40.0f / 440.0f + 1.0f;
        rates_.BuildTuning(masterTuneFactor_);
    } else if (index >= 2 && index <= 13) {
        // ±0.99 semitone, centred on 0.5: the ±99-cent offsets of the global settings.
        scaleOffsets_[index - 2] = v * 1.98f - 0.99f;
    }
}

}  // namespace pelm::synth::halvo
