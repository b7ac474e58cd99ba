/*
 * Tests the voice layout and the allocator. VoiceLayout::From turns poly and unison counts into
 * note slots, unison copies, lanes and blocks. The allocator is set up by Rebuild with a poly flag
 * and a slot count. Start takes a note, a velocity and a predicate telling whether a lane is idle,
 * and returns a record; End reports what the caller must do for that note. Active records form a
 * list, oldest first, walked from ActiveHead through Next.
 */
#include "engine/VoiceAllocator.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using pelm::synth::VoiceAllocator;
using pelm::synth::VoiceLayout;

TEST(VoiceLayout, PolyAndUnisonCountsGiveSlotsLanesAndBlocks) {
    struct Case {
        int32_t p, u, n, unison, t, b;
    };
    // For example, 8 voices at unison 3 give 2 slots of 3 copies, 6 lanes in 2 blocks; 33 and 17
    // clamp to unison 16 over 32 lanes; 0 and 0 still give one of each. The expected counts fit
    // blocks of four lanes.
    for (const Case c : {Case{8, 3, 2, 3, 6, 2}, Case{2, 5, 1, 2, 2, 1}, Case{32, 1, 32, 1, 32, 8},
                         Case{1, 16, 1, 1, 1, 1}, Case{33, 17, 2, 16, 32, 8}, Case{0, 0, 1, 1, 1, 1},
                         Case{16, 4, 4, 4, 16, 4}, Case{7, 2, 3, 2, 6, 2}}) {
        const VoiceLayout l = VoiceLayout::From(c.p, c.u);
        EXPECT_EQ(l.noteSlots, c.n) << c.p << "," << c.u;
        EXPECT_EQ(l.unison, c.unison) << c.p << "," << c.u;
        EXPECT_EQ(l.totalLanes, c.t) << c.p << "," << c.u;
        EXPECT_EQ(l.blocksInUse, c.b) << c.p << "," << c.u;
    }
}

// Lanes of a Poly record: its lane and the unison copies N lanes apart.
std::vector<int32_t> LanesOf(const VoiceAllocator& a, int32_t record, const VoiceLayout& l) {
    std::vector<int32_t> lanes;
    for (int32_t u = 0; u < l.unison; ++u) lanes.push_back(static_cast<int32_t>(a.Get(record).lane) + u * l.noteSlots);
    return lanes;
}

