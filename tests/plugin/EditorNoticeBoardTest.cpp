// The editor's record of the core's notifications: what a take reports, that
// a take empties it, and that notes from the audio thread are neither lost nor
// torn while the refresh tick takes the record.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "PluginRig.h"
#include "plugin/EditorNoticeBoard.h"
#include "plugin/HeadlessEditor.h"

namespace halvo::test {
namespace {

using pelm::synth::EditorNoticeBoard;
using pelm::synth::EditorNotices;

// The board alone, without a VST editor around it.
class Board : public EditorNoticeBoard {
 public:
  // Returning null lets the board be built and used on its own, since these tests only call the
  // notification methods and Take.
  AEffEditor* GetVstEditor() override { return nullptr; }
};

// Each case sends notifications to a fresh board. The first Take must report them, keeping the
// latest value wherever one is overwritten. A second Take must come back empty.
TEST(EditorNoticeBoardTest, EachNotificationIsReportedOnceWithItsLatestValue) {
  // Inputs outside the board's ranges are dropped rather than reported. Parameter 224 gives no
  // mark, global 32 leaves only bits 0 and 31 (0x80000001), and key 128 changes nothing. Of the
  // controllers, 96 is passed over and the first 74, with value 20, is kept against the later 74
  // with value 30.
  const struct {
    const char* name;
    std::function<void(EditorNoticeBoard&)> notify;
    std::function<bool(const EditorNotices&)> reported;
  } cases[] = {
      {"parameter marks", [](auto& b) { b.MarkParamChanged(5, 0, false); b.MarkParamChanged(223, 0, false); b.MarkParamChanged(224, 0, false); },
       [](const auto& n) { return n.params.count() == 2 && n.params.test(5) && n.params.test(223); }},
      {"value display", [](auto& b) { b.ShowParameterValue(7); b.ShowParameterValue(-1); },
       [](const auto& n) { return n.showParameter && n.shownParameter == -1; }},
      {"tool tip", [](auto& b) { b.SetValueToolTipPosition(-4, 900); },
       [](const auto& n) { return n.toolTipMoved && n.toolTipX == -4 && n.toolTipY == 900; }},
      {"modified", [](auto& b) { b.SetModifiedIndicator(true); b.SetModifiedIndicator(false); },
       [](const auto& n) { return n.modifiedChanged && !n.modified; }},
      {"current program", [](auto& b) { b.SetCurrentProgram(3, false); b.SetCurrentProgram(9, true); },
       [](const auto& n) { return n.programChanged && n.currentProgram == 9 && n.redrawProgram; }},
      {"global parameters", [](auto& b) { b.OnGlobalParamChanged(0, 0, false); b.OnGlobalParamChanged(31, 0, false); b.OnGlobalParamChanged(32, 0, false); },
       [](const auto& n) { return n.globals.to_ulong() == 0x80000001ul; }},
      {"controller assignments", [](auto& b) { b.OnControllerAssigned(12, 255); },
       [](const auto& n) { return n.assignments.count() == 1 && n.assignments.test(12); }},
      {"state load", [](auto& b) { b.OnStateLoadBegin(true); b.OnStateLoadEnd(true); },
       [](const auto& n) { return n.stateLoadBegan && n.stateLoadEnded; }},
      {"keys", [](auto& b) { b.OnMidiNoteOn(60, 100); b.OnMidiNoteOn(64, 100); b.OnMidiNoteOff(60); b.OnMidiNoteOn(128, 1); },
       [](const auto& n) { return n.keysChanged.count() == 2 && n.keysDown.count() == 1 && n.keysDown.test(64); }},
      {"all notes off", [](auto& b) { b.OnMidiNoteOn(64, 100); b.OnMidiAllSoundOff(); },
       [](const auto& n) { return n.keysChanged.all() && n.keysDown.none(); }},
      {"the first controller a map can hold", [](auto& b) { b.OnMidiController(96, 5); b.OnMidiController(74, 20); b.OnMidiController(1, 90); b.OnMidiController(74, 30); },
       [](const auto& n) { return n.firstController == 74 && n.firstControllerValue == 20; }},
      {"tempo", [](auto& b) { b.OnTempoChanged(133.5f); }, [](const auto& n) { return n.tempoChanged && n.tempo == 133.5f; }},
      {"program applied, stored, renamed, cables", [](auto& b) { b.RefreshAfterProgramApplied(false); b.OnProgramStored(2); b.OnProgramNameChanged("x", false); b.OnCablesChanged(1, 2, false); },
       [](const auto& n) { return n.programApplied && n.programStored && n.programNameChanged && n.cablesChanged; }},
  };
  // A new Board per case keeps marks from one case out of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.notify(board);
    EXPECT_TRUE(c.reported(board.Take()));
    // Taking must empty the board: every bitset clear, every flag false, and firstController back
    // to -1.
    const EditorNotices again = board.Take();
    EXPECT_TRUE(again.params.none() && again.keysChanged.none() && again.globals.none() && !again.showParameter &&
                !again.programChanged && !again.stateLoadBegan && !again.tempoChanged && !again.cablesChanged &&
                again.firstController == -1);
  }
}

// The audio thread presses keys and marks parameters while this thread keeps taking, so a take can
// overlap a note at any point.
TEST(EditorNoticeBoardTest, KeysFromTheAudioThreadEndAsTheyWereLeft) {
  Board board;
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    // 20,000 rounds pass each of the 224 parameter indices at least 89 times (224 × 89 = 19,936),
    // so every bit must turn up in some take unless a mark is lost.
    for (int round = 0; round < 20000; ++round) {
      const int key = round % 128;
      board.OnMidiNoteOn(key, 100);
      // Keys not divisible by 3 are released right after they are pressed. For example, key 3
      // stays down and key 4 goes up.
      if (key % 3) board.OnMidiNoteOff(key);
      board.MarkParamChanged(round % 224, 0, false);
    }
    stop = true;
  });
  std::bitset<224> seen;
  while (!stop) seen |= board.Take().params;
  audio.join();
  // This take after join collects whatever arrived after the loop's last take.
  const EditorNotices last = board.Take();
  seen |= last.params;
  EXPECT_TRUE(seen.all());
  // Many keys were last touched before earlier takes, so keysDown must carry the whole held set
  // across takes, not only changes since the previous one.
  for (int key = 0; key < 128; ++key) EXPECT_EQ(last.keysDown.test(key), key % 3 == 0) << key;
}

