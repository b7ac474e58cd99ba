// The plug-in with its real sound library and audition player: what the host
// and the browser see of the library, program changes through the library's
// slots, sound selection, and the audition player's MIDI into the synthesizer
// under the plug-in mutex.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "LibraryRig.h"
#include "library/AuditionPhrases.h"
#include "library/HalvoBrowserDatasource.h"

namespace halvo::test {
namespace {

using pelm::synth::AuditionPlayer;
using pelm::synth::SoundDatasource;
using pelm::synth::FactoryAuditionPlayer;
using pelm::synth::halvo::HalvoBrowserDatasource;

// One note 60 held for a quarter, format 0, 480 ticks per quarter.
std::vector<uint8_t> OneNotePhrase() {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,  //
          'M', 'T', 'r', 'k', 0, 0, 0, 13,                          //
          0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
}

class LibraryPortsTest : public LibrarySandboxTest {};

TEST_F(LibraryPortsTest, HostAndBrowserSeeTheSoundsOfThePresetFolders) {
  FactorySound("Bass", "b");
  FactorySound("Bass", "c");
  UserSound("Mine", "A");
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);

  SoundDatasource* library = plugin->GetSoundDatasource();
  ASSERT_NE(dynamic_cast<HalvoBrowserDatasource*>(library), nullptr);
  ASSERT_EQ(library->GetSoundCount(), 3);
  EXPECT_EQ(host->effect()->numPrograms, 3);
  EXPECT_EQ(plugin->GetSoundCount(), 3);
  pelm::synth::SoundInfoRecord record;
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(library->GetSoundInfo(i, record));
    EXPECT_EQ(host->GetString(effGetProgramNameIndexed, i), record.name);
  }
  // The user sound "A" comes first in the host's program list, ahead of the factory sounds "b" and
  // "c".
  EXPECT_EQ(host->GetString(effGetProgramNameIndexed, 0), "A");
}

TEST_F(LibraryPortsTest, AuditionPlayerIsTheProductsAndPlaysIntoThisPlugin) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  auto* player = dynamic_cast<FactoryAuditionPlayer*>(plugin->GetAuditionPlayer());
  ASSERT_NE(player, nullptr);
  // The player sends its MIDI to this plug-in itself, and takes its phrases from the product's
  // common MIDI folder.
  EXPECT_EQ(player->GetMidiProcessor(), static_cast<pelm::synth::AuditionMidiProcessor*>(plugin));
  EXPECT_EQ(player->GetPhraseFolder(), (CommonProduct() / "MIDI").string());
}

TEST_F(LibraryPortsTest, FirstStartCreatesTheUserFolderAndKeepsOneHostProgram) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(UserPresets() / "User"));
  EXPECT_EQ(plugin->GetSoundCount(), 0);
  // With an empty library the host is still shown one program, and no program change number maps
  // to a sound.
  EXPECT_EQ(host->effect()->numPrograms, 1);
  pelm::synth::SoundLibraryPort* port = plugin->GetSoundLibraryPort();
  for (int program : {0, 64, 127}) EXPECT_EQ(port->GetProgramChangeEntry(program), -1);
}

TEST_F(LibraryPortsTest, ProgramChangeLoadsTheSoundOfItsSlot) {
  FactorySound("Keys", "a", 3);
  FactorySound("Keys", "b", 3);
  FactorySound("Keys", "c", 3);
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  // Maps program change 5 to sound 2 in the library's program-change list.
  plugin->GetSoundDatasource()->GetIdList(SoundDatasource::kProgramChangeList).SetAt(5, 2);

  // Program change 5 on the first channel loads sound 2, whose name is "c".
  host->SendMidi({{{0xC0, 5, 0}, 0}});
  EXPECT_EQ(plugin->getProgram(), 2);
  EXPECT_EQ(pelm::synth::FieldText(plugin->GetEditBuffer().name), "c");

  // Slot 6 has no entry, so the change is ignored and program 2 stays.
  host->SendMidi({{{0xC0, 6, 0}, 0}});  // an empty slot
  EXPECT_EQ(plugin->getProgram(), 2);
}

TEST_F(LibraryPortsTest, SelectSoundLoadsInsideTheListAndIgnoresTheRest) {
  FactorySound("Keys", "a", 1);
  FactorySound("Keys", "b", 1);
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  plugin->SelectSound(1);
  EXPECT_EQ(plugin->GetCurrentSoundIndex(), 1);
  EXPECT_EQ(pelm::synth::FieldText(plugin->GetEditBuffer().name), "b");

  const pelm::synth::ProgramRecord before = plugin->GetEditBuffer();
  // -1, the count 2, and 1000 all fall outside the two sounds. Each leaves the index and the edit
  // buffer byte-identical.
  for (int32_t outside : {-1, 2, 1000}) {
    plugin->SelectSound(outside);
    EXPECT_EQ(plugin->GetCurrentSoundIndex(), 1) << outside;
    EXPECT_EQ(std::memcmp(&before, &plugin->GetEditBuffer(), sizeof before), 0) << outside;
  }
}

