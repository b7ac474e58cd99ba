// MIDI reception through the host's event road: notes and the pedal, cable
// patching by NRPN, the fixed and assigned controllers, program changes and
// the status messages back to the host.

#include <gtest/gtest.h>

#include "PluginRig.h"

namespace halvo::test {
namespace {

using M = MidiMessage;

// Each test gets a fresh plug-in, opened through MiniHost over RigEntry with eight sounds in the
// rig library, then started, with the spy's call log emptied afterwards.
class MidiInTest : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    // Set before Open so the instance is created with eight sounds;
    // ProgramChangesFollowTheLibrarysList maps to sound 4, which lies inside that list.
    g_rigConfig.sounds = 8;
    host = std::make_unique<MiniHost>(&RigEntry);
    fx = host->Open();
    ASSERT_NE(fx, nullptr);
    plugin = Plugin(fx);
    host->Start();
    // Opening and starting make engine calls of their own; clearing here leaves only the calls
    // caused by each test's messages, which EngineNoteOffs and the spy checks count on.
    plugin->Spy().calls.clear();
  }
  // The second field of each message is its frame offset in the block, as the pedal check below
  // shows with 7.
  void Send(std::vector<M> messages) { host->SendMidi(messages); }
  // Patches jack a to jack b: NRPN MSB 4, NRPN LSB a, then data entry b, all at frame 0 on channel
  // 1.
  void Connect(int a, int b) { Send({{{0xB0, 99, 4}, 0}, {{0xB0, 98, uint8_t(a)}, 0}, {{0xB0, 6, uint8_t(b)}, 0}}); }
  // Reads the cables back in the order the plug-in reports them, as (a, b) pairs, so tests compare
  // both membership and order.
  std::vector<std::pair<int, int>> Cables() {
    std::vector<std::pair<int, int>> cables;
    for (int i = 0; i < plugin->GetCableCount(); ++i) {
      int32_t a, b;
      plugin->GetCableJacks(i, &a, &b);
      cables.push_back({a, b});
    }
    return cables;
  }
  // Counts only the engine note-offs for one key; a spy call's a field is the key.
  size_t EngineNoteOffs(int key) {
    size_t n = 0;
    for (const EngineCall& c : plugin->Spy().Calls("NoteOff")) n += c.a == key;
    return n;
  }

  std::unique_ptr<MiniHost> host;
  AEffect* fx = nullptr;
  TestHalvo* plugin = nullptr;
};

TEST_F(MidiInTest, NotesAndTheSustainPedal) {
  // Two note-ons and one note-off, pedal up: one engine note-off, still held once.
  Send({{{0x90, 60, 100}, 0}, {{0x90, 60, 90}, 0}, {{0x80, 60, 0}, 0}});
  EXPECT_EQ(plugin->GetHeldCount(60), 1);
  EXPECT_EQ(EngineNoteOffs(60), 1u);
  // The total counts key instances: two note-ons minus one note-off leaves 1.
  EXPECT_EQ(plugin->GetHeldKeyTotal(), 1);

  // Pedal down: the note-off reaches the engine only when the pedal is released.
  Send({{{0x90, 62, 100}, 0}, {{0xB0, 64, 127}, 0}, {{0x80, 62, 0}, 0}});
  EXPECT_EQ(EngineNoteOffs(62), 0u);
  // Under the pedal a released key still counts as sounding, though no longer held.
  EXPECT_EQ(plugin->GetSoundingCount(62), 1);
  Send({{{0xB0, 64, 0}, 7}});
  ASSERT_EQ(EngineNoteOffs(62), 1u);
  // The engine note-off carries the pedal release's frame offset, 7, not the note-off's 0.
  EXPECT_EQ(plugin->Spy().Calls("NoteOff").back().b, 7);
  EXPECT_EQ(plugin->GetSoundingCount(62), 0);

  // Velocity 0 ends the note.
  Send({{{0x90, 64, 100}, 0}, {{0x90, 64, 0}, 0}});
  EXPECT_EQ(EngineNoteOffs(64), 1u);
  EXPECT_EQ(plugin->GetHeldCount(64), 0);

  // Data bytes are seven bits wide: key 188 is key 60.
  Send({{{0x90, 188, 100}, 0}});
  // 188 − 128 = 60.
  EXPECT_EQ(plugin->Spy().Calls("NoteOn").back().a, 60);
}

