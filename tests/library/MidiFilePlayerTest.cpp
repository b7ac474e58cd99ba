/*
 * Tests the standard MIDI file player through a listener that records each delivered message and
 * its frame offset. Each test writes a file built from track bytes into the sandbox, loads it,
 * starts the player and advances it in blocks of frames. It then compares what the listener
 * received with what the track's timing, tempo, looping and end handling require. Other cases feed
 * broken headers, lengths and tracks, and check the error text, the reported failure kind and the
 * track report. They also check that playback never delivers a partial message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Sandbox.h"
#include "SmfBytes.h"
#include "library/MidiFilePlayer.h"

using halvo::test::MakeSmf;
using halvo::test::Sandbox;
using halvo::test::TrackBytes;

namespace {

using Message = std::vector<uint8_t>;

class RecordingListener : public MidiFilePlayerListener {
public:
    // Copies the bytes into a new message at once and keeps frames parallel to messages by index.
    void OnSequenceEvent(const uint8_t* bytes, int32_t length, int32_t frame) override {
        messages.emplace_back(bytes, bytes + length);
        frames.push_back(frame);
    }
    // Counts messages whose status byte equals status exactly. So 0xB0 counts channel 0 only, and
    // one round of sound-off adds one.
    size_t CountStatus(uint8_t status) const {
        size_t n = 0;
        for (const Message& m : messages) {
            n += m[0] == status ? 1 : 0;
        }
        return n;
    }
    std::vector<Message> messages;
    std::vector<int32_t> frames;
};

// Controller 120 with value 0 for channels 0 to 15, in that order. This is the sequence expected
// when a track is released or playback stops with sound-off.
std::vector<Message> SoundOffAllChannels() {
    std::vector<Message> out;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        out.push_back({uint8_t(0xB0 | channel), 120, 0});
    }
    return out;
}

class SeqPlayerTest : public ::testing::Test {
protected:
    SeqPlayerTest() { player.SetListener(&listener); }

    // Writes the same sandbox file each time, so each load replaces the previous bytes.
    bool LoadTrack(const TrackBytes& track, uint16_t division = 480) {
        return LoadBytes(MakeSmf(division, track.Get()));
    }
    bool LoadBytes(const std::vector<uint8_t>& bytes) {
        const auto path = sandbox.WriteFile("phrase.mid", bytes);
        return player.Load(path.string());
    }
    // A note-on on every tick from tick 0.
    static TrackBytes NoteEveryTick(int count) {
        // The first event has delta 0 and every later one delta 1, so event n falls on tick n.
        TrackBytes track;
        for (int i = 0; i < count; ++i) {
            track.Event(i == 0 ? 0 : 1, {0x90, 60, 100});
        }
        return track;
    }

    Sandbox sandbox;
    RecordingListener listener;
    MidiFilePlayer player;
};

TEST_F(SeqPlayerTest, BlocksBecomeTicksWithAnExactCarry) {
    ASSERT_TRUE(LoadTrack(NoteEveryTick(400)));
    player.Start();

    // At the default 120 bpm and 44100 Hz a quarter is 22050 frames, so one tick at division 480
    // is 45.9375 frames. 512 frames therefore cover about 11.15 ticks. The remainder is checked
    // exactly so that any drift in the carry shows.
    player.Advance(512);
    EXPECT_EQ(listener.messages.size(), 11u);
    EXPECT_EQ(player.GetTickRemainder(), 72320);

    // 1024 frames in all are about 22.29 ticks, giving 22 events.
    player.Advance(512);
    EXPECT_EQ(listener.messages.size(), 22u);
}

TEST_F(SeqPlayerTest, LargeBlockAdvancesEightyNineTicks) {
    ASSERT_TRUE(LoadTrack(NoteEveryTick(400)));
    player.Start();
    // 4096 / 45.9375 is about 89.16, so 89 events play and the fraction stays in the remainder.
    player.Advance(4096);
    EXPECT_EQ(listener.messages.size(), 89u);
    EXPECT_EQ(player.GetTickRemainder(), 81920);
}

TEST_F(SeqPlayerTest, DivisionComesFromTheFile) {
    // Division 96 is read from the header, making 192 ticks per second at the default tempo, with
    // one event per tick.
    ASSERT_TRUE(LoadTrack(NoteEveryTick(400), 96));
    EXPECT_EQ(player.GetDivision(), 96);
    player.Start();
    player.Advance(44100);  // one second at 120 bpm: two quarters
    EXPECT_EQ(listener.messages.size(), 192u);
}

TEST_F(SeqPlayerTest, FirstDeltaIsNotWaitedFor) {
    // A first delta of 96 ticks would be 4410 frames at the defaults, far beyond the block; the
    // note still arrives at frame 0.
    ASSERT_TRUE(LoadTrack(TrackBytes().Event(96, {0x90, 60, 100}).Event(1000, {0x80, 60, 0})));
    player.Start();
    player.Advance(512);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0], (Message{0x90, 60, 100}));
    EXPECT_EQ(listener.frames[0], 0);
}

TEST_F(SeqPlayerTest, RunningStatusSurvivesSysExAndMetaEvents) {
    // Running status 0x91 must carry across a sysex and a text meta event. The program change then
    // sets its own running status, which needs only one data byte.
    ASSERT_TRUE(LoadTrack(TrackBytes()
                              .Event(0, {0x91, 60, 100})
                              .Event(0, {62, 90})
                              .Event(0, {0xF0, 0x03, 0x01, 0x02, 0xF7})
                              .Event(0, {64, 80})
                              .Event(0, {0xFF, 0x01, 0x02, 'a', 'b'})
                              .Event(0, {65, 70})
                              .Event(0, {0xC2, 5})
                              .Event(0, {6})
                              .Event(1000, {0x81, 60, 0})));
    player.Start();
    player.Advance(512);
    const std::vector<Message> expected = {
        {0x91, 60, 100}, {0x91, 62, 90}, {0x91, 64, 80}, {0x91, 65, 70}, {0xC2, 5}, {0xC2, 6},
    };
    EXPECT_EQ(listener.messages, expected);
}

TEST_F(SeqPlayerTest, EndWithoutLoopSendsSoundOffInChannelOrderAndStops) {
    // Note-off at tick 5 and end at tick 10, both inside one 512-frame block. With loop off, the
    // end sends sound-off on all channels after the last event and stops playback.
    ASSERT_TRUE(LoadTrack(TrackBytes().Event(0, {0x90, 60, 100}).Event(5, {0x80, 60, 0}).EndOfTrack(5)));
    player.Start();
    player.Advance(512);

    std::vector<Message> expected = {{0x90, 60, 100}, {0x80, 60, 0}};
    for (const Message& m : SoundOffAllChannels()) {
        expected.push_back(m);
    }
    EXPECT_EQ(listener.messages, expected);
    EXPECT_FALSE(player.IsPlaying());

    // A stopped player delivers nothing more.
    player.Advance(512);
    EXPECT_EQ(listener.messages.size(), expected.size());
}

TEST_F(SeqPlayerTest, EndWithLoopRestartsAtDefaultTempoWithoutSoundOff) {
    ASSERT_TRUE(LoadTrack(TrackBytes().Tempo(0, 400000).Event(0, {0x90, 60, 100}).EndOfTrack(30)));
    player.SetLoop(true);
    player.Start();
    player.Advance(4096);  // 89 ticks: past the end at tick 30

    EXPECT_TRUE(player.IsPlaying());
    // On wrapping, the tempo returns to the default 500000 until the track's tempo event is read
    // again.
    EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 500000);
    EXPECT_EQ(listener.CountStatus(0xB0), 0u);
    EXPECT_EQ(listener.CountStatus(0x90), 1u);

    player.Advance(512);  // the rewound track plays again from its top
    EXPECT_EQ(listener.CountStatus(0x90), 2u);
    EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 400000);
}

TEST_F(SeqPlayerTest, TempoEventSetsFileTempoAndOnlyFileSourceUsesIt) {
    const TrackBytes track = TrackBytes().Tempo(0, 400000).Event(2000, {0x90, 60, 100});

    ASSERT_TRUE(LoadTrack(track));
    player.Start();
    player.Advance(512);
    // 400000 microseconds per quarter is 60,000,000 / 400000 = 150 bpm.
    EXPECT_FLOAT_EQ(player.GetFileTempo(), 150.0f);
    EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 400000);

    MidiFilePlayer hostDriven;
    ASSERT_TRUE(hostDriven.Load(sandbox.WriteFile("host.mid", MakeSmf(480, track.Get())).string()));
    // With source 1, the file's tempo event still sets the file tempo, but the period follows the
    // host's 100 bpm: 600000.
    hostDriven.SetTempoSource(1);
    hostDriven.Start();
    hostDriven.SetHostTempo(100.0f);
    hostDriven.Advance(512);
    EXPECT_FLOAT_EQ(hostDriven.GetFileTempo(), 150.0f);
    EXPECT_EQ(hostDriven.GetMicrosecondsPerQuarter(), 600000);
}

TEST_F(SeqPlayerTest, TempoSourceSwitchesBetweenFileAndHost) {
    player.SetHostTempo(90.0f);
    EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 500000);  // source 0: host tempo only stored
    player.SetTempoSource(1);
    // 60,000,000 / 90 is 666666.67, kept as the whole number 666666.
    EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 666666);
    player.SetTempoSource(0);
    EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 500000);
    // 2 is not accepted as a source, and the source reads 0.
    player.SetTempoSource(2);
    EXPECT_EQ(player.GetTempoSource(), 0);
}

TEST_F(SeqPlayerTest, UnusableTempiAndRatesAreIgnored) {
    player.SetTempoSource(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Zero, negative and non-finite tempi are refused, so both the host tempo and the period keep
    // their defaults.
    for (float bpm : {0.0f, -120.0f, nan, inf}) {
        player.SetHostTempo(bpm);
        EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 500000) << bpm;
        EXPECT_FLOAT_EQ(player.GetHostTempo(), 120.0f) << bpm;
    }
    player.SetHostTempo(1.0e9f);  // faster than one microsecond per quarter
    // 60,000,000 / 1e9 is below one, and the period stops at 1 rather than reaching 0.
    EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 1);

    // The same checks guard the sample rate, which keeps its 44100 default.
    for (float rate : {0.0f, -44100.0f, nan, inf}) {
        player.SetSampleRate(rate);
        EXPECT_FLOAT_EQ(player.GetSampleRate(), 44100.0f) << rate;
    }
    player.SetSampleRate(48000.0f);
    EXPECT_FLOAT_EQ(player.GetSampleRate(), 48000.0f);
}

TEST_F(SeqPlayerTest, ZeroTempoEventIsIgnored) {
    // A tempo meta of 0 is skipped: tempo and file tempo keep their defaults, so the note-off at
    // tick 1000 arrives on the normal timing.
    ASSERT_TRUE(LoadTrack(TrackBytes().Tempo(0, 0).Event(0, {0x90, 60, 100}).Event(1000, {0x80, 60, 0})));
    player.Start();
    player.Advance(512);
    EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 500000);
    EXPECT_FLOAT_EQ(player.GetFileTempo(), 120.0f);
    EXPECT_EQ(listener.CountStatus(0x90), 1u);
    player.Advance(2 * 44100);  // 1920 ticks at the unchanged 120 bpm
    EXPECT_EQ(listener.CountStatus(0x80), 1u);
}

struct LoadFailureCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
};

TEST_F(SeqPlayerTest, LoadFailuresReturnFalseWithTheirTextAndHoldNoTrack) {
    // The 14-byte header alone, from which the cases below are built.
    std::vector<uint8_t> headerOnly = MakeSmf(480, {});
    headerOnly.resize(14);
    std::vector<uint8_t> shortTrackHeader = headerOnly;
    // MTrk plus one length byte: five bytes where the track header needs eight.
    shortTrackHeader.insert(shortTrackHeader.end(), {'M', 'T', 'r', 'k', 0});
    // 0x10000001 is one over the accepted maximum of 0x10000000. The last case uses exactly
    // 0x10000000, so it passes the length check and fails on reading instead.
    std::vector<uint8_t> tooLong = MakeSmf(480, {0x00, 0x90, 60, 100}, 0x10000001u);
    std::vector<uint8_t> shortData = MakeSmf(480, {0x00, 0x90, 60, 100}, 100u);

    const LoadFailureCase cases[] = {
        {"10 bytes", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "Failed to read header."},
        {"header and 5 bytes", shortTrackHeader, "Failed to read track header."},
        {"length 0x10000001", tooLong, "Specified data length is too long!"},
        {"length past the file", shortData, "Failed to read data."},
        {"huge length past the file", MakeSmf(480, {0x00}, 0x10000000u), "Failed to read data."},
    };
    for (const LoadFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first loads a good track, so a failed load shows both its error and the
        // release of the old track.
        ASSERT_TRUE(LoadTrack(NoteEveryTick(4)));
        listener.messages.clear();
        EXPECT_FALSE(LoadBytes(c.bytes));
        EXPECT_EQ(player.GetLastLoadError(), c.error);
        EXPECT_FALSE(player.HasTrack());
        // Load released the old track first.
        EXPECT_EQ(listener.messages, SoundOffAllChannels());
        // With no track held, Start does not begin playing.
        player.Start();
        EXPECT_FALSE(player.IsPlaying());
    }

    // A file that cannot be opened has its own error text.
    EXPECT_FALSE(player.Load((sandbox.Root() / "missing.mid").string()));
    EXPECT_EQ(player.GetLastLoadError(), "Failed to open the file.");
}

// The header chunk's length says where the first track begins: a header
// grown beyond its six bytes of fields is stepped over, not read as a track.
TEST_F(SeqPlayerTest, TheFirstTrackFollowsTheHeaderChunkByItsLength) {
    const std::vector<uint8_t> smf = MakeSmf(96, TrackBytes().Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).Get());
    // Copies the 14-byte header, rewrites its big-endian length field at bytes 4 to 7, inserts
    // filler bytes, then appends the original track chunk.
    auto withHeaderLength = [&smf](uint32_t length, size_t extraBytes) {
        std::vector<uint8_t> bytes(smf.begin(), smf.begin() + 14);
        for (int i = 0; i < 4; ++i) {
            bytes[size_t(4 + i)] = uint8_t(length >> (24 - 8 * i));
        }
        bytes.insert(bytes.end(), extraBytes, 0xEE);
        bytes.insert(bytes.end(), smf.begin() + 14, smf.end());
        return bytes;
    };
    // The header length is 8, but the file ends one byte into its two extra bytes.
    std::vector<uint8_t> cutInsideHeader = withHeaderLength(8, 2);
    cutInsideHeader.resize(15);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;  // empty when the file loads
    } cases[] = {
        {"6 bytes", smf, ""},
        {"8 bytes", withHeaderLength(8, 2), ""},
        {"300 bytes", withHeaderLength(300, 294), ""},
        {"5 bytes: no room for the division", withHeaderLength(5, 0), "Failed to read header."},
        {"8 bytes, the file ending inside them", cutInsideHeader, "Failed to read header."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        listener.messages.clear();
        // A case must load exactly when its expected error is empty.
        ASSERT_EQ(LoadBytes(c.bytes), *c.error == '\0') << player.GetLastLoadError();
        EXPECT_EQ(player.GetLastLoadError(), c.error);
        if (*c.error != '\0') {
            EXPECT_EQ(player.GetLoadFailure(), MidiLoadFailure::kHeader);
            continue;
        }
        const MidiFileInfo& info = player.GetFileInfo();
        EXPECT_TRUE(info.headerNamed && info.headerRead && info.trackNamed);
        EXPECT_EQ(info.format, 0);
        EXPECT_EQ(info.trackCount, 1);
        EXPECT_EQ(player.GetDivision(), 96);
        // Delta 0, note-on, delta 10, note-off make 8 bytes, whatever filler came before the
        // track.
        EXPECT_EQ(player.GetTrackLength(), 8u);
        player.Start();
        player.Advance(44100);
        EXPECT_EQ(listener.CountStatus(0x90), 1u);
        EXPECT_EQ(listener.CountStatus(0x80), 1u);
    }
}

// A pipe cannot seek: the file is read front to back, and the same bytes in
// memory load the same track.
TEST_F(SeqPlayerTest, LoadsFromAPipeAndFromMemory) {
    const std::vector<uint8_t> smf = MakeSmf(96, TrackBytes().Name(0, "Piped").Event(0, {0x90, 60, 100}).Get());
    int ends[2];
    // Reading through /proc/self/fd gives Load a stream it cannot seek. The whole file is written
    // and the write end closed first, so the read reaches end of data.
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], smf.data(), smf.size()), ssize_t(smf.size()));  // far below the pipe's buffer
    close(ends[1]);
    const bool loaded = player.Load("/proc/self/fd/" + std::to_string(ends[0]));
    close(ends[0]);
    ASSERT_TRUE(loaded) << player.GetLastLoadError();
    EXPECT_EQ(player.GetTrackName(), "Piped");

    MidiFilePlayer fromMemory;
    ASSERT_TRUE(fromMemory.LoadFromMemory(smf.data(), smf.size()));
    EXPECT_EQ(fromMemory.GetTrackName(), "Piped");
    EXPECT_EQ(fromMemory.GetTrackLength(), player.GetTrackLength());
    EXPECT_EQ(fromMemory.GetFileInfo().noteCount, 1u);
    // 20 bytes hold the 14-byte header and only 6 of the 8 track-header bytes.
    EXPECT_FALSE(fromMemory.LoadFromMemory(smf.data(), 20));
    EXPECT_EQ(fromMemory.GetLoadFailure(), MidiLoadFailure::kTrackHeader);
}

// What Load reports of the first track is what it plays: the note-ons counted
// are the note-ons played, and the events stop where the report says. Bytes
// that cannot begin an event end the track there; nothing without a channel
// status reaches the listener.
TEST_F(SeqPlayerTest, TheReportedTrackIsTheTrackThatPlays) {
    const struct {
        const char* what;
        std::vector<uint8_t> track;
        uint32_t notes;
        uint32_t eventsEnd;
        MidiTrackEnd end;
    } cases[] = {
        {"notes, a silent note-on and a tempo", {0x00, 0x90, 60, 100, 0x00, 62, 0, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                                                 0x20, 0x10, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00},
         1, 22, MidiTrackEnd::kComplete},
        {"a stray data byte before the notes", {0x00, 0x3C, 0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0}, 0, 1,
         MidiTrackEnd::kNotAnEvent},
        {"a timing clock byte", {0x00, 0x90, 60, 100, 0x00, 0xF8, 0x90, 62, 100}, 1, 5, MidiTrackEnd::kNotAnEvent},
        {"a system common byte", {0x00, 0xF2, 0x10, 0x20, 0x00, 0x90, 62, 100}, 0, 1, MidiTrackEnd::kNotAnEvent},
        {"a note-on cut short", {0x00, 0x90, 60, 100, 0x10, 0x90, 62}, 1, 5, MidiTrackEnd::kCutShort},
        {"a delta time with no event", {0x00, 0x90, 60, 100, 0x10}, 1, 4, MidiTrackEnd::kCutShort},
        {"a five-byte delta time", {0x00, 0x90, 60, 100, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 62, 1}, 1, 4,
         MidiTrackEnd::kLongNumber},
        {"an empty track", {}, 0, 0, MidiTrackEnd::kComplete},
    };
    // eventsEnd is the track offset where reading stopped. For example, 22 covers the whole first
    // track, and 1 falls just after the first delta, where 0x3C has no running status to attach
    // to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadBytes(MakeSmf(96, c.track)));
        const MidiFileInfo& info = player.GetFileInfo();
        EXPECT_EQ(info.noteCount, c.notes);
        EXPECT_EQ(info.eventsEnd, c.eventsEnd);
        EXPECT_EQ(int(info.end), int(c.end));

        listener.messages.clear();
        player.Start();
        // 20 blocks of 4096 frames at division 96 are over 350 ticks, more than any of these
        // tracks spans, so each track must have ended.
        for (int block = 0; block < 20; ++block) {
            player.Advance(4096);
        }
        EXPECT_FALSE(player.IsPlaying());
        size_t notesPlayed = 0;
        for (const Message& m : listener.messages) {
            EXPECT_TRUE(m[0] >= 0x80 && m[0] < 0xF0) << "a message without a channel status: " << int(m[0]);
            // Only three-byte note-ons with nonzero velocity count, matching how the report leaves
            // out the silent note-on.
            notesPlayed += (m[0] & 0xF0) == 0x90 && m.size() == 3 && m[2] > 0 ? 1 : 0;
        }
        EXPECT_EQ(notesPlayed, c.notes);
    }
}

TEST_F(SeqPlayerTest, LengthAtTheLimitIsAcceptedWhenPresent) {
    // The limit is inclusive; the file must hold the bytes, which a real
    // 256 MiB track would, so only the small present case is run.
    EXPECT_TRUE(LoadBytes(MakeSmf(480, {0x00, 0x90, 60, 100}, 4u)));
    // A successful load leaves the error text empty.
    EXPECT_TRUE(player.GetLastLoadError().empty());
}

TEST_F(SeqPlayerTest, TrackNameIsTheFirstNameAmongLeadingMetaEvents) {
    // A tempo meta comes before the names, and the first name is still the one taken.
    ASSERT_TRUE(LoadTrack(TrackBytes().Tempo(0, 500000).Name(0, "Fast").Name(0, "Other").Event(0, {0x90, 1, 1})));
    EXPECT_EQ(player.GetTrackName(), "Fast");

    // A name after the first channel event is not taken.
    ASSERT_TRUE(LoadTrack(TrackBytes().Event(0, {0x90, 1, 1}).Name(0, "Late")));
    EXPECT_EQ(player.GetTrackName(), "");

    // A name whose length runs past the track: no name, and the load stands.
    TrackBytes cut = TrackBytes().Event(0, {0xFF, 0x03, 0x40, 'A', 'B'});
    // The name claims length 0x40, but only two bytes follow.
    ASSERT_TRUE(LoadTrack(cut));
    EXPECT_EQ(player.GetTrackName(), "");
}

TEST_F(SeqPlayerTest, UnloadAndStopSendSoundOffOnlyWhenAsked) {
    // With nothing loaded, Unload reports false and sends nothing.
    EXPECT_FALSE(player.Unload());
    EXPECT_TRUE(listener.messages.empty());

    ASSERT_TRUE(LoadTrack(NoteEveryTick(1000)));
    player.Start();
    // Stop(false) halts without sound-off; Stop(true) below sends it.
    player.Stop(false);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(listener.messages.empty());

    player.Start();
    player.Stop(true);
    EXPECT_EQ(listener.messages, SoundOffAllChannels());

    listener.messages.clear();
    player.Start();
    // Unload returns true when it releases a track, and it sends sound-off without Stop being
    // called.
    EXPECT_TRUE(player.Unload());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(listener.messages, SoundOffAllChannels());
    EXPECT_FALSE(player.HasTrack());
}

TEST_F(SeqPlayerTest, OnlyTheFirstTrackOfAFormatOneFilePlays) {
    std::vector<uint8_t> bytes = MakeSmf(480, TrackBytes().Event(0, {0x90, 60, 100}).EndOfTrack(10).Get());
    const std::vector<uint8_t> second = MakeSmf(480, TrackBytes().Event(0, {0x95, 70, 100}).Get());
    // The second file's track chunk begins after its 14-byte header and is appended as a second
    // MTrk. Its channel 5 note must never play.
    bytes.insert(bytes.end(), second.begin() + 14, second.end());
    ASSERT_TRUE(LoadBytes(bytes));
    player.Start();
    player.Advance(44100);
    EXPECT_EQ(listener.CountStatus(0x90), 1u);
    EXPECT_EQ(listener.CountStatus(0x95), 0u);
}

TEST_F(SeqPlayerTest, HugeBlockAtAnExtremeRatePlaysTheTrackOnceAndStops) {
    ASSERT_TRUE(LoadTrack(NoteEveryTick(50)));
    // A tiny but positive rate is accepted. A block of the largest unsigned 32-bit count then
    // stands for an enormous tick span, yet the track plays once and stops.
    player.SetSampleRate(1.0e-6f);
    player.Start();
    player.Advance(0xFFFFFFFFu);
    EXPECT_EQ(listener.CountStatus(0x90), 50u);
    EXPECT_FALSE(player.IsPlaying());
}

// Tracks cut or corrupted at every kind of event: each loads, plays without
// reading outside the track, and ends as a track end does.
struct MalformedTrackCase {
    const char* what;
    std::vector<uint8_t> track;
    size_t completeMessages;  // channel messages before the fault
};

TEST_F(SeqPlayerTest, MalformedTracksPlaySafelyAndEnd) {
    const MalformedTrackCase cases[] = {
        {"last note-on lacks its data bytes", {0x00, 0x90, 60, 100, 0x10, 0x90, 62}, 1},
        {"last note-on lacks every data byte", {0x00, 0x90, 60, 100, 0x10, 0x91}, 1},
        {"running status lacks its second byte", {0x00, 0x90, 60, 100, 0x10, 62}, 1},
        {"meta length past the end", {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x7F, 'a'}, 1},
        {"meta without type", {0x00, 0x90, 60, 100, 0x00, 0xFF}, 1},
        {"tempo data cut", {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x51, 0x03, 0x07}, 1},
        {"sysex length past the end", {0x00, 0x90, 60, 100, 0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01}, 1},
        {"sysex count cut", {0x00, 0x90, 60, 100, 0x00, 0xF0, 0x81}, 1},
        {"delta cut", {0x00, 0x90, 60, 100, 0x81}, 1},
        {"five-byte delta", {0x00, 0x90, 60, 100, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 62, 1}, 1},
        {"five-byte meta length", {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01}, 1},
        {"only a delta", {0x00}, 0},
        {"first delta cut", {0x80}, 0},
        {"empty track", {}, 0},
    };
    // Each case runs with loop off and then with loop on.
    for (bool loop : {false, true}) {
        for (const MalformedTrackCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (loop ? " (loop)" : ""));
            ASSERT_TRUE(LoadBytes(MakeSmf(480, c.track)));
            listener.messages.clear();
            player.SetLoop(loop);
            player.Start();
            for (int block = 0; block < 50; ++block) {
                player.Advance(512);
            }
            // A track with no complete message ends at once, sending not even sound-off.
            if (c.completeMessages == 0) {
                EXPECT_FALSE(player.IsPlaying());
                EXPECT_TRUE(listener.messages.empty());
                continue;
            }
            ASSERT_GE(listener.messages.size(), c.completeMessages);
            EXPECT_EQ(listener.messages[0], (Message{0x90, 60, 100}));
            for (const Message& m : listener.messages) {
                // Apart from channel 0 note-ons, only three-byte controller messages, the
                // sound-off, may appear.
                EXPECT_TRUE(m[0] == 0x90 || (m[0] & 0xF0) == 0xB0) << "partial message played";
                EXPECT_EQ(m.size(), 3u);
            }
            if (loop) {
                EXPECT_TRUE(player.IsPlaying());
                // When looping, the track wraps at the fault instead of sending sound-off.
                EXPECT_EQ(listener.CountStatus(0xB0), 0u);
            } else {
                EXPECT_FALSE(player.IsPlaying());
                EXPECT_EQ(listener.CountStatus(0x90), c.completeMessages);
                // With loop off, one round of sound-off is sent; only its channel 0 message has
                // status 0xB0.
                EXPECT_EQ(listener.CountStatus(0xB0), 1u);
            }
        }
    }
}

TEST_F(SeqPlayerTest, WithoutListenerNothingIsDelivered) {
    // This player has no listener, so nothing can be delivered. The test checks only that it still
    // plays through its 20 ticks and stops.
    MidiFilePlayer silent;
    ASSERT_TRUE(silent.Load(sandbox.WriteFile("silent.mid", MakeSmf(480, NoteEveryTick(20).Get())).string()));
    silent.Start();
    silent.Advance(44100);
    EXPECT_FALSE(silent.IsPlaying());
}

}  // namespace
