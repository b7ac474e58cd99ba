/*
 * Derives the lane layout from the poly and unison counts and keeps note records in two singly
 * linked lists, active and free, threaded through each record's next index with head and tail
 * indices. Start, End and ReleaseAll move records between the lists, always appending at the tail.
 */
#include "engine/VoiceAllocator.h"

#include <algorithm>

namespace pelm::synth {

VoiceLayout VoiceLayout::From(int32_t polyVoices, int32_t unison) {
    VoiceLayout l;
    l.polyVoices = std::clamp(polyVoices, 1, 32);
    l.unison = std::clamp(unison, 1, 16);
    // P = 8, U = 3 gives N = 2, T = 6; P = 2, U = 5 sets U to 2, N = 1, T = 2.
    if (l.polyVoices > l.unison) {
        l.noteSlots = l.polyVoices / l.unison;
        l.totalLanes = l.noteSlots * l.unison;
    } else {
        l.noteSlots = 1;
        l.unison = l.polyVoices;
        l.totalLanes = l.polyVoices;
    }
    // Rounds up: T = 6 needs B = 2 blocks.
    l.blocksInUse = (l.totalLanes + 3) / 4;
    return l;
}

void VoiceAllocator::Rebuild(bool poly, int32_t noteSlots) {
    poly_ = poly;
    // Mono keeps all 32 records whatever noteSlots is, so up to 32 held notes keep their order.
    const int32_t count = poly ? std::clamp(noteSlots, 1, kRecordCount) : kRecordCount;
    activeHead_ = activeTail_ = freeHead_ = freeTail_ = kNone;
    for (int32_t r = 0; r < kRecordCount; ++r) records_[r] = Record{static_cast<uint32_t>(r), -1, 0, kNone};
    for (int32_t r = 0; r < count; ++r) Append(freeHead_, freeTail_, r);
}

VoiceAllocator::EndResult VoiceAllocator::End(int32_t note) {
    EndResult result;
    int32_t previous = kNone;
    int32_t r = activeHead_;
    // The search starts at the oldest record, so a note held twice ends its older record first.
    while (r != kNone && records_[r].note != note) {
        previous = r;
        r = records_[r].next;
    }
    if (r == kNone) return result;
    result.record = r;
    if (poly_) {
        result.action = EndAction::kReleaseRecord;
    } else if (r == activeTail_) {
        if (previous != kNone) {
            result.action = EndAction::kRetriggerOlder;
            result.older = previous;
        } else {
            result.action = EndAction::kReleaseAllLanes;
        }
    } else {
        result.action = EndAction::kUnlinkOnly;
    }
    Unlink(activeHead_, activeTail_, r);
    Append(freeHead_, freeTail_, r);
    return result;
}

void VoiceAllocator::Unlink(int32_t& head, int32_t& tail, int32_t r) {
    int32_t previous = kNone;
    // The list is singly linked, so finding r's predecessor needs a walk from the head; if r is
    // absent nothing changes.
    for (int32_t i = head; i != kNone; previous = i, i = records_[i].next) {
        if (i != r) continue;
        if (previous == kNone) head = records_[r].next;
        else records_[previous].next = records_[r].next;
        if (tail == r) tail = previous;
        records_[r].next = kNone;
        return;
    }
}

void VoiceAllocator::Append(int32_t& head, int32_t& tail, int32_t r) {
    records_[r].next = kNone;
    if (tail == kNone) head = r;
    else records_[tail].next = r;
    tail = r;
}

}  // namespace pelm::synth
