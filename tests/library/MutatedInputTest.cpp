// Mutated MIDI files and list files, from a fixed seed: whatever the bytes,
// the readers answer without reading outside their input (the sanitizer
// build runs these as parser tests).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Sandbox.h"
#include "SmfBytes.h"
#include "library/MidiFilePlayer.h"
#include "library/UserListFiles.h"

using ::halvo::test::MakeSmf;
using ::halvo::test::Sandbox;
using ::halvo::test::TrackBytes;

namespace {

// Checks every event the player sends. Each must be two or three bytes with a channel status byte
// from 0x80 to 0xEF, never system or meta data. It adds the status byte and the last byte into
// checksum and counts note-ons of non-zero velocity into notes. One Sink serves all rounds.
class Sink : public MidiFilePlayerListener {
public:
    void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t) override {
        ASSERT_TRUE(length == 2 || length == 3);
        ASSERT_TRUE(bytes[0] >= 0x80 && bytes[0] < 0xF0) << "no channel status";
        checksum += bytes[0] + bytes[length - 1];
        // Velocity 0 means note-off, so {0x90, 60, 0} adds nothing while {0x90, 60, 100} adds one.
        notes += (bytes[0] & 0xF0) == 0x90 && length == 3 && bytes[2] > 0 ? 1 : 0;
    }
    uint64_t checksum = 0;
    uint32_t notes = 0;
};

// Applies 1 to 6 random edits: an overwrite, a one-bit flip, a deletion, an insertion or a cut.
// Using value_type lets it mutate byte vectors and strings alike.
template <typename Bytes>
Bytes Mutate(Bytes bytes, std::mt19937& random) {
    const int edits = 1 + int(random() % 6);
    // Stops once the bytes are empty, since a position taken modulo a size of zero is undefined. A
    // cut at position 0 empties them.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = random() % bytes.size();
        switch (random() % 5) {
            case 0: bytes[at] = static_cast<typename Bytes::value_type>(random()); break;
            case 1: bytes[at] = static_cast<typename Bytes::value_type>(bytes[at] ^ (1u << (random() % 8))); break;
            case 2: bytes.erase(bytes.begin() + long(at)); break;
            case 3: bytes.insert(bytes.begin() + long(at), static_cast<typename Bytes::value_type>(random())); break;
            default: bytes.resize(at); break;
        }
    }
    return bytes;
}

TEST(MutatedInput, MidiFilesLoadAndPlaySafely) {
    Sandbox sandbox;
    // The seed holds a name, a tempo and a running-status note-on (62, 90 with no status byte). It
    // also holds a system-exclusive message, a two-byte program change, a controller and two
    // note-offs.
    const std::vector<uint8_t> seed = MakeSmf(96, TrackBytes()
                                                      .Name(0, "Seed")
                                                      .Tempo(0, 400000)
                                                      .Event(0, {0x90, 60, 100})
                                                      .Event(10, {62, 90})
                                                      .Event(0, {0xF0, 0x02, 0x01, 0xF7})
                                                      .Event(5, {0xC1, 4})
                                                      .Event(5, {0xB0, 1, 64})
                                                      .Event(20, {0x80, 60, 0})
                                                      .Event(0, {0x80, 62, 0})
                                                      .EndOfTrack(10)
                                                      .Get());
    std::mt19937 random(20240611u);
    Sink sink;
    int comparedRounds = 0;
    for (int round = 0; round < 600; ++round) {
        const auto path = sandbox.WriteFile("mutated.mid", Mutate(seed, random));
        MidiFilePlayer player;
        player.SetListener(&sink);
        // Even rounds loop and odd rounds do not.
        player.SetLoop(round % 2 == 0);
        if (!player.Load(path.string())) {
            continue;
        }
        player.Start();
        for (int block = 0; block < 40 && player.IsPlaying(); ++block) {
            player.Advance(block % 3 == 0 ? 4096 : 512);
        }
        if (player.IsLoop()) {
            continue;
        }
        // Played to its end, the track sounds the notes its report counted.
        SCOPED_TRACE(round);
        sink.notes = 0;
        // A near-zero sample rate with blocks of 0xFFFFFFFF makes each Advance span a very long
        // stretch of track time, so a finished track stops well within 1000 blocks.
        player.SetSampleRate(1.0e-6f);
        player.Start();
        for (int block = 0; block < 1000 && player.IsPlaying(); ++block) {
            player.Advance(0xFFFFFFFFu);
        }
        // Only rounds that stopped are compared: the note-ons heard must equal the note count the
        // file info reports.
        if (!player.IsPlaying()) {
            EXPECT_EQ(sink.notes, player.GetFileInfo().noteCount);
            ++comparedRounds;
        }
    }
    // Keeps the check from passing on almost no compared rounds.
    EXPECT_GT(comparedRounds, 50);
    SUCCEED() << sink.checksum;
}

TEST(MutatedInput, ListFilesParseSafely) {
    const std::string seed = pelm::synth::FormatUserList({{0, 3, "/home/u/Documents/PELM/Halvo/Presets/User/A.fxp"},
                                             {5, 1, "/opt/PELM/Halvo/Presets/Bank/B\xC3\xA9.fxp"},
                                             {127, 0, "C"}});
    std::mt19937 random(7u);
    size_t entries = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = Mutate(seed, random);
        // Parsed with true, every entry's index must stay in 0 to 127 whatever the mutation.
        // Parsed with false, only the entry count is tallied.
        for (const pelm::synth::UserListEntry& entry : pelm::synth::ParseUserList(text, true)) {
            ASSERT_GE(entry.index, 0);
            ASSERT_LT(entry.index, 128);
            ++entries;
        }
        entries += pelm::synth::ParseUserList(text, false).size();
    }
    EXPECT_GT(entries, 0u);
}

}  // namespace
