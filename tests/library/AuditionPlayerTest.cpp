/*
 * Tests the factory audition player against a fake engine processor that logs every MIDI, reset,
 * lock and unlock call it receives. The fixture wires the player to the fake and writes phrase
 * files into the sandboxed common folder. Each test drives selection, Start, Advance and Stop,
 * then checks the logged calls and their order. The catalogue is checked by counts, labels and
 * names, and selection by the resulting phrase number. Threading is checked by whether each engine
 * call came with the plug-in mutex already held and without a lock request of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Sandbox.h"
#include "SmfBytes.h"
#include "library/AuditionPhrases.h"
#include "library/AuditionPlayer.h"

using namespace pelm::synth;
using ::halvo::test::MakeSmf;
using ::halvo::test::Sandbox;
using ::halvo::test::TrackBytes;

namespace {

// Records every call in order, with the lock flag and whether the plug-in
// mutex was held at that moment. The mutex is not recursive, as the plug-in's.
class FakeMidiProcessor : public AuditionMidiProcessor {
public:
    // One logged call. bytes stays empty for reset, lock and unlock. held is the mutex state when
    // the call was made, which lets the locking test prove that MIDI and reset happen inside a
    // lock.
    struct Call {
        std::string what;  // "midi", "reset", "lock", "unlock"
        std::vector<uint8_t> bytes;
        int32_t frame = 0;
        bool lockFlag = false;
        bool held = false;
    };

    // The engine interface always takes three data values, so a two-byte message is logged with a
    // trailing zero byte.
    void ReceiveAuditionMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t frame, bool lock) override {
        calls.push_back({"midi", {status, data1, data2}, frame, lock, held});
    }
    void ReceiveAuditionMidiUnused(uint8_t, uint8_t, uint8_t, int32_t, bool) override {}
    void ResetAuditionMidi(bool lock) override { calls.push_back({"reset", {}, 0, lock, held}); }
    // ready lets a test make the engine refuse sequence events.
    bool IsAuditionMidiReady() override { return ready; }
    void LockAuditionMidi() override {
        // try_lock is used rather than lock because a second lock while held would deadlock the
        // test. Instead it is flagged in recursiveLock and nothing is logged.
        if (!mutex.try_lock()) {
            recursiveLock = true;
            return;
        }
        held = true;
        calls.push_back({"lock", {}, 0, false, true});
    }
    void UnlockAuditionMidi() override {
        held = false;
        mutex.unlock();
        calls.push_back({"unlock", {}, 0, false, false});
    }

    // Returns only the MIDI payloads, in order, dropping reset and lock records, so tests can
    // compare them against literal message lists.
    std::vector<std::vector<uint8_t>> Midi() const {
        std::vector<std::vector<uint8_t>> out;
        for (const Call& c : calls) {
            if (c.what == "midi") {
                out.push_back(c.bytes);
            }
        }
        return out;
    }

    std::vector<Call> calls;
    std::mutex mutex;
    bool held = false;
    bool ready = true;
    bool recursiveLock = false;
};

// The four messages Start sends before any phrase note, in this order. Tests compare the logged
// MIDI against this list exactly.
const std::vector<std::vector<uint8_t>> kNeutralControls = {
    {0xE0, 0x00, 0x40}, {0xB0, 1, 0}, {0xB0, 64, 0}, {0xB0, 208, 0}};

class AuditionPlayerTest : public ::testing::Test {
protected:
    // Every test starts with the player wired to the fake; the unwired case builds its own player.
    AuditionPlayerTest() { player.SetMidiProcessor(&processor); }

    // Writes a one-track file at division 480 under the sandbox's common folder, named by the
    // phrase's table entry, which is where the player looks for phrase files.
    void WritePhrase(int32_t phrase, const TrackBytes& track) const {
        sandbox.WriteFile(std::filesystem::path("common") / "PELM" / "Halvo" / "MIDI" / AuditionPhraseTable[phrase],
                          MakeSmf(480, track.Get()));
    }
    // Note-on at tick 0, its note-off 240 ticks later and the end of track 240 ticks after that,
    // so the phrase lasts one quarter at division 480.
    static TrackBytes OneNote(uint8_t key) {
        return TrackBytes().Event(0, {0x90, key, 100}).Event(240, {0x80, key, 0}).EndOfTrack(240);
    }

    Sandbox sandbox;
    FakeMidiProcessor processor;
    FactoryAuditionPlayer player{"Halvo"};
};

TEST_F(AuditionPlayerTest, CatalogueTables) {
    EXPECT_EQ(player.GetTotalPhraseCount(), 92);
    EXPECT_EQ(player.GetCategoryCount(), 12);
    // The running sums give each category's first phrase number: 0, 8, 17, 27, 37, 47, 53, 58, 65,
    // 69, 81 and 87.
    const int32_t counts[] = {8, 9, 10, 10, 10, 6, 5, 7, 4, 12, 6, 5};
    int32_t total = 0;
    for (int32_t c = 0; c < 12; ++c) {
        EXPECT_EQ(player.GetPhraseCount(c), counts[c]) << c;
        total += counts[c];
    }
    EXPECT_EQ(total, 92);
    // Out-of-range categories report zero phrases rather than failing.
    EXPECT_EQ(player.GetPhraseCount(12), 0);
    EXPECT_EQ(player.GetPhraseCount(-1), 0);

    // Category 2 begins at 8 + 9 = 17, so its first label carries 17.
    EXPECT_EQ(player.GetPhraseLabel(2, 0), "17: Bass & Chord");
    EXPECT_EQ(player.GetPhraseLabel(12, 0), "");
    // Names are a separate table from labels and file names: phrase 75 has the name Harmonic, the
    // label Harmony and the file Harmony.mid.
    EXPECT_EQ(player.GetPhraseName(17), "Bass&Chord");
    EXPECT_EQ(player.GetPhraseName(75), "Harmonic");
    // Category 9 begins at 69, so its index 6 is phrase 75.
    EXPECT_EQ(player.GetPhraseLabel(9, 6), "75: Harmony");
    // Numbers outside 0 to 91 give the placeholder name.
    EXPECT_EQ(player.GetPhraseName(92), "N/A");
    EXPECT_EQ(player.GetPhraseName(-1), "N/A");
    EXPECT_STREQ(AuditionPhraseTable[59], "Cmaj7.mid");
    EXPECT_STREQ(AuditionPhraseTable[60], "Cmin7 9.mid");
    EXPECT_STREQ(AuditionPhraseTable[17], "Bass&Chord.mid");
    EXPECT_STREQ(AuditionPhraseTable[75], "Harmony.mid");
    EXPECT_EQ(player.GetCategoryName(11), "Drum/SE");

    std::set<std::string> files;
    // Each label must start with its zero-padded number and a colon. Four chars hold the two
    // digits and the terminator for every p below 92.
    for (int32_t p = 0; p < 92; ++p) {
        files.insert(AuditionPhraseTable[p]);
        char number[4];
        std::snprintf(number, sizeof number, "%02d", p);
        EXPECT_EQ(std::string(AuditionPhraseLabels[p]).substr(0, 4), std::string(number) + ": ") << p;
    }
    // All 92 file names are distinct, so no two phrases share a file.
    EXPECT_EQ(files.size(), 92u);

    // Category 7 begins at 58, so the reverse lookup gives index 0.
    player.SelectPhraseNumber(58, false);
    int32_t category = -1;
    int32_t index = -1;
    player.GetCategoryAndIndex(category, index);
    EXPECT_EQ(category, 7);
    EXPECT_EQ(index, 0);
}

TEST_F(AuditionPlayerTest, DefaultCategoryOfEachSoundType) {
    const struct {
        int32_t typeId;
        int32_t category;
    } cases[] = {{-1, 5}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7},
                 {8, 8},  {9, 9}, {10, 10}, {11, 11}, {12, 11}, {13, 5}, {99, 5}, {-2, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(AuditionPlayer::GetDefaultCategory(c.typeId), c.category) << c.typeId;
    }

    // Type 12 maps to category 11, which begins at 87. Type -1 maps to category 5, which begins at
    // 47.
    player.SelectPhrase(AuditionPlayer::GetDefaultCategory(12), 0, false);
    EXPECT_EQ(player.GetCurrentPhrase(), 87);
    EXPECT_EQ(player.GetPhraseName(87), "C2 Fourth");
    player.SelectPhrase(AuditionPlayer::GetDefaultCategory(-1), 0, false);
    EXPECT_EQ(player.GetCurrentPhrase(), 47);
    EXPECT_EQ(player.GetPhraseName(47), "Big");
}

TEST_F(AuditionPlayerTest, SelectionChecksOnlyTheNumberAndHonoursTheLock) {
    // Category 0 holds only 8 phrases, yet index 9 is taken, because only the resulting number 9
    // is range-checked.
    player.SelectPhrase(0, 9, false);
    EXPECT_EQ(player.GetCurrentPhrase(), 9);
    player.SelectPhrase(11, 5, false);  // 92: out of range
    EXPECT_EQ(player.GetCurrentPhrase(), 9);
    player.SelectPhraseNumber(-1, false);
    EXPECT_EQ(player.GetCurrentPhrase(), 9);

    // While locked, selections through either call are ignored, and unlocking does not apply a
    // selection that was refused.
    player.SetPhraseLocked(true);
    player.SelectPhrase(AuditionPlayer::GetDefaultCategory(1), 0, false);
    player.SelectPhraseNumber(30, true);
    EXPECT_EQ(player.GetCurrentPhrase(), 9);
    player.SetPhraseLocked(false);
    EXPECT_EQ(player.GetCurrentPhrase(), 9);
    EXPECT_FALSE(player.IsPhraseLocked());
}

TEST_F(AuditionPlayerTest, StartSendsNeutralControlsThenPlaysTheLoopedPhrase) {
    WritePhrase(3, OneNote(64));
    // A selection with lock true takes the processor's mutex before anything else.
    player.SelectPhraseNumber(3, true);
    EXPECT_TRUE(processor.calls.front().what == "lock");
    processor.calls.clear();

    // Start sends the neutral controls at once; the phrase's own notes wait for Advance.
    player.Start(true);
    EXPECT_TRUE(player.IsPlaying());
    std::vector<std::vector<uint8_t>> expected = kNeutralControls;
    EXPECT_EQ(processor.Midi(), expected);

    // The phrase's note-on sits at tick 0, so the first block delivers it.
    player.Advance(512);
    expected.push_back({0x90, 64, 100});
    EXPECT_EQ(processor.Midi(), expected);
    // These blocks run far past the one-quarter phrase. The player keeps playing and re-sending
    // notes only because its sequencer loops.
    for (int i = 0; i < 200; ++i) {
        player.Advance(512);
    }
    EXPECT_TRUE(player.IsPlaying());  // looped: never ends by itself
    EXPECT_GT(processor.Midi().size(), 10u);
}

TEST_F(AuditionPlayerTest, ReselectingWhilePlayingResetsThenStartsTheNewPhrase) {
    WritePhrase(0, OneNote(60));
    WritePhrase(1, OneNote(72));
    player.SelectPhraseNumber(0, true);
    player.Start(true);
    player.Advance(512);
    processor.calls.clear();

    // Reselecting while playing must log lock and then reset first, and unlock last. Between them,
    // apart from controller-120 messages, only the neutral controls may appear.
    player.SelectPhraseNumber(1, true);
    std::vector<std::string> order;
    std::vector<std::vector<uint8_t>> midi;
    for (const auto& call : processor.calls) {
        order.push_back(call.what);
        if (call.what == "midi" && (call.bytes[0] & 0xF0) == 0xB0 && call.bytes[1] == 120) {
            continue;  // the old phrase's sound-off as it is unloaded
        }
        if (call.what == "midi") {
            midi.push_back(call.bytes);
        }
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "lock");
    EXPECT_EQ(order[1], "reset");
    EXPECT_EQ(order.back(), "unlock");
    EXPECT_EQ(midi, kNeutralControls);

    processor.calls.clear();
    // The new phrase plays from its top: only its note-on arrives, with nothing from the old
    // phrase.
    player.Advance(512);
    EXPECT_EQ(processor.Midi(), (std::vector<std::vector<uint8_t>>{{0x90, 72, 100}}));
}

TEST_F(AuditionPlayerTest, MissingPhraseFileLeavesThePlayerSilent) {
    // No file was written for phrase 20, so loading it fails.
    player.SelectPhraseNumber(20, true);
    processor.calls.clear();
    // Start still sends the neutral controls, but nothing plays and later blocks add nothing.
    player.Start(true);
    EXPECT_EQ(processor.Midi(), kNeutralControls);
    EXPECT_FALSE(player.IsPlaying());
    player.Advance(44100);
    EXPECT_EQ(processor.Midi(), kNeutralControls);
}

TEST_F(AuditionPlayerTest, LockedOperationsHoldThePluginMutexOnceAndCallInsideWithoutLock) {
    WritePhrase(0, OneNote(60));
    WritePhrase(1, OneNote(62));
    player.SelectPhraseNumber(0, true);
    player.Start(true);
    player.SelectPhraseNumber(1, true);
    // Each of the four operations with lock true takes the mutex once. Nested engine calls must
    // pass lock false and find the mutex held; a second lock attempt would set recursiveLock.
    player.Stop(true);
    EXPECT_FALSE(processor.recursiveLock);
    int locks = 0;
    for (const auto& call : processor.calls) {
        if (call.what == "lock") {
            ++locks;
        }
        if (call.what == "midi" || call.what == "reset") {
            EXPECT_FALSE(call.lockFlag);
            EXPECT_TRUE(call.held) << call.what;
        }
    }
    EXPECT_EQ(locks, 4);
    EXPECT_FALSE(processor.held);

    // The plug-in's own selection already holds the mutex: nothing taken.
    processor.calls.clear();
    // With lock false the caller is taken to hold the mutex already, so no lock is logged and
    // every engine call passes false.
    player.Start(false);
    player.SelectPhraseNumber(0, false);
    player.Stop(false);
    for (const auto& call : processor.calls) {
        EXPECT_NE(call.what, "lock");
        EXPECT_FALSE(call.lockFlag);
    }
}

TEST_F(AuditionPlayerTest, StopResetsOnlyWhilePlaying) {
    WritePhrase(0, OneNote(60));
    // The phrase is loaded but not started, so Stop with lock true sends no reset.
    player.SelectPhraseNumber(0, false);
    player.Stop(true);
    for (const auto& call : processor.calls) {
        EXPECT_NE(call.what, "reset");
    }
    player.Start(false);
    processor.calls.clear();
    // Once playing, Stop logs exactly lock, reset and unlock, with no MIDI of its own.
    player.Stop(true);
    ASSERT_EQ(processor.calls.size(), 3u);
    EXPECT_EQ(processor.calls[1].what, "reset");
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(processor.Midi().empty());  // no sound-off of the sequencer's own
}

TEST_F(AuditionPlayerTest, SequenceEventsPassUnchangedOnlyWhenTheEngineIsReady) {
    const uint8_t note[] = {0x93, 61, 90};
    const uint8_t program[] = {0xC0, 7};
    // Sequencer events reach the engine byte for byte with lock false; shorter messages are padded
    // with zero.
    player.OnSequenceEvent(note, 3, 0);
    player.OnSequenceEvent(program, 2, 0);
    ASSERT_EQ(processor.calls.size(), 2u);
    EXPECT_EQ(processor.calls[0].bytes, (std::vector<uint8_t>{0x93, 61, 90}));
    EXPECT_FALSE(processor.calls[0].lockFlag);
    EXPECT_EQ(processor.calls[1].bytes, (std::vector<uint8_t>{0xC0, 7, 0}));

    // When the engine reports it is not ready, events are dropped.
    processor.ready = false;
    player.OnSequenceEvent(note, 3, 0);
    EXPECT_EQ(processor.calls.size(), 2u);

    // A player with no processor ignores events and cannot start.
    FactoryAuditionPlayer unwired("Halvo");
    unwired.OnSequenceEvent(note, 3, 0);
    unwired.Start(true);
    EXPECT_FALSE(unwired.IsPlaying());
}

TEST_F(AuditionPlayerTest, HostTempoAndSampleRateDriveThePhrase) {
    // The audition sequencer follows the host tempo (source 1) and loops.
    EXPECT_EQ(player.GetSequencer().GetTempoSource(), 1);
    EXPECT_TRUE(player.GetSequencer().IsLoop());
    player.SetTempo(60.0f);
    // 60 bpm gives 60,000,000 / 60 = 1,000,000 microseconds per quarter.
    EXPECT_EQ(player.GetSequencer().GetMicrosecondsPerQuarter(), 1000000);
    player.SetSampleRate(96000.0f);
    EXPECT_FLOAT_EQ(player.GetSequencer().GetSampleRate(), 96000.0f);
    // The phrase folder is built from the common data root, the product name given at construction
    // and MIDI.
    EXPECT_EQ(player.GetPhraseFolder(), (sandbox.CommonData() / "PELM" / "Halvo" / "MIDI").string());
}

}  // namespace
