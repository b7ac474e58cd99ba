/*
 * Tests the sample-accurate event queue: events are pushed with an offset into the block,
 * DispatchDue hands each due event to a dispatcher callback as each sample index is reached, and
 * Rebase moves the remaining offsets back by the block length once the block ends. Dispatch keeps
 * strict push order, so a head event that is not yet due holds back every event behind it. Push
 * also takes the dispatcher, because a full queue flushes its pending events through it before
 * storing the new one.
 */
#include "engine/DspEventQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pelm::synth::DspEvent;
using pelm::synth::DspEventQueue;

// Records dispatched events with the sample index they were applied at.
struct Recorder {
    // Stores the event's tag together with the block and sample that were current when it fired.
    struct Entry {
        uint32_t a;
        int32_t block;
        uint32_t sample;
    };
    std::vector<Entry> applied;
    int32_t block = 0;
    uint32_t sample = 0;
    auto Dispatcher() {
        return [this](const DspEvent& e) { applied.push_back({e.a, block, sample}); };
    }
};

// The offset goes in the first field and the tag in the third, which the recorder reads back as
// `a`.
DspEvent At(uint32_t offset, uint32_t tag) { return DspEvent{offset, 0, tag, 0}; }

// Runs one block of the per-sample dispatch, then rebases like the engine.
void RunBlock(DspEventQueue& q, Recorder& r, uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        r.sample = i;
        q.DispatchDue(i, r.Dispatcher());
    }
    // Rebase runs only after the whole block, so an offset of 300 becomes 44 for the next
    // 256-frame block.
    q.Rebase(frames);
    ++r.block;
}

TEST(DspEventQueue, AppliesEventsInQueueOrderAtTheirSamples) {
    DspEventQueue q;
    Recorder r;
    q.Push(At(0, 1), r.Dispatcher());
    q.Push(At(5, 2), r.Dispatcher());
    q.Push(At(5, 3), r.Dispatcher());
    q.Push(At(9, 4), r.Dispatcher());
    RunBlock(q, r, 16);
    ASSERT_EQ(r.applied.size(), 4u);
    EXPECT_EQ(r.applied[0].sample, 0u);
    EXPECT_EQ(r.applied[1].sample, 5u);
    EXPECT_EQ(r.applied[2].a, 3u);
    EXPECT_EQ(r.applied[2].sample, 5u);
    EXPECT_EQ(r.applied[3].sample, 9u);
    EXPECT_EQ(q.Pending(), 0);
}

TEST(DspEventQueue, LaterHeadHoldsBackEarlierEventsBehindIt) {
    DspEventQueue q;
    Recorder r;
    q.Push(At(10, 1), r.Dispatcher());
    q.Push(At(2, 2), r.Dispatcher());
    RunBlock(q, r, 16);
    ASSERT_EQ(r.applied.size(), 2u);
    EXPECT_EQ(r.applied[0].a, 1u);
    EXPECT_EQ(r.applied[0].sample, 10u);
    EXPECT_EQ(r.applied[1].a, 2u);
    EXPECT_EQ(r.applied[1].sample, 10u);
}

TEST(DspEventQueue, TheThousandTwentyFourthEventFlushesThePendingOnes) {
    DspEventQueue q;
    Recorder r;
    // Offsets of 100000 and above never fall due here, so all 1023 events stay pending.
    for (uint32_t k = 0; k < 1023; ++k) q.Push(At(100000 + k, k), r.Dispatcher());
    EXPECT_TRUE(r.applied.empty());
    EXPECT_EQ(q.Pending(), 1023);
    // With 1023 pending, this push first flushes all of them in push order, then queues the new
    // event on its own.
    q.Push(At(7, 5000), r.Dispatcher());
    ASSERT_EQ(r.applied.size(), 1023u);
    for (uint32_t k = 0; k < 1023; ++k) EXPECT_EQ(r.applied[k].a, k);
    EXPECT_EQ(q.Pending(), 1);
    RunBlock(q, r, 16);
    ASSERT_EQ(r.applied.size(), 1024u);
    EXPECT_EQ(r.applied.back().a, 5000u);
    EXPECT_EQ(r.applied.back().sample, 7u);
}

TEST(DspEventQueue, AnEventBeyondItsBlockFiresAtTheMatchingSampleOfALaterBlock) {
    DspEventQueue q;
    Recorder r;
    q.Push(At(300, 1), r.Dispatcher());
    q.Push(At(0, 2), r.Dispatcher());  // queued behind it: held back until it fires
    RunBlock(q, r, 256);
    EXPECT_TRUE(r.applied.empty());
    RunBlock(q, r, 256);
    ASSERT_EQ(r.applied.size(), 2u);
    EXPECT_EQ(r.applied[0].block, 1);
    EXPECT_EQ(r.applied[0].sample, 44u);
    EXPECT_EQ(r.applied[1].a, 2u);
    EXPECT_EQ(r.applied[1].sample, 44u);
}

TEST(DspEventQueue, ShortBlocksNeverStallAFarEvent) {
    DspEventQueue q;
    Recorder r;
    q.Push(At(1000, 1), r.Dispatcher());
    for (int32_t b = 0; b < 40 && r.applied.empty(); ++b) RunBlock(q, r, 32);
    ASSERT_EQ(r.applied.size(), 1u);
    // Fired block times 32 plus sample must equal 1000, that is block 31, sample 8, so Rebase
    // keeps counting the offset down across short blocks.
    EXPECT_EQ(r.applied[0].block * 32 + static_cast<int32_t>(r.applied[0].sample), 1000);
}

}  // namespace