class PluginEditorNoticesTest : public SandboxedTest {};

// The path through the full plugin: a MIDI note and a host parameter change, followed by one
// processing block, must reach the editor's notice board.
TEST_F(PluginEditorNoticesTest, ThePluginsEditorRecordsWhatTheAudioRoadReports) {
  MiniHost host(&pelm::synth::halvo::CreateHalvoPlugin);
  ASSERT_NE(host.Open(), nullptr);
  host.Start();
  auto* plugin = static_cast<HalvoPlugin*>(static_cast<AudioEffect*>(host.effect()->object));
  // The editor port is cast to the board; a null result means the plugin's editor is not an
  // EditorNoticeBoard.
  auto* board = dynamic_cast<EditorNoticeBoard*>(plugin->GetEditorPort());
  ASSERT_NE(board, nullptr);
  // This discards notices from opening and starting, so only the note and the parameter below are
  // checked.
  board->Take();
  host.SendMidi({{{0x90, 62, 100}, 0}});
  host.SetParameter(3, 0.4f);
  std::vector<float> left, right;
  host.ProcessReplacing(64, left, right);
  const EditorNotices n = board->Take();
  EXPECT_TRUE(n.keysDown.test(62));
  EXPECT_TRUE(n.params.test(3));
}

}  // namespace
}  // namespace halvo::test
