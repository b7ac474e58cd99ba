#pragma once
// Voice layout from the poly and unison counts, and the records that assign
// notes to lanes: an active list (oldest first) and a free list.

#include <array>
#include <cstdint>

#include "engine/VoiceBlock.h"

namespace pelm::synth {

struct VoiceLayout {
    int32_t polyVoices = 1;   // P, 1..32
    int32_t unison = 1;       // U, 1..16
    int32_t noteSlots = 1;    // N
    int32_t totalLanes = 1;   // T
    int32_t blocksInUse = 1;  // B

    // Clamps P to 1..32 and U to 1..16 and derives N, T and B.
    static VoiceLayout From(int32_t polyVoices, int32_t unison);
    // Lanes in use in block bi of those in use (the last may be partly used).
    int32_t LanesInBlock(int32_t bi) const {
        const int32_t rest = totalLanes - bi * kLanesPerBlock;
        return rest < kLanesPerBlock ? rest : kLanesPerBlock;
    }
};

class VoiceAllocator {
public:
    static constexpr int32_t kRecordCount = 32;
    static constexpr int32_t kNone = -1;

    struct Record {
        uint32_t lane = 0;
        int32_t note = -1;  // -1: none
        uint32_t velocity = 0;
        int32_t next = kNone;
    };

    // What a note end asks of the lanes.
    enum class EndAction {
        kNone,              // no record holds the note
        kReleaseRecord,     // Poly: release the record's lanes
        kRetriggerOlder,    // Mono: the newest note ended; play `older` again
        kReleaseAllLanes,   // Mono: the last held note ended
        kUnlinkOnly,        // Mono: an older note ended; nothing sounds different
    };
    struct EndResult {
        EndAction action = EndAction::kNone;
        int32_t record = kNone;
        int32_t older = kNone;
    };

    // Poly: N records, record i on lane i; Mono: 32 records. All free, in index order.
    void Rebuild(bool poly, int32_t noteSlots);

    // Chooses the record for a new note: the free record on the lowest idle lane,
    // else the free-list head, else (stealing) the oldest active record. The
    // record becomes the newest. isIdle(lane) tells whether a lane is idle.
    template <class IsIdle>
    int32_t Start(int32_t note, uint32_t velocity, IsIdle&& isIdle) {
        int32_t chosen = kNone;
        if (freeHead_ != kNone) {
            for (int32_t r = freeHead_; r != kNone; r = records_[r].next) {
                if (isIdle(records_[r].lane) && (chosen == kNone || records_[r].lane < records_[chosen].lane))
                    chosen = r;
            }
            if (chosen == kNone) chosen = freeHead_;
            Unlink(freeHead_, freeTail_, chosen);
        } else {
            chosen = activeHead_;
            Unlink(activeHead_, activeTail_, chosen);
        }
        Append(activeHead_, activeTail_, chosen);
        records_[chosen].note = note;
        records_[chosen].velocity = velocity;
        return chosen;
    }

    // Ends the oldest active record holding the note; the record goes to the free-list tail.
    EndResult End(int32_t note);

    // Moves every active record, oldest first, to the free-list tail, calling onRecord(r) before each move.
    template <class OnRecord>
    void ReleaseAll(OnRecord&& onRecord) {
        while (activeHead_ != kNone) {
            const int32_t r = activeHead_;
            onRecord(r);
            Unlink(activeHead_, activeTail_, r);
            Append(freeHead_, freeTail_, r);
        }
    }

    bool Poly() const { return poly_; }
    const Record& Get(int32_t r) const { return records_[r]; }
    int32_t ActiveHead() const { return activeHead_; }
    int32_t ActiveTail() const { return activeTail_; }
    int32_t FreeHead() const { return freeHead_; }
    int32_t Next(int32_t r) const { return records_[r].next; }

private:
    void Unlink(int32_t& head, int32_t& tail, int32_t r);
    void Append(int32_t& head, int32_t& tail, int32_t r);

    std::array<Record, kRecordCount> records_{};
    int32_t activeHead_ = kNone;
    int32_t activeTail_ = kNone;
    int32_t freeHead_ = kNone;
    int32_t freeTail_ = kNone;
    bool poly_ = false;
};

}  // namespace pelm::synth