TEST_F(LibraryPortsTest, PhrasePlaysIntoTheEngineAndStopResetsIt) {
  // Writes the one-note phrase under the first name of the phrase table, so SelectPhrase(0, ...)
  // finds it.
  WriteBytes(CommonProduct() / "MIDI" / pelm::synth::AuditionPhraseTable[0], OneNotePhrase());
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  AuditionPlayer* player = plugin->GetAuditionPlayer();
  player->SelectPhrase(0, 0, true);
  player->Start(true);
  ASSERT_TRUE(player->IsPlaying());
  // Clears the spy after Start, so only what the audio block plays is counted.
  plugin->Spy().calls.clear();

  std::vector<float> left, right;
  host->ProcessReplacing(256, left, right);
  const auto notes = plugin->Spy().Calls("NoteOn");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].a, 60);
  EXPECT_EQ(notes[0].b, 0);
  EXPECT_EQ(plugin->GetHeldCount(60), 1);

  // Stopping releases every held key and sends exactly one AllNotesOff.
  player->Stop(true);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(plugin->GetHeldKeyTotal(), 0);
  EXPECT_EQ(plugin->Spy().Calls("AllNotesOff").size(), 1u);
}

TEST_F(LibraryPortsTest, BrowserOperationsWaitForTheAudioBlock) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  AuditionPlayer* player = plugin->GetAuditionPlayer();
  std::atomic<bool> started{false}, finished{false};
  // Holds the plug-in mutex the way an audio block does. Start must wait for it and not return
  // while the mutex is held.
  plugin->GetMutex().lock();  // as processReplacing holds it
  std::thread browser([&] {
    started = true;
    player->Start(true);
    finished = true;
  });
  while (!started) std::this_thread::yield();
  // After 30 ms Start has still not returned, because it is blocked on the mutex.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(finished);
  plugin->GetMutex().unlock();
  browser.join();
  // Given back: the next block can take it.
  EXPECT_TRUE(plugin->GetMutex().try_lock());
  plugin->GetMutex().unlock();
}

TEST_F(LibraryPortsTest, BrowserAndAudioThreadShareThePlayerSafely) {
  for (int32_t category = 0; category < 4; ++category)
    WriteBytes(CommonProduct() / "MIDI" / pelm::synth::AuditionPhraseTable[pelm::synth::FirstPhraseOfCategory(category)],
               OneNotePhrase());
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  AuditionPlayer* player = plugin->GetAuditionPlayer();
  std::atomic<bool> stop{false};
  std::atomic<bool> finite{true};
  // The audio thread runs 64-sample blocks without pause and records any non-finite sample, while
  // the main thread drives the player.
  std::thread audio([&] {
    std::vector<float> left, right;
    while (!stop) {
      host->ProcessReplacing(64, left, right);
      for (size_t i = 0; i < left.size(); ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) finite = false;
    }
  });
  // 200 rounds switch phrases across the four categories and restart, stopping on every third
  // round.
  for (int i = 0; i < 200; ++i) {
    player->SelectPhrase(i % 4, 0, true);
    player->Start(true);
    if (i % 3 == 0) player->Stop(true);
  }
  player->Stop(true);
  stop = true;
  audio.join();
  EXPECT_TRUE(finite);
  EXPECT_FALSE(player->IsPlaying());
  // After the final Stop no key may be left held, whatever the interleaving with the audio thread.
  EXPECT_EQ(plugin->GetHeldKeyTotal(), 0);
}

TEST_F(LibraryPortsTest, ResetWithControllersNotReceivedStillStopsTheNotes) {
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  // Controller 1 at 90, note 60 held and a pitch bend, so the reset has something to clear on each
  // count.
  host->SendMidi({{{0xB0, 1, 90}, 0}, {{0x90, 60, 100}, 0}, {{0xE0, 0, 100}, 0}});
  plugin->GetGlobalBlock().switches[0] = 1.0f;  // control change "DIS"
  plugin->Spy().calls.clear();

  plugin->ResetAuditionMidi(true);
  // With the switch set, the controller messages are dropped, so controller 1 stays 90. The pitch
  // bend is not a controller, so it is still reset to 8192.
  EXPECT_EQ(plugin->GetControllerValue(1), 90);  // the controller messages were dropped
  EXPECT_EQ(plugin->GetPitchBend(), 8192);       // the bend is no controller
  EXPECT_EQ(plugin->GetHeldKeyTotal(), 0);
  EXPECT_EQ(plugin->Spy().Calls("AllNotesOff").size(), 1u);
  EXPECT_EQ(plugin->Spy().Calls("ResetVoices").size(), 1u);
  // The reset must have released the plug-in mutex.
  EXPECT_TRUE(plugin->GetMutex().try_lock());
  plugin->GetMutex().unlock();
}

TEST_F(LibraryPortsTest, ClosingThePluginSavesTheListsItChanged) {
  FactorySound("Keys", "a");
  LibraryHalvo* plugin = Open();
  ASSERT_NE(plugin, nullptr);
  // Adding to the favorites list marks it changed, so closing the plug-in writes Favorite.json.
  plugin->GetSoundDatasource()->GetIdList(SoundDatasource::kFavoritesList).Add(0);
  host->Close();
  EXPECT_TRUE(std::filesystem::exists(Home() / "documents" / "PELM" / "Halvo" / "Settings" / "Favorite.json"));
}

// Without an engine the player's messages are dropped before they reach the plug-in.
class EngineLessHalvo : public HalvoPlugin {
 public:
  // The dispatcher stub answers 0 to every call, and nullptr stands in place of the engine.
  EngineLessHalvo() : HalvoPlugin(&Answer, nullptr) {}
  static VstIntPtr Answer(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }
};

TEST(LibraryPortsEngineTest, NotReadyWithoutAnEngine) {
  EngineLessHalvo plugin;
  // With no engine, audition MIDI is never ready.
  EXPECT_FALSE(plugin.IsAuditionMidiReady());
}

}  // namespace
}  // namespace halvo::test
