// Patch cables on the edit buffer: one cable per jack, a packed list of at
// most 17, the engine told of every change in order, and the jack names.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "HostChunksRig.h"
#include "engine/JackIds.h"

namespace halvo::test {
namespace {

using namespace pelm::synth;

class CablesTest : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    instance = std::make_unique<StateInstance>();
    plugin = instance->plugin;
  }
  std::vector<std::pair<int, int>> Cables() {
    std::vector<std::pair<int, int>> cables;
    for (int i = 0; i < plugin->GetCableCount(); ++i) {
      int32_t a, b;
      plugin->GetCableJacks(i, &a, &b);
      cables.push_back({a, b});
    }
    return cables;
  }
  const VoiceEngine& Engine() { return *plugin->GetEngine(); }

  std::unique_ptr<StateInstance> instance;
  StateHalvo* plugin = nullptr;
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(CablesTest, PatchingAPluggedJackUnplugsItFirst) {
  plugin->ConnectCable(1, 12, 2, 0);
  plugin->ConnectCable(7, 9, 1, 0);  // SAMPLE HOLD OUT into EXT SIGNAL IN
  plugin->Recorder().events.clear();
  plugin->ConnectCable(3, 7, 0, 0);  // ESP SIGNAL IN from SAMPLE HOLD OUT
  EXPECT_EQ(Cables(), (Pairs{{1, 12}, {3, 7}}));
  EXPECT_EQ(plugin->GetCableStyle(0), 2);
  EXPECT_EQ(plugin->GetCableStyle(1), 0);
  const CableEntry& freed = plugin->GetEditBuffer().cables[2];
  EXPECT_EQ(freed.jackA, 0xFF);
  EXPECT_EQ(freed.jackB, 0xFF);
  EXPECT_EQ(freed.style, 0);

  // Disconnect 7-9, then connect 3-7: the other order would leave the
  // sample-and-hold output marked unpatched.
  EXPECT_EQ(Engine().Patch().InputSource(kJackExtSignalIn), 0);
  EXPECT_EQ(Engine().Patch().InputSource(kJackEspSignalIn), kJackSampleHoldOut);
  EXPECT_TRUE(Engine().Patch().OutputConnected(kJackSampleHoldOut));
  EXPECT_EQ(plugin->Recorder().Count("cables"), 2u);
}

TEST_F(CablesTest, SeventeenCablesStillTakeANewOne) {
  for (int jack = 0; jack < 34; jack += 2) plugin->ConnectCable(jack, jack + 1, 0, 0);
  ASSERT_EQ(plugin->GetCableCount(), 17);
  plugin->ConnectCable(34, 0, 3, 0);  // frees 0-1 first
  EXPECT_EQ(plugin->GetCableCount(), 17);
  EXPECT_EQ(Cables().front(), std::make_pair(2, 3));
  EXPECT_EQ(Cables().back(), std::make_pair(34, 0));
  EXPECT_EQ(plugin->GetConnectedJack(1), 0xFFFFFFFFu);
  EXPECT_EQ(plugin->GetConnectedJack(0), 34u);
  EXPECT_EQ(plugin->GetConnectedJack(34), 0u);
}

TEST_F(CablesTest, InvalidJacksChangeNothing) {
  plugin->ConnectCable(4, 5, 0, 0);
  plugin->Recorder().events.clear();
  const struct {
    int a, b;
  } cases[] = {{35, 1}, {1, 35}, {-1, 2}, {2, 2}, {4, 4}, {255, 255}};
  for (const auto& c : cases) plugin->ConnectCable(c.a, c.b, 0, 0);
  plugin->DisconnectJack(20, 0);  // no cable there
  EXPECT_EQ(Cables(), (Pairs{{4, 5}}));
  EXPECT_TRUE(plugin->Recorder().events.empty());
}

TEST_F(CablesTest, QueriesOutsideTheList) {
  plugin->ConnectCable(10, 11, 1, 0);
  int32_t a = 0, b = 0;
  for (int cable : {-1, 1, 17}) {
    plugin->GetCableJacks(cable, &a, &b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(plugin->GetCableStyle(cable), 0);
  }
  EXPECT_EQ(plugin->FindCableOfJack(11), 0);
  EXPECT_EQ(plugin->FindCableOfJack(12), -1);
  EXPECT_EQ(plugin->GetConnectedJack(35), 0xFFFFFFFFu);
  EXPECT_EQ(plugin->GetConnectedJack(0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(plugin->GetConnectedJack(12), 0xFFFFFFFFu);
}

TEST_F(CablesTest, JackNames) {
  char text[40];
  std::memset(text, 'x', sizeof text);
  plugin->GetJackName(35, text);
  EXPECT_EQ(text[0], 'x');
  plugin->GetJackName(0xFFFFFFFFu, text);
  EXPECT_EQ(text[0], 'x');
  plugin->GetJackName(0, text);
  EXPECT_STREQ(text, "TOTAL IN");
  EXPECT_EQ(text[31], 0);  // the whole 32-byte row
  EXPECT_EQ(text[32], 'x');
  plugin->GetJackName(20, text);
  EXPECT_STREQ(text, "ESP FV CONV CV OUT");
  plugin->GetJackName(34, text);
  EXPECT_STREQ(text, "ESP TRIG OUT");
}

TEST_F(CablesTest, CablesOfALoadedProgramReachTheEngineWithTheReload) {
  plugin->ConnectCable(7, 9, 0, 0);
  const std::vector<uint8_t> program = instance->Program();
  plugin->DisconnectJack(7, 0);
  ASSERT_EQ(Engine().Patch().InputSource(kJackExtSignalIn), 0);
  ASSERT_EQ(instance->host.SetChunk(program, true), 1);
  EXPECT_EQ(Cables(), (Pairs{{7, 9}}));
  std::vector<float> left, right;
  for (int block = 0; block < 8; ++block) instance->host.ProcessReplacing(256, left, right);
  EXPECT_EQ(Engine().Patch().InputSource(kJackExtSignalIn), kJackSampleHoldOut);
}

// A stored list whose stale entry after the end mark names a live jack, and
// one that plugs a jack twice: the loaded patch keeps only its live cables,
// and a later edit of another jack leaves the sample-and-hold cable playing.
TEST_F(CablesTest, StaleAndRepeatedEntriesOfAStoredListNeverReachTheEditsOrTheEngine) {
  const struct {
    const char* name;
    std::vector<CableEntry> stored;
  } cases[] = {
      {"entry after the end mark", {{7, 0, 0, 0}, {0xFF, 0xFF, 0, 0}, {25, 7, 0, 0}}},
      {"jack 7 plugged twice", {{7, 0, 0, 0}, {25, 7, 0, 0}}},
  };
  const std::vector<uint8_t> clean = instance->Program();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> program = clean;
    auto* cables = reinterpret_cast<CableEntry*>(program.data() + offsetof(ProgramRecord, cables));
    for (int i = 0; i < kCableCount; ++i)
      cables[i] = i < static_cast<int>(c.stored.size()) ? c.stored[static_cast<size_t>(i)] : CableEntry{0xFF, 0xFF, 0, 0};
    ASSERT_EQ(instance->host.SetChunk(program, true), 1);
    EXPECT_EQ(Cables(), (Pairs{{7, 0}}));
    std::vector<float> left, right;
    for (int block = 0; block < 8; ++block) instance->host.ProcessReplacing(256, left, right);

    // NRPN 4: patch VCO CV IN (25) from MG TRI OUT (1).
    instance->host.SendMidi({{{0xB0, 99, 4}, 0}, {{0xB0, 98, 25}, 0}, {{0xB0, 6, 1}, 0}});
    for (int block = 0; block < 2; ++block) instance->host.ProcessReplacing(256, left, right);
    EXPECT_EQ(Cables(), (Pairs{{7, 0}, {25, 1}}));
    EXPECT_TRUE(Engine().Patch().OutputConnected(kJackSampleHoldOut));
    EXPECT_EQ(Engine().Patch().InputSource(kJackTotalIn), kJackSampleHoldOut);
    EXPECT_EQ(Engine().Patch().InputSource(kJackVcoCvIn), kJackMgTriOut);
    const ProgramRecord& edited = plugin->GetEditBuffer();
    for (int i = 2; i < kCableCount; ++i) EXPECT_EQ(edited.cables[i].jackA, 0xFF) << i;
  }
}

}  // namespace
}  // namespace halvo::test