TEST_F(MidiInTest, CablesByNrpnAndDataEntry) {
  Connect(7, 9);
  Connect(1, 3);
  ASSERT_EQ(Cables(), (std::vector<std::pair<int, int>>{{7, 9}, {1, 3}}));
  Connect(3, 7);  // both old cables go, the new one is the only entry
  EXPECT_EQ(Cables(), (std::vector<std::pair<int, int>>{{3, 7}}));
  // The surviving cable sits in the edit buffer's first slot with style 0.
  EXPECT_EQ(plugin->GetEditBuffer().cables[0].style, 0);

  // The cases run in order on shared state: the first two leave the {3, 7} cable from above
  // untouched, and the third removes it.
  const struct {
    std::vector<M> messages;
    std::vector<std::pair<int, int>> cables;
  } cases[] = {
      {{{{0xB0, 99, 4}, 0}, {{0xB0, 98, 40}, 0}, {{0xB0, 6, 3}, 0}}, {{3, 7}}},   // jack 40 does not exist
      {{{{0xB0, 99, 4}, 0}, {{0xB0, 98, 5}, 0}, {{0xB0, 6, 5}, 0}}, {{3, 7}}},    // a jack with itself
      {{{{0xB0, 99, 4}, 0}, {{0xB0, 98, 3}, 0}, {{0xB0, 6, 127}, 0}}, {}},        // 127 frees jack 3
  };
  for (const auto& c : cases) {
    Send(c.messages);
    EXPECT_EQ(Cables(), c.cables);
  }

  Connect(2, 4);
  // MSB 5 disconnects: 4 and 9 form no cable, yet the 2–4 cable goes because it uses jack 4.
  Send({{{0xB0, 99, 5}, 0}, {{0xB0, 98, 4}, 0}, {{0xB0, 6, 9}, 0}});  // disconnect 4 and 9
  EXPECT_TRUE(Cables().empty());
}

// NRPN 6/0 with data 64 resets the panel: parameter 35 lands on 0.1 and every cable goes.
TEST_F(MidiInTest, PanelResetByNrpn) {
  Connect(1, 2);
  Connect(5, 6);
  Send({{{0xB0, 99, 6}, 0}, {{0xB0, 98, 0}, 0}, {{0xB0, 6, 64}, 0}});
  EXPECT_FLOAT_EQ(plugin->getParameter(35), 0.1f);
  EXPECT_TRUE(Cables().empty());
  // Only a data entry is sent: the NRPN selected above is still in force, and 63 puts parameter 35
  // at 0.
  Send({{{0xB0, 6, 63}, 0}});
  EXPECT_FLOAT_EQ(plugin->getParameter(35), 0.0f);
}

// The bend sent is 100 × 128 = 12800 and an NRPN is left selected; controller 121 puts the NRPN
// back to 127/127, the bend to its centre 8192, and pressure, CC1 and the wheel parameter 36 to 0.
TEST_F(MidiInTest, ResetControllers) {
  Send({{{0xE0, 0, 100}, 0}, {{0xD0, 90, 0}, 0}, {{0xB0, 99, 4}, 0}, {{0xB0, 98, 3}, 0}, {{0xB0, 1, 50}, 0}});
  Send({{{0xB0, 121, 0}, 0}});
  EXPECT_EQ(plugin->GetNrpnMsb(), 127);
  EXPECT_EQ(plugin->GetNrpnLsb(), 127);
  EXPECT_EQ(plugin->GetPitchBend(), 8192);
  EXPECT_EQ(plugin->GetChannelPressure(), 0);
  EXPECT_EQ(plugin->GetControllerValue(1), 0);
  EXPECT_FLOAT_EQ(plugin->getParameter(36), 0.0f);
}

