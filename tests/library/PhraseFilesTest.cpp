// The generated audition phrases of this build tree: every file of the table
// exists, loads, and plays notes whose every note-on is matched by a note-off
// within one pass of the loop.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "library/AuditionPhrases.h"
#include "library/MidiFilePlayer.h"

using namespace pelm::synth;

namespace {

// Counts only three-byte messages. A note-on with velocity above 0 raises its key's count, and a
// note-off (0x80, or 0x90 with velocity 0) lowers it. Controller 120 counts as a sound-off, and
// two-byte messages are ignored.
class NoteCounter : public MidiFilePlayerListener {
public:
    void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t) override {
        const uint8_t kind = bytes[0] & 0xF0;
        if (length != 3) {
            return;
        }
        if (kind == 0x90 && bytes[2] > 0) {
            ++noteOns;
            // A second note-on on a held key counts as restruck: key 60 struck twice before
            // release gives sounding[60] = 2 and restruck = 1.
            if (sounding[bytes[1]]++ > 0) {
                ++restruck;
            }
        } else if (kind == 0x80 || (kind == 0x90 && bytes[2] == 0)) {
            ++noteOffs;
            // An off for a key that is not sounding is counted as stray and never drives the count
            // below zero.
            if (sounding[bytes[1]] == 0) {
                ++strayOffs;
            } else {
                --sounding[bytes[1]];
            }
        } else if (kind == 0xB0 && bytes[1] == 120) {
            ++soundOffs;
        }
    }
    // Total of open note-ons over all keys.
    int StillSounding() const {
        int n = 0;
        for (int count : sounding) {
            n += count;
        }
        return n;
    }

    // Open note-ons per key number, 0 to 127.
    std::array<int, 128> sounding{};
    int noteOns = 0;
    int noteOffs = 0;
    int restruck = 0;
    int strayOffs = 0;
    int soundOffs = 0;
};

TEST(PhraseFiles, EveryPhrasePlaysMatchedNotesWithinOneLoop) {
    const std::filesystem::path folder = HALVO_AUDITION_PHRASE_DIR;
    for (int32_t phrase = 0; phrase < kAuditionPhraseCount; ++phrase) {
        SCOPED_TRACE(AuditionPhraseTable[phrase]);
        NoteCounter counter;
        MidiFilePlayer player;
        player.SetListener(&counter);
        ASSERT_TRUE(player.Load((folder / AuditionPhraseTable[phrase]).string())) << player.GetLastLoadError();
        // Every phrase must be written at 480 ticks per quarter note.
        EXPECT_EQ(player.GetDivision(), 480);
        EXPECT_EQ(player.GetTrackName(), AuditionPhraseNames[phrase]);

        player.Start();
        // One pass without loop: the sequencer stops at the track's end.
        int blocks = 0;
        // The 100000-block cap ends the loop even if playback never stops; the IsPlaying check
        // below then fails.
        while (player.IsPlaying() && blocks < 100000) {
            player.Advance(512);
            ++blocks;
        }
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_GT(player.GetFileTempo(), 40.0f);
        EXPECT_LT(player.GetFileTempo(), 200.0f);
        EXPECT_GE(counter.noteOns, 1);
        EXPECT_EQ(counter.noteOns, counter.noteOffs);
        EXPECT_EQ(counter.restruck, 0);
        EXPECT_EQ(counter.strayOffs, 0);
        EXPECT_EQ(counter.StillSounding(), 0);
        EXPECT_EQ(counter.soundOffs, 16);  // only the end-of-track sound-off
    }
}

// After the first 512-sample block, each chord phrase must sound every key of its chord exactly
// once and nothing else. So all of its note-ons fall at the very start.
TEST(PhraseFiles, ChordHoldPhrasesHoldTheirChords) {
    const std::filesystem::path folder = HALVO_AUDITION_PHRASE_DIR;
    const struct {
        const char* file;
        std::vector<uint8_t> keys;
    } cases[] = {
        {"Cmaj7.mid", {60, 64, 67, 71}},
        {"Cmin7 9.mid", {60, 63, 67, 70, 74}},
        {"Cmin7.mid", {60, 63, 67, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        NoteCounter counter;
        MidiFilePlayer player;
        player.SetListener(&counter);
        ASSERT_TRUE(player.Load((folder / c.file).string()));
        player.Start();
        player.Advance(512);
        for (uint8_t key : c.keys) {
            EXPECT_EQ(counter.sounding[key], 1) << int(key);
        }
        EXPECT_EQ(counter.StillSounding(), int(c.keys.size()));
    }
}

}  // namespace