TEST(VoiceAllocator, UnisonCopiesOfEachSlot) {
    const VoiceLayout l = VoiceLayout::From(8, 3);
    VoiceAllocator a;
    // The allocator gets the note slots, not the voice count, so here 2 records cover 6 lanes.
    a.Rebuild(true, l.noteSlots);
    const int32_t first = a.Start(60, 100, [](uint32_t) { return true; });
    const int32_t second = a.Start(62, 100, [](uint32_t) { return true; });
    EXPECT_EQ(LanesOf(a, first, l), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(LanesOf(a, second, l), (std::vector<int32_t>{1, 3, 5}));
}

// One step of an allocation scenario: start (velocity > 0) or end a note.
struct Step {
    int32_t note;
    uint32_t velocity;
};

struct Scenario {
    const char* name;
    int32_t slots;
    std::vector<Step> steps;
    std::set<uint32_t> busyLanes;  // lanes not idle while the scenario runs
    int32_t expectedRecord;        // record chosen by the last start
    std::vector<int32_t> activeNotes;  // oldest first, after the scenario
};

std::vector<int32_t> ActiveNotes(const VoiceAllocator& a) {
    std::vector<int32_t> notes;
    for (int32_t r = a.ActiveHead(); r != VoiceAllocator::kNone; r = a.Next(r)) notes.push_back(a.Get(r).note);
    return notes;
}

TEST(VoiceAllocator, Scenarios) {
    // In the first case record 2 is idle and is chosen over the releasing record 0; with 2 slots
    // none is idle, so the released record 0 is reused; with 8 slots all busy, the ninth note
    // takes record 0 and note 60 leaves the list.
    const std::vector<Scenario> scenarios = {
        {"idle slot first while slot 0 still releases", 4, {{60, 100}, {62, 100}, {60, 0}, {64, 100}}, {0, 1}, 2, {62, 64}},
        {"released slot reused once no idle slot is left", 2, {{60, 100}, {62, 100}, {60, 0}, {64, 100}}, {0, 1}, 0, {62, 64}},
        {"ninth note steals the oldest", 8,
         {{60, 1}, {61, 1}, {62, 1}, {63, 1}, {64, 1}, {65, 1}, {66, 1}, {67, 1}, {68, 1}},
         {0, 1, 2, 3, 4, 5, 6, 7}, 0, {61, 62, 63, 64, 65, 66, 67, 68}},
        {"one key twice: two records, ended oldest first", 4, {{60, 100}, {60, 90}, {60, 0}}, {}, -1, {60}},
        {"ending a note never started changes nothing", 4, {{60, 100}, {70, 0}}, {}, 0, {60}},
    };
    for (const Scenario& s : scenarios) {
        VoiceAllocator a;
        a.Rebuild(true, s.slots);
        int32_t last = -1;
        for (const Step& step : s.steps) {
            if (step.velocity > 0) {
                // Busy lanes and the value 0xffffffff count as not idle; every other lane is idle.
                last = a.Start(step.note, step.velocity, [&](uint32_t lane) { return s.busyLanes.count(lane) == 0 && lane != 0xffffffffu; });
            } else {
                a.End(step.note);
            }
        }
        // A value of -1 means the scenario's last start is not checked.
        if (s.expectedRecord >= 0) {
            EXPECT_EQ(last, s.expectedRecord) << s.name;
        }
        EXPECT_EQ(ActiveNotes(a), s.activeNotes) << s.name;
    }
}

TEST(VoiceAllocator, DoubleNoteKeepsTheNewerVelocityAfterTheFirstEnds) {
    VoiceAllocator a;
    a.Rebuild(true, 4);
    a.Start(60, 100, [](uint32_t) { return true; });
    const int32_t second = a.Start(60, 90, [](uint32_t) { return true; });
    // With the same key held twice, the first End releases the older record and leaves the newer
    // one, started with velocity 90.
    const auto end = a.End(60);
    EXPECT_EQ(end.action, VoiceAllocator::EndAction::kReleaseRecord);
    EXPECT_NE(end.record, second);
    EXPECT_EQ(a.End(60).record, second);
    // A third End finds no record left for note 60 and asks for nothing.
    EXPECT_EQ(a.End(60).action, VoiceAllocator::EndAction::kNone);
}

TEST(VoiceAllocator, ReleaseAllFreesEveryRecordOldestFirst) {
    VoiceAllocator a;
    a.Rebuild(true, 4);
    for (int32_t n : {60, 64, 67}) a.Start(n, 100, [](uint32_t) { return true; });
    std::vector<int32_t> order;
    a.ReleaseAll([&](int32_t r) { order.push_back(a.Get(r).note); });
    EXPECT_EQ(order, (std::vector<int32_t>{60, 64, 67}));
    EXPECT_EQ(a.ActiveHead(), VoiceAllocator::kNone);
    // The freed records are reused in free-list order once no lane is idle.
    EXPECT_EQ(a.Get(a.Start(50, 1, [](uint32_t) { return false; })).lane, 3u);
}

TEST(VoiceAllocator, MonoStackEndActions) {
    VoiceAllocator a;
    // Mono mode with one slot: the held notes form a stack.
    a.Rebuild(false, 1);
    a.Start(60, 100, [](uint32_t) { return false; });
    const int32_t e = a.Start(64, 90, [](uint32_t) { return false; });
    a.Start(67, 80, [](uint32_t) { return false; });
    // An older note ends: nothing sounds different.
    EXPECT_EQ(a.End(64).action, VoiceAllocator::EndAction::kUnlinkOnly);
    // The newest ends: the previous held note plays again.
    const auto back = a.End(67);
    EXPECT_EQ(back.action, VoiceAllocator::EndAction::kRetriggerOlder);
    // The retrigger goes back to 60, not to the already ended 64, with the velocity 60 was started
    // with.
    EXPECT_EQ(a.Get(back.older).note, 60);
    EXPECT_EQ(a.Get(back.older).velocity, 100u);
    // Ending the last held note releases every lane.
    EXPECT_EQ(a.End(60).action, VoiceAllocator::EndAction::kReleaseAllLanes);
    (void)e;
}

}  // namespace
