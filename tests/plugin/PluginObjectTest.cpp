// The plug-in object: entry, identity, capabilities, host detection, the
// process-wide resources and the exports of the built module.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "PluginRig.h"
#include "engine/WaveTables.h"
#include "plugin/ProcessWide.h"

namespace halvo::test {
namespace {

using pelm::synth::ProcessWide;

// Loads the built module from HALVO_MODULE_PATH; EXPECT rather than ASSERT lets the load error
// print while a null host is returned.
class ModuleTest : public SandboxedTest {
 protected:
  std::unique_ptr<MiniHost> LoadModule() {
    std::string error;
    auto host = MiniHost::Load(HALVO_MODULE_PATH, &error);
    EXPECT_TRUE(host) << error;
    return host;
  }
};

// The module's entry returns no plug-in when the host answers audioMasterVersion with 0.
TEST_F(ModuleTest, HostVersionZeroGetsNoPlugin) {
  auto host = LoadModule();
  host->version = 0;
  EXPECT_EQ(host->Open(), nullptr);
}

// The identity numbers are checked raw against the AEffect; audioMasterVersion must be asked
// exactly once during Open.
TEST_F(ModuleTest, TheAEffectCarriesTheInstrumentsIdentity) {
  auto host = LoadModule();
  AEffect* fx = host->Open();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->magic, 0x56737450);
  EXPECT_EQ(fx->numParams, 224);
  EXPECT_EQ(fx->numInputs, 0);
  EXPECT_EQ(fx->numOutputs, 2);
  EXPECT_EQ(fx->flags, 0x139);
  EXPECT_EQ(fx->uniqueID, 0x5A574453);
  EXPECT_EQ(fx->version, 1);
  EXPECT_EQ(fx->numPrograms, 1);  // the library is empty in the sandbox
  EXPECT_EQ(host->Dispatch(effGetVstVersion), 2400);
  EXPECT_EQ(host->Dispatch(effGetPlugCategory), 2);
  EXPECT_EQ(host->CountCalls(audioMasterVersion), 1u);
}

// Output pins 0 and 1 exist with the product label and flags 3; pin 2 and −1 do not, and there are
// no input pins at all.
TEST_F(ModuleTest, NamesVersionAndPins) {
  auto host = LoadModule();
  ASSERT_NE(host->Open(), nullptr);
  EXPECT_EQ(host->GetString(effGetEffectName), "Halvo");
  EXPECT_EQ(host->GetString(effGetProductString), "Halvo");
  EXPECT_EQ(host->GetString(effGetVendorString), "PELM");
  EXPECT_EQ(host->Dispatch(effGetVendorVersion), 0x02030000);
  EXPECT_EQ(host->Dispatch(effVendorSpecific, 1, 2, nullptr, 3.0f), 0);

  const struct {
    VstInt32 index;
    bool exists;
  } pins[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
  for (const auto& pin : pins) {
    SCOPED_TRACE(pin.index);
    VstPinProperties properties{};
    EXPECT_EQ(host->Dispatch(effGetOutputProperties, pin.index, 0, &properties), pin.exists ? 1 : 0);
    if (pin.exists) {
      EXPECT_STREQ(properties.label, "Halvo");
      EXPECT_EQ(properties.flags, 3);
    }
  }
  VstPinProperties input{};
  EXPECT_EQ(host->Dispatch(effGetInputProperties, 0, 0, &input), 0);
}

// Only an exact match answers 1: the empty text and a longer text starting with a known capability
// both get −1.
TEST_F(ModuleTest, CanDoAnswersOnlyTheEventCapabilities) {
  auto host = LoadModule();
  ASSERT_NE(host->Open(), nullptr);
  const struct {
    const char* text;
    VstIntPtr answer;
  } cases[] = {{"sendVstEvents", 1},       {"sendVstMidiEvent", 1}, {"receiveVstEvents", 1},
               {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1}, {"offline", -1},
               {"midiProgramNames", -1},   {"", -1},                {"receiveVstEventsX", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Copied into a std::string because Dispatch takes a writable pointer.
    std::string text = c.text;
    EXPECT_EQ(host->Dispatch(effCanDo, 0, 0, text.data()), c.answer);
  }
}

TEST_F(ModuleTest, ExportedParameterQueries) {
  auto host = LoadModule();
  // The parameter queries are looked up as exported symbols and called directly, without a plug-in
  // instance.
  auto count = reinterpret_cast<int32_t (*)()>(host->Symbol("Z4410GetNumParameters"));
  auto name = reinterpret_cast<void (*)(int32_t, char*, int32_t)>(host->Symbol("Z4410GetParameterName"));
  auto automatable = reinterpret_cast<bool (*)(int32_t, bool*)>(host->Symbol("Z4410GetParameterAutomatable"));
  ASSERT_TRUE(count && name && automatable);
  ASSERT_NE(host->Symbol("main"), nullptr);
  // main and VSTPluginMain resolve to one address, and CreateHalvoPlugin is not exported.
  EXPECT_EQ(host->Symbol("main"), host->Symbol("VSTPluginMain"));
  EXPECT_EQ(host->Symbol("CreateHalvoPlugin"), nullptr);

  EXPECT_EQ(count(), 224);

  char buffer[32];
  // Filling with 'x' shows exactly which bytes the call writes.
  std::memset(buffer, 'x', sizeof buffer);
  name(100, buffer, 32);
  EXPECT_STREQ(buffer, "DMod:Dry/Wet Src");

  std::memset(buffer, 'x', sizeof buffer);
  name(36, buffer, 32);  // hidden: no name and nothing behind it
  // A hidden parameter zeroes the whole 32-byte buffer, not just the first byte.
  EXPECT_EQ(std::vector<char>(buffer, buffer + 32), std::vector<char>(32, 0));

  // For an index outside 0..223 the buffer keeps every 'x': the call writes nothing.
  for (int32_t outside : {224, -1}) {
    std::memset(buffer, 'x', sizeof buffer);
    name(outside, buffer, 32);
    EXPECT_EQ(std::vector<char>(buffer, buffer + 32), std::vector<char>(32, 'x'));
  }

  bool flag = false;
  // The flag is written both ways: true for parameter 0, false for 53, matching the return value.
  EXPECT_TRUE(automatable(0, &flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(automatable(53, &flag));
  EXPECT_FALSE(flag);
}

// A host compares the state it saved with the one it gets back to tell whether
// a project changed: a fresh instance gives the same bytes as any other fresh
// instance, the same once it is started, and gives them back unchanged after
// restoring them.
TEST_F(ModuleTest, AFreshInstancesStateComesBackByteForByte) {
  // Gives the index of the first differing byte, which equals a's size when the two match; b must
  // be at least as long as a, which the size checks before each use ensure.
  const auto firstDifference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
  };
  for (const bool isProgram : {false, true}) {
    SCOPED_TRACE(isProgram ? "program chunk" : "bank chunk");
    auto host = LoadModule();
    auto other = LoadModule();
    ASSERT_NE(host->Open(), nullptr);
    ASSERT_NE(other->Open(), nullptr);
    // Two separate loads, each with its own instance, must produce the same bytes.
    const std::vector<uint8_t> saved = host->GetChunk(isProgram);
    const std::vector<uint8_t> otherSaved = other->GetChunk(isProgram);
    ASSERT_EQ(otherSaved.size(), saved.size());
    EXPECT_EQ(firstDifference(otherSaved, saved), static_cast<std::ptrdiff_t>(saved.size()));
    // Starting an instance must not change its saved state.
    other->Start();
    EXPECT_EQ(firstDifference(other->GetChunk(isProgram), saved), static_cast<std::ptrdiff_t>(saved.size()));

    // Restoring the saved bytes returns 1 and must give back exactly the same state.
    ASSERT_EQ(host->SetChunk(saved, isProgram), 1);
    const std::vector<uint8_t> again = host->GetChunk(isProgram);
    ASSERT_EQ(again.size(), saved.size());
    EXPECT_EQ(firstDifference(again, saved), static_cast<std::ptrdiff_t>(saved.size()));
  }
}

// White-box: the same creation path with fakes around the plug-in.
class PluginObjectTest : public SandboxedTest {};

// With 0 sounds the host is still told there is 1 program. effGetProgram answers 0 while the
// plug-in's own program is −1, and selecting 0 with no sounds leaves the program at −1.
TEST_F(PluginObjectTest, HostProgramCountFollowsTheLibrary) {
  const struct {
    int sounds;
    VstInt32 programs;
  } cases[] = {{0, 1}, {1, 1}, {5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sounds);
    g_rigConfig.sounds = c.sounds;
    MiniHost host(&RigEntry);
    AEffect* fx = host.Open();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->numPrograms, c.programs);
    // No sound chosen yet (the edit buffer keeps its own name), yet the host
    // is answered within its list; with no sounds, selecting 0 keeps that answer.
    EXPECT_EQ(host.Dispatch(effGetProgram), 0);
    EXPECT_EQ(Plugin(fx)->getProgram(), -1);
    host.Dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(host.Dispatch(effGetProgram), 0);
    EXPECT_EQ(Plugin(fx)->getProgram(), c.sounds > 0 ? 0 : -1);
    if (c.sounds == 5) {
      // With five sounds, selecting the last one, 4, is reported back as 4.
      host.Dispatch(effSetProgram, 0, 4);
      EXPECT_EQ(host.Dispatch(effGetProgram), 4);
    }
  }
}

// Detection needs the whole product string to match: "Tandrel 2" sets no flag, and neither does a
// 200-character string the host may write up to 256 bytes of.
TEST_F(PluginObjectTest, HostDetectionSetsAtMostOneFlag) {
  const struct {
    std::string product;
    size_t limit;
    bool tandrel, own, aax;
  } cases[] = {{"HalvoHost", 64, false, true, false},     {"Tandrel", 64, true, false, false},
               {"HalvoAAX", 64, false, false, true},      {"Tandrel 2", 64, false, false, false},
               {std::string(200, 'T'), 256, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product.substr(0, 12));
    MiniHost host(&RigEntry);
    host.productString = c.product;
    host.productStringLimit = c.limit;
    AEffect* fx = host.Open();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(Plugin(fx)->IsTandrelHost(), c.tandrel);
    EXPECT_EQ(Plugin(fx)->IsOwnHost(), c.own);
    EXPECT_EQ(Plugin(fx)->IsAaxHost(), c.aax);
  }
}

// The first pass makes no editor; the second fails unit creation. Either way Open returns null, no
// instance stays counted, and no editor teardown runs. Resetting g_rigConfig keeps one pass's
// flags out of the next.
TEST_F(PluginObjectTest, FailuresDeleteThePluginAndReturnNothing) {
  for (bool noEditor : {true, false}) {
    SCOPED_TRACE(noEditor);
    g_rigConfig = RigConfig{};
    g_rigConfig.noEditor = noEditor;
    g_rigConfig.failUnit = !noEditor;
    const uint32_t before = ProcessWide::InstanceCount();
    MiniHost host(&RigEntry);
    EXPECT_EQ(host.Open(), nullptr);
    EXPECT_EQ(ProcessWide::InstanceCount(), before);
    EXPECT_EQ(g_rigConfig.teardowns, 0);  // no editor was made, so none is torn down
  }
}

// Closing the host must tear down the editor once, not once per path that could do it.
TEST_F(PluginObjectTest, TheEditorIsTornDownOnceWithThePlugin) {
  MiniHost host(&RigEntry);
  ASSERT_NE(host.Open(), nullptr);
  host.Close();
  EXPECT_EQ(g_rigConfig.teardowns, 1);
}

// The first instance allocates the 95,650-byte inflate buffer and the second reuses it. Closing
// the first keeps the buffer and the chunk mutex; closing the second frees both and brings the
// count back to 0.
TEST_F(PluginObjectTest, InstancesShareOneInflateBufferFreedByTheLast) {
  ASSERT_EQ(ProcessWide::InstanceCount(), 0u);
  MiniHost first(&RigEntry), second(&RigEntry);
  ASSERT_NE(first.Open(), nullptr);
  const uint8_t* buffer = ProcessWide::InflateBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(ProcessWide::InflateBufferSize(), 95650u);
  ASSERT_NE(second.Open(), nullptr);
  EXPECT_EQ(ProcessWide::InflateBuffer(), buffer);
  EXPECT_EQ(ProcessWide::InstanceCount(), 2u);
  first.Close();
  EXPECT_EQ(ProcessWide::InflateBuffer(), buffer);
  EXPECT_NE(ProcessWide::ChunkMutex(), nullptr);
  second.Close();
  EXPECT_EQ(ProcessWide::InflateBuffer(), nullptr);
  EXPECT_EQ(ProcessWide::ChunkMutex(), nullptr);
  EXPECT_EQ(ProcessWide::InstanceCount(), 0u);
}

TEST_F(PluginObjectTest, TheWaveTablesGoWithTheLastInstanceAndComeBackWithTheNext) {
  // A weak_ptr watches the tables without keeping them alive, so expired() shows when the last
  // instance let them go.
  std::weak_ptr<const pelm::synth::HalvoWaveTables> tables;
  {
    MiniHost first(&RigEntry), second(&RigEntry);
    ASSERT_NE(first.Open(), nullptr);
    ASSERT_NE(second.Open(), nullptr);
    tables = pelm::synth::HalvoWaveTables::Acquire();
    first.Close();
    EXPECT_FALSE(tables.expired());
  }
  EXPECT_TRUE(tables.expired()) << "the tables outlived every instance";
  const int32_t builds = pelm::synth::HalvoWaveTables::BuildCount();
  MiniHost next(&RigEntry);
  ASSERT_NE(next.Open(), nullptr);
  // The next instance builds the tables again, exactly once.
  EXPECT_EQ(pelm::synth::HalvoWaveTables::BuildCount(), builds + 1);
  std::vector<float> left, right;
  next.Start();
  next.SendMidi({{{0x90, 69, 100}, 0}});
  // Forty 256-frame blocks after a note-on at key 69; the peak is taken over the samples left in
  // `left` after the loop.
  for (int b = 0; b < 40; ++b) next.ProcessReplacing(256, left, right);
  float peak = 0.0f;
  for (float v : left) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.0f) << "the rebuilt tables play";
}

// Built with a null host and never passed through plug-in creation, this instance must not change
// the shared count or free the shared buffer when it is destroyed, while the keeper holds them.
TEST_F(PluginObjectTest, AnInstanceNeverInitialisedLeavesTheCountAlone) {
  MiniHost keeper(&RigEntry);
  ASSERT_NE(keeper.Open(), nullptr);
  {
    TestHalvo bare(nullptr, g_rigConfig);
  }
  EXPECT_EQ(ProcessWide::InstanceCount(), 1u);
  EXPECT_NE(ProcessWide::InflateBuffer(), nullptr);
}

// InflateChunk: a 16-byte header, then a zlib stream of the rest.
std::vector<uint8_t> CompressedChunk(size_t imageSize, uint32_t flags) {
  // A deterministic byte pattern, so the inflated data can be rebuilt and compared.
  std::vector<uint8_t> image(imageSize);
  for (size_t i = 0; i < imageSize; ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  // The flags word sits at offset 12 of the 16-byte header.
  std::memcpy(image.data() + 12, &flags, 4);
  // compressBound gives room for the worst case; the vector is cut down to the real packed size
  // afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(imageSize - 16));
  std::vector<uint8_t> chunk(16 + packedSize);
  // The header is stored uncompressed ahead of the zlib stream.
  std::memcpy(chunk.data(), image.data(), 16);
  EXPECT_EQ(compress(chunk.data() + 16, &packedSize, image.data() + 16, static_cast<uLong>(imageSize - 16)), Z_OK);
  chunk.resize(16 + packedSize);
  return chunk;
}

// Cases: a 95,394-byte image inflates whole; a 200,000-byte image, larger than the 95,650-byte
// buffer, gives 0; a stream cut in half gives 0; ten bytes, short of the 16-byte header, give 0.
TEST_F(PluginObjectTest, InflateChunkCases) {
  MiniHost host(&RigEntry);
  AEffect* fx = host.Open();
  ASSERT_NE(fx, nullptr);
  HalvoPlugin* plugin = Plugin(fx);
  const auto inflate = [plugin](const uint8_t* chunk, size_t count) {
    // Each call gets its own fresh hold, passed to InflateChunk.
    pelm::synth::ChunkMutexHold hold;
    return plugin->InflateChunk(chunk, static_cast<uint32_t>(count), hold);
  };

  const std::vector<uint8_t> bank = CompressedChunk(95394, 2 | 8);
  ASSERT_EQ(inflate(bank.data(), bank.size()), 95394u);
  uint32_t flags;
  std::memcpy(&flags, ProcessWide::InflateBuffer() + 12, 4);
  // Flags 2 | 8 = 10 come back as 8.
  EXPECT_EQ(flags, 8u);  // the compressed flag is cleared, the rest kept
  std::vector<uint8_t> original(95394);
  // Rebuilt with the same formula as CompressedChunk; only bytes from 16 on are compared, since
  // the header's flags were changed.
  for (size_t i = 16; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  EXPECT_EQ(std::memcmp(ProcessWide::InflateBuffer() + 16, original.data() + 16, 95394 - 16), 0);

  const std::vector<uint8_t> tooLarge = CompressedChunk(200000, 2);
  EXPECT_EQ(inflate(tooLarge.data(), tooLarge.size()), 0u);

  EXPECT_EQ(inflate(bank.data(), bank.size() / 2), 0u);

  // Exactly ten readable bytes: nothing past them may be read.
  std::vector<uint8_t> tiny(bank.begin(), bank.begin() + 10);
  EXPECT_EQ(inflate(tiny.data(), 10), 0u);
}

}  // namespace
}  // namespace halvo::test