// The expected values fit (value − 1) / 126 for CC1 and CC5: 1 gives 0, 127 gives 1, 64 gives
// 63/126; CC7 at 0 gives 0.1 instead of 0.
TEST_F(MidiInTest, ControllersReachTheirParameters) {
  const struct {
    const char* name;
    int controller, value;
    int param;
    float expected;
  } cases[] = {
      {"CC7 at 0 keeps the engine running", 7, 0, 35, 0.1f},
      {"CC7 at 127", 7, 127, 35, 1.0f},
      {"CC1 drives the wheel", 1, 127, 36, 1.0f},
      {"CC1 at 1 is the wheel's bottom", 1, 1, 36, 0.0f},
      {"CC5 drives portamento", 5, 64, 3, 63.0f / 126.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Send({{{0xB0, uint8_t(c.controller), uint8_t(c.value)}, 0}});
    EXPECT_FLOAT_EQ(plugin->getParameter(c.param), c.expected);
  }
  // Controller 208 is stored as controller 80.
  Send({{{0xB0, 208, 33}, 0}});
  // 208 − 128 = 80.
  EXPECT_EQ(plugin->GetControllerValue(80), 33);
}

// The map entry links controller 21 to parameter 21. With tempo sync on, the controller moves
// parameter 59 and leaves 21 as it was; with sync off, 127 drives 21 to 1.0.
TEST_F(MidiInTest, MgFrequencyControllerDrivesMgTimesUnderTempoSync) {
  plugin->GetGlobalBlock().controllerMap[21] = 21;
  plugin->setParameter(56, 1.0f);  // MG Tempo Sync on
  const float frequency = plugin->getParameter(21);
  const float times = plugin->getParameter(59);
  Send({{{0xB0, 21, 127}, 0}});
  EXPECT_FLOAT_EQ(plugin->getParameter(21), frequency);
  EXPECT_NE(plugin->getParameter(59), times);
  plugin->setParameter(56, 0.0f);
  Send({{{0xB0, 21, 127}, 0}});
  EXPECT_FLOAT_EQ(plugin->getParameter(21), 1.0f);
}

// With this switch set, control changes reach neither the wheel parameter nor unit 0's MIDI log,
// while a note reaches both units; unit 1 is compared against unit 0's starting count.
TEST_F(MidiInTest, ReceiveSwitchDropsControlChangesBeforeTheUnits) {
  plugin->GetGlobalBlock().switches[0] = 1.0f;  // control change: "DIS"
  const size_t unitMidi = plugin->Unit(0).midi.size();
  Send({{{0xB0, 1, 127}, 0}});
  EXPECT_FLOAT_EQ(plugin->getParameter(36), 0.0f);
  EXPECT_EQ(plugin->Unit(0).midi.size(), unitMidi);
  Send({{{0x90, 60, 100}, 0}});  // notes still pass
  EXPECT_EQ(plugin->Unit(0).midi.size(), unitMidi + 1);
  EXPECT_EQ(plugin->Unit(1).midi.size(), unitMidi + 1);
}

// Entry 10 of the library's list names sound 4; program 3's entry is -1, which leaves no sound
// selected.
TEST_F(MidiInTest, ProgramChangesFollowTheLibrarysList) {
  plugin->Library()->programChange[10] = 4;
  Send({{{0xC0, 3, 0}, 0}});  // entry -1
  EXPECT_EQ(plugin->getProgram(), -1);
  EXPECT_TRUE(plugin->Unit(0).midi.empty());  // program changes never reach the units
  Send({{{0xC0, 10, 0}, 0}});
  EXPECT_EQ(plugin->getProgram(), 4);
}

// On the reserved channel (status 0xB2), CC7 leaves parameter 35 at 1.0 and the NRPN patch makes
// no cable, yet CC1 still drives the wheel.
TEST_F(MidiInTest, ReservedChannelKeepsControllersFromTheMapAndCables) {
  plugin->SetReservedChannel(2);
  Send({{{0xB2, 7, 0}, 0}});
  EXPECT_FLOAT_EQ(plugin->getParameter(35), 1.0f);
  Send({{{0xB2, 99, 4}, 0}, {{0xB2, 98, 1}, 0}, {{0xB2, 6, 2}, 0}});
  EXPECT_TRUE(Cables().empty());
  Send({{{0xB2, 1, 127}, 0}});  // the wheel still acts
  EXPECT_FLOAT_EQ(plugin->getParameter(36), 1.0f);
}

// The first call finds nothing to report; after a note and one processed 256-frame block, one of
// the sent messages equals keyHeld; a repeat call with nothing changed sends nothing.
TEST_F(MidiInTest, StatusMessagesAreSentOncePerChange) {
  host->ClearRecords();
  plugin->SendStatusSysEx();
  EXPECT_TRUE(host->SysexSent().empty());  // everything is still 0

  Send({{{0x90, 60, 100}, 0}});
  std::vector<float> l, r;
  host->ProcessReplacing(256, l, r);
  plugin->SendStatusSysEx();
  const std::vector<uint8_t> keyHeld = {0xF0, 0x7D, 0x40, 0x6E, 0x01, 0x01, 0x01, 0x3F, 0xF7};
  const auto sent = host->SysexSent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), keyHeld), sent.end());

  host->ClearRecords();
  plugin->SendStatusSysEx();
  EXPECT_TRUE(host->SysexSent().empty());
}

