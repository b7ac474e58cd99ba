// The host parameter interface: the gate, values, names and value texts of
// the 224 parameters, and the clamps in front of every setter.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <bit>
#include <limits>
#include <type_traits>

#include "PluginRig.h"

namespace halvo::test {
namespace {

class HostParamsTest : public SandboxedTest {
 protected:
  void Open(const std::string& product = "MiniHost") {
    host = std::make_unique<MiniHost>(&RigEntry);
    host->productString = product;
    fx = host->Open();
    ASSERT_NE(fx, nullptr);
    plugin = Plugin(fx);
  }
  std::string Name(VstInt32 index) {
    char text[64];
    std::memset(text, 'x', sizeof text);
    host->Dispatch(effGetParamName, index, 0, text);
    return std::string(text, strnlen(text, sizeof text));
  }

  std::unique_ptr<MiniHost> host;
  AEffect* fx = nullptr;
  TestHalvo* plugin = nullptr;
};

// All 224 values as the host reads them, bit for bit.
std::vector<uint32_t> HostValues(MiniHost& host) {
  std::vector<uint32_t> bits;
  for (VstInt32 i = 0; i < pelm::synth::kHostParamCount; ++i) bits.push_back(std::bit_cast<uint32_t>(host.GetParameter(i)));
  return bits;
}

// The same values in the edit buffer, as the plug-in's own code reads them.
std::vector<uint32_t> EditBufferValues(TestHalvo& plugin) {
  std::vector<uint32_t> bits;
  const pelm::synth::ProgramRecord& edit = plugin.GetEditBuffer();
  for (VstInt32 i = 0; i < pelm::synth::kHostParamCount; ++i) {
    const float value = i < 96 ? plugin.ReadSynthParam(i) : i < 160 ? edit.fx1.param[i - 96] : edit.fx2.param[i - 160];
    bits.push_back(std::bit_cast<uint32_t>(value));
  }
  return bits;
}

// Many values of a program record on both pages moved.
void MoveValues(pelm::synth::ProgramRecord& record, float towards) {
  for (int field = 0; field < 30; ++field) record.fields[field] = towards;
  record.fx1.param[33] = towards;
  record.fx2.param[1] = towards;
}

// The program or the bank chunk of the current state with the edit buffer's values moved.
template <typename Chunk>
std::vector<uint8_t> Moved(MiniHost& host, float towards) {
  constexpr bool isProgram = std::is_same_v<Chunk, pelm::synth::ProgramRecord>;
  std::vector<uint8_t> chunk = host.GetChunk(isProgram);
  auto image = std::make_unique<Chunk>();
  if (chunk.size() != sizeof *image) return {};
  std::memcpy(image.get(), chunk.data(), sizeof *image);
  if constexpr (isProgram)
    MoveValues(*image, towards);
  else
    MoveValues(image->editBuffer, towards);
  std::memcpy(chunk.data(), image.get(), sizeof *image);
  return chunk;
}

TEST_F(HostParamsTest, TheGateAcceptsStoredFlagsNotTheReportedOnes) {
  Open();
  EXPECT_FALSE(host->Dispatch(effCanBeAutomated, 53));
  EXPECT_TRUE(host->Dispatch(effCanBeAutomated, 0));
  EXPECT_TRUE(host->Dispatch(effCanBeAutomated, 300));  // row 0's flag
  EXPECT_FALSE(host->Dispatch(effCanBeAutomated, 94));
  EXPECT_FALSE(host->Dispatch(effCanBeAutomated, 44));

  host->SetParameter(53, 0.0f);
  EXPECT_FLOAT_EQ(host->GetParameter(53), 0.0f);
  host->SetParameter(53, 1.0f);
  EXPECT_FLOAT_EQ(host->GetParameter(53), 1.0f);

  host->SetParameter(95, 1.0f);  // reserved channel: Tandrel only
  EXPECT_EQ(plugin->GetReservedChannel(), -1);
  plugin->SetModified(true);
  host->SetParameter(94, 1.0f);
  EXPECT_TRUE(plugin->IsModified());
}

TEST_F(HostParamsTest, ParametersNinetyFourAndFiveActUnderTandrel) {
  Open("Tandrel");
  host->SetParameter(95, 1.0f);
  EXPECT_EQ(plugin->GetReservedChannel(), 15);
  plugin->SetModified(true);
  host->SetParameter(94, 1.0f);
  EXPECT_FALSE(plugin->IsModified());
}

TEST_F(HostParamsTest, ARefusedParameterTakesNoLock) {
  Open();
  const float before = host->GetParameter(44);
  std::unique_lock<pelm::synth::PluginMutex> held(plugin->GetMutex());
  auto call = std::async(std::launch::async, [&] { host->SetParameter(44, 1.0f); });
  const bool returned = call.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  held.unlock();
  call.wait();
  EXPECT_TRUE(returned) << "setParameter(44) waited for the plug-in mutex";
  EXPECT_FLOAT_EQ(host->GetParameter(44), before);
}

TEST_F(HostParamsTest, IndexesOutsideThe224ChangeNothing) {
  Open();
  const float first = host->GetParameter(0);
  host->SetParameter(300, 1.0f);
  host->SetParameter(-1, 1.0f);
  host->SetParameter(224, 1.0f);
  EXPECT_FLOAT_EQ(host->GetParameter(0), first);
  EXPECT_FLOAT_EQ(host->GetParameter(300), first);  // reads map to parameter 0
}

TEST_F(HostParamsTest, ValuesAreClampedAndNaNBecomesZero) {
  Open();
  const struct {
    float in, out;
  } cases[] = {{1.7f, 1.0f},
               {-0.2f, 0.0f},
               {std::numeric_limits<float>::quiet_NaN(), 0.0f},
               {std::numeric_limits<float>::infinity(), 1.0f},
               {-std::numeric_limits<float>::infinity(), 0.0f},
               {0.25f, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    plugin->SetSynthParam(1, c.in, 0);  // the road under the mutex, called here as the only user
    EXPECT_FLOAT_EQ(plugin->ReadSynthParam(1), c.out);
    host->SetParameter(1, c.in);
    EXPECT_FLOAT_EQ(host->GetParameter(1), c.out);
  }
}

TEST_F(HostParamsTest, ModifiedFlag) {
  Open();
  const struct {
    int index;
    float value;
    bool modified;
  } cases[] = {{36, 0.7f, false}, {37, 1.0f, false}, {38, 0.5f, true}, {85, 0.5f, true},
               {1, 0.0f, false},  // unchanged
               {1, 0.3f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    plugin->SetModified(false);
    plugin->SetSynthParam(c.index, c.value, 0);
    EXPECT_EQ(plugin->IsModified(), c.modified);
  }
}

TEST_F(HostParamsTest, NamesOfHiddenAndUnitParameters) {
  Open();
  char text[64];
  std::memset(text, 'x', sizeof text);
  host->Dispatch(effGetParamName, 36, 0, text);
  EXPECT_EQ(text[0], 0);
  EXPECT_STREQ(text + 1, "Wheel");
  EXPECT_EQ(Name(0), "VCO 1 Waveform");
  EXPECT_EQ(Name(96), "FX1 Effect ON/OFF");
  EXPECT_EQ(Name(136), "FX1 Param 9 ");
  plugin->Unit(0).ownName = "Feedback Time Left Channel";
  EXPECT_EQ(Name(136), "FX1 Param 9 Feedback Tim");  // 24 characters
  EXPECT_EQ(Name(161).substr(0, 4), "FX2 ");
  EXPECT_EQ(Name(224), "");
  std::memset(text, 'x', sizeof text);
  host->Dispatch(effGetParamName, -1, 0, text);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(text[1], 0);
}

TEST_F(HostParamsTest, DisplaysAndLabels) {
  Open();
  EXPECT_EQ(host->GetString(effGetParamDisplay, 35), "10.00");
  EXPECT_EQ(host->GetString(effGetParamDisplay, 0), "Saw");
  EXPECT_EQ(host->GetString(effGetParamLabel, 82), "dB");
  EXPECT_EQ(host->GetString(effGetParamLabel, 0), "");
}

TEST_F(HostParamsTest, UnitParametersReadTheEditBuffersRecord) {
  Open();
  auto* record = static_cast<uint8_t*>(plugin->GetFxProgramRecord(0));
  const float stored = 0.375f;
  {
    // Written as the plug-in writes it: under its mutex.
    std::lock_guard<pelm::synth::PluginMutex> lock(plugin->GetMutex());
    std::memcpy(record + 40 + 4 * 33, &stored, 4);
  }
  EXPECT_FLOAT_EQ(host->GetParameter(96 + 33), stored);

  host->ClearRecords();
  host->SetParameter(96 + 1, 0.5f);  // dry/wet, from the host: not sent back
  EXPECT_FLOAT_EQ(host->GetParameter(97), 0.5f);
  EXPECT_TRUE(host->Automations().empty());
  host->SetParameter(160 + 1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(host->GetParameter(161), 0.0f);
}

// A host reads parameters on its processing thread without waiting; a chunk
// load rewrites the edit buffer under the plug-in mutex. While the load holds
// the mutex the host reads the whole earlier state, and the loaded one after.
TEST_F(HostParamsTest, AReaderDuringAChunkLoadSeesTheEarlierStateAndTheLoadedOneAfterIt) {
  Open();
  host->Start();
  const std::vector<uint8_t> bank = host->GetChunk(false);
  ASSERT_EQ(host->SetChunk(Moved<pelm::synth::ProgramRecord>(*host, 0.8125f), true), 1);
  const std::vector<uint32_t> before = HostValues(*host);
  {
    std::unique_lock<pelm::synth::PluginMutex> held(plugin->GetMutex());
    ASSERT_EQ(plugin->SetChunkData(bank.data(), static_cast<int32_t>(bank.size()), false), 1);  // as effSetChunk does
    auto reader = std::async(std::launch::async, [&] { return HostValues(*host); });
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "getParameter waited for the mutex";
    EXPECT_EQ(reader.get(), before);
  }
  const std::vector<uint32_t> after = HostValues(*host);
  EXPECT_EQ(after, EditBufferValues(*plugin));
  int moved = 0;
  for (size_t i = 0; i < after.size(); ++i) moved += after[i] != before[i];
  EXPECT_GE(moved, 20);
}

// Every road that changes parameter values leaves the host reading exactly
// the edit buffer once the entry has returned.
TEST_F(HostParamsTest, EveryRoadThatChangesValuesIsSeenByTheHost) {
  const struct {
    const char* road;
    const char* product;
    std::function<void(MiniHost&, TestHalvo&)> change;
  } roads[] = {
      {"setParameter on both pages", "MiniHost",
       [](MiniHost& h, TestHalvo&) {
         for (VstInt32 i = 0; i < pelm::synth::kHostParamCount; ++i) h.SetParameter(i, 0.3125f);
       }},
      {"modulation wheel and a block", "MiniHost",
       [](MiniHost& h, TestHalvo&) {
         std::vector<float> left, right;
         h.SendMidi({{{0xB0, 1, 100}, 0}});
         h.ProcessReplacing(64, left, right);
       }},
      {"the editor's raw setter", "MiniHost", [](MiniHost&, TestHalvo& p) { p.SetSynthParamLocked(44, 1.0f); }},
      {"program chunk", "MiniHost", [](MiniHost& h, TestHalvo&) { h.SetChunk(Moved<pelm::synth::ProgramRecord>(h, 0.6875f), true); }},
      {"bank chunk", "MiniHost",
       [](MiniHost& h, TestHalvo&) { h.SetChunk(Moved<pelm::synth::AllDataChunk>(h, 0.1875f), false); }},
      {"reserved channel", "Tandrel", [](MiniHost& h, TestHalvo&) { h.SetParameter(95, 1.0f); }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    Open(r.product);
    host->Start();
    const std::vector<uint32_t> before = HostValues(*host);
    ASSERT_EQ(before, EditBufferValues(*plugin));
    r.change(*host, *plugin);
    const std::vector<uint32_t> after = HostValues(*host);
    EXPECT_EQ(after, EditBufferValues(*plugin));
    EXPECT_NE(after, before);
    host->Close();
  }
}

TEST_F(HostParamsTest, ProgramValuesComeFromTheSlotTheCompareCopyOrTheEditBuffer) {
  g_rigConfig.sounds = 40;
  Open();
  // Slot 5, the current program's slot 3, its compare copy and the edit buffer
  // each hold their own value, so every source is told apart.
  plugin->SetSynthParam(1, 0.25f, 0);
  ASSERT_TRUE(plugin->CopyEditBufferToProgram(5));
  plugin->SetSynthParam(1, 0.5f, 0);
  ASSERT_TRUE(plugin->StoreProgram(3));  // current program 3, compare copy 0.5
  plugin->SetSynthParam(1, 0.625f, 0);
  ASSERT_TRUE(plugin->CopyEditBufferToProgram(3));  // the slot moves on, the compare copy stays
  plugin->SetSynthParam(1, 0.75f, 0);  // edit buffer only
  ASSERT_EQ(plugin->getProgram(), 3);
  EXPECT_FLOAT_EQ(plugin->GetSynthParamValue(-1, 1), 0.75f);
  EXPECT_FLOAT_EQ(plugin->GetSynthParamValue(3, 1), 0.5f);    // the compare copy, not slot 3
  EXPECT_FLOAT_EQ(plugin->GetProgramSlot(3).fields[1], 0.625f);
  EXPECT_FLOAT_EQ(plugin->GetSynthParamValue(5, 1), 0.25f);   // stored slot 5
  EXPECT_FLOAT_EQ(plugin->GetSynthParamValue(35, 1), 0.75f);  // no slot 35: the edit buffer
  EXPECT_FLOAT_EQ(plugin->GetSynthParamValue(40, 1), 0.75f);  // outside the library
  EXPECT_FLOAT_EQ(plugin->GetSynthParamValue(0, 96), 0.0f);
  // The editors' name for the same answer.
  for (int32_t program : {-1, 3, 5, 35, 40})
    EXPECT_EQ(plugin->GetProgramParam(program, 1), plugin->GetSynthParamValue(program, 1)) << program;
}

TEST_F(HostParamsTest, SoundNamesFallBackToTheEditBuffersSound) {
  g_rigConfig.sounds = 3;
  Open();
  char text[32] = "unchanged";
  plugin->GetSoundName(2, text, 25, true);
  EXPECT_STREQ(text, "Sound 2");
  plugin->GetSoundName(3, text, 25, true);
  EXPECT_STREQ(text, "Init Program");
  plugin->GetSoundName(3, text, 25, false);
  EXPECT_STREQ(text, "");
  plugin->GetSoundName(1, text, 4, false);
  EXPECT_STREQ(text, "Sou");  // bounded, always terminated
  plugin->GetControllerMapFileName(text, 32);
  EXPECT_STREQ(text, "Halvo.cmap");
  plugin->GetDefaultBankFileName(text, 32);
  EXPECT_STREQ(text, "Halvo.fxb");
  plugin->CopyProductName(text, 3);
  EXPECT_STREQ(text, "Ha");
}

}  // namespace
}  // namespace halvo::test

namespace halvo::test {
namespace {

TEST_F(HostParamsTest, TheNamesTheEditorsAskBy) {
  Open();
  EXPECT_EQ(HalvoPlugin::GetParamCount(), 224);
  EXPECT_EQ(HalvoPlugin::GetNumParams(), 224);
  EXPECT_EQ(HalvoPlugin::GetPageParamCount(0), 96);
  EXPECT_EQ(HalvoPlugin::GetPageParamCount(1), 64);
  EXPECT_EQ(HalvoPlugin::GetPageParamCount(2), 64);
  EXPECT_EQ(HalvoPlugin::GetPageParamCount(3), 0);
  for (VstInt32 index : {0, 3, 53, 94, 95, 96 + 4, 96 + 33, 160 + 0, 223, -1, 224})
    EXPECT_EQ(plugin->IsParameterAutomatable(index), host->Dispatch(effCanBeAutomated, index) == 1) << index;
  EXPECT_FALSE(plugin->IsParameterAutomatable(53));
  EXPECT_TRUE(plugin->IsSynthParamAutomatable(53));  // accepted by setParameter, not reported
  EXPECT_EQ(plugin->IsSynthParamAutomatable(3), plugin->IsParamAutomatable(0, 3));
  EXPECT_EQ(plugin->GetEngineVersionCode(), plugin->GetEngine()->GetVersionCode());
  const struct {
    uint32_t flags;
    const char* name;
  } modules[] = {{64 | 8 | 4, "HalvoDspSSE3"}, {8 | 4, "HalvoDspSSE2"}, {4, "HalvoDspSSE"},
                 {0x200, "HalvoDspAltivec"}, {0, nullptr}, {2, nullptr}};
  for (const auto& m : modules) {
    const char* name = HalvoPlugin::GetDspModuleName(m.flags);
    EXPECT_EQ(name ? std::string(name) : std::string("none"), m.name ? std::string(m.name) : std::string("none"));
  }
  // The controller-assign display flag lives with the plug-in, not the editor's panel.
  EXPECT_FALSE(plugin->IsShowControllerAssign());
  plugin->SetShowControllerAssign(true);
  EXPECT_TRUE(plugin->IsShowControllerAssign());
  plugin->SetShowControllerAssign(false);
  EXPECT_FALSE(plugin->IsShowControllerAssign());
}

}  // namespace
}  // namespace halvo::test
