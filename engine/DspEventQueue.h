#pragma once
// The engine's timed events: a fixed ring applied strictly in queue order at
// the sample index each event names.

#include <array>
#include <cstdint>
#include <limits>

namespace pelm::synth {

enum DspEventType : uint32_t {
    kEventNote = 0,           // a = note, b = velocity (0 = note off)
    kEventAllNotesOff = 1,
    kEventReallocate = 2,
    kEventPitchBend = 3,      // a = 14-bit bend
    kEventExtModValue = 4,    // a = which (0/1), b = float bits of the value
};

struct DspEvent {
    uint32_t offset = 0;
    uint32_t type = 0;
    uint32_t a = 0;
    uint32_t b = 0;
};
static_assert(sizeof(DspEvent) == 16);

class DspEventQueue {
public:
    static constexpr int32_t kCapacity = 1024;
    // At this many pending events a new one first flushes the ring.
    static constexpr int32_t kFlushThreshold = kCapacity - 1;

    int32_t Pending() const { return pending_; }

    void Clear() {
        readIndex_ = 0;
        writeIndex_ = 0;
        pending_ = 0;
    }

    // Appends an event; a nearly full ring is first applied as a whole.
    template <class Dispatch>
    void Push(const DspEvent& event, Dispatch&& dispatch) {
        if (pending_ >= kFlushThreshold) DispatchDue(std::numeric_limits<uint32_t>::max(), dispatch);
        if (pending_ >= kCapacity) return;
        ring_[writeIndex_] = event;
        ++pending_;
        writeIndex_ = (writeIndex_ + 1) % kCapacity;
    }

    // Applies, in order, the events at the head whose offset is at most index;
    // an event not yet due holds back every event behind it.
    template <class Dispatch>
    void DispatchDue(uint32_t index, Dispatch&& dispatch) {
        while (pending_ > 0 && ring_[readIndex_].offset <= index) {
            const DspEvent event = ring_[readIndex_];
            readIndex_ = (readIndex_ + 1) % kCapacity;
            --pending_;
            dispatch(event);
        }
    }

    // Offset of the event at the head, which holds back every later one;
    // the largest offset when none is pending.
    uint32_t HeadOffset() const {
        return pending_ > 0 ? ring_[readIndex_].offset : std::numeric_limits<uint32_t>::max();
    }

    // After a render call of `frames` samples: offsets become relative to the
    // next call, so an event beyond its block fires at the matching sample later.
    void Rebase(uint32_t frames) {
        for (int32_t k = 0, i = readIndex_; k < pending_; ++k, i = (i + 1) % kCapacity) {
            uint32_t& offset = ring_[i].offset;
            offset = offset > frames ? offset - frames : 0;
        }
    }

private:
    std::array<DspEvent, kCapacity> ring_{};
    int32_t readIndex_ = 0;
    int32_t writeIndex_ = 0;
    int32_t pending_ = 0;
};

}  // namespace pelm::synth