// The message is asked for at frame 123, but the engine note-on is at frame 0, and the audition
// input then reports ready.
TEST_F(MidiInTest, AuditionMessagesLandAtTheStartOfTheBlock) {
  plugin->ReceiveAuditionMidi(0x90, 60, 100, 123, false);
  ASSERT_EQ(plugin->Spy().Calls("NoteOn").size(), 1u);
  EXPECT_EQ(plugin->Spy().Calls("NoteOn")[0].b, 0);
  EXPECT_TRUE(plugin->IsAuditionMidiReady());
}

// The setup leaves the pedal down, key 60 held, the bend raised and the wheel at 90; the reset
// must clear them all and call AllNotesOff and ResetVoices once each.
TEST_F(MidiInTest, ResetAuditionMidiReleasesPedalNotesBendAndWheel) {
  Send({{{0xB0, 64, 127}, 0}, {{0x90, 60, 100}, 0}, {{0xE0, 0, 100}, 0}, {{0xB0, 1, 90}, 0}});
  plugin->ResetAuditionMidi(true);
  EXPECT_EQ(plugin->GetControllerValue(64), 0);
  EXPECT_EQ(plugin->GetControllerValue(80), 0);  // controller 208
  EXPECT_EQ(plugin->GetPitchBend(), 8192);
  EXPECT_FLOAT_EQ(plugin->getParameter(36), 0.0f);
  EXPECT_EQ(plugin->GetHeldKeyTotal(), 0);
  EXPECT_EQ(plugin->GetSoundingCount(60), 0);
  EXPECT_EQ(plugin->Spy().Calls("AllNotesOff").size(), 1u);
  EXPECT_EQ(plugin->Spy().Calls("ResetVoices").size(), 1u);
}

// The editor's keyboard path records the held key; the try_lock and unlock leave the mutex as they
// found it for the fixture's teardown.
TEST_F(MidiInTest, EditorKeyboardMessagesTakeTheLock) {
  plugin->ReceiveMidiLocked(0x90, 67, 80);
  EXPECT_EQ(plugin->GetHeldCount(67), 1);
  EXPECT_TRUE(plugin->GetMutex().try_lock());
  plugin->GetMutex().unlock();
}

}  // namespace
}  // namespace halvo::test
