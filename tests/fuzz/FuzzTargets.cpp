#include "FuzzTargets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/Entry.h"
#include "plugin/HalvoVst.h"
#include "plugin/PresetFiles.h"
#include "plugin/StateRecords.h"
#include "support/MiniHost.h"

namespace halvo::fuzz {
namespace {

using halvo::test::MiniHost;
using pelm::z4410::halvo::CHalvoVst;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

// One started instance in a private folder tree, so that no user's files are
// read or written.
struct Instance {
  Instance() : host(&pelm::z4410::halvo::CreateHalvoPlugin) {
    char pattern[] = "/tmp/halvo-fuzz-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("HALVO_COMMON_DATA_DIR", (dir + "/common").c_str(), 1);
    setenv("HALVO_DOCUMENTS_DIR", (dir + "/documents").c_str(), 1);
    if (!host.Open()) Fail("no plug-in");
    host.blockSize = 64;
    host.Start();
  }
  CHalvoVst& Plugin() { return *static_cast<CHalvoVst*>(static_cast<AudioEffect*>(host.effect()->object)); }

  void Render() {
    host.ProcessReplacing(host.blockSize, left, right);
    for (size_t i = 0; i < left.size(); ++i)
      if (!std::isfinite(left[i]) || !std::isfinite(right[i])) Fail("audio not finite");
  }
  void CheckParameters() {
    for (VstInt32 i = 0; i < 224; ++i) {
      const float v = host.GetParameter(i);
      if (!(v >= 0.0f && v <= 1.0f)) Fail("parameter outside [0, 1]");
    }
  }
  // Applies a chunk; a refusal must leave the bank chunk byte-identical.
  void SetChunk(const uint8_t* data, size_t size, bool isProgram) {
    const std::vector<uint8_t> before = host.GetChunk(false);
    const VstIntPtr result =
        host.Dispatch(effSetChunk, isProgram ? 1 : 0, static_cast<VstIntPtr>(size), const_cast<uint8_t*>(data));
    if (result != 0 && result != 1) Fail("setChunk answered neither 0 nor 1");
    if (result == 0 && host.GetChunk(false) != before) Fail("a refused chunk changed the state");
    if (result == 1) {
      CheckParameters();
      Render();
    }
  }

  MiniHost host;
  std::vector<float> left, right;
};

Instance& Shared() {
  static Instance instance;
  return instance;
}

}  // namespace

int SetChunkBank(const uint8_t* data, size_t size) {
  Shared().SetChunk(data, size, false);
  return 0;
}

int SetChunkProgram(const uint8_t* data, size_t size) {
  Shared().SetChunk(data, size, true);
  return 0;
}

int ReadFxData(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool isProgram = data[0] & 1;
  pelm::z4410::FxFileHeader header;
  const uint8_t* chunk = nullptr;
  if (!pelm::z4410::ParseFxImage(data + 1, size - 1, isProgram, pelm::z4410::AcceptsHalvoFileId, header, chunk))
    return 0;
  if (chunk < data + 1 || chunk + header.chunkSize > data + size) Fail("chunk outside the file");
  Shared().SetChunk(chunk, header.chunkSize, isProgram);
  return 0;
}

int ControllerMap(const uint8_t* data, size_t size) {
  pelm::z4410::ControllerMap entries;
  if (!pelm::z4410::ParseControllerMapFile(data, size, pelm::z4410::AcceptsHalvoFileId, entries)) return 0;
  Instance& s = Shared();
  CHalvoVst& plugin = s.Plugin();
  for (int c = 0; c < static_cast<int>(entries.size()); ++c)
    plugin.SetParamOfController(c, entries[c] <= pelm::z4410::kHighestMappableParameter ? entries[c] : 255);
  const auto& map = plugin.GetGlobalBlock().controllerMap;
  bool held[224] = {};
  for (uint8_t p : map) {
    if (p == 255) continue;
    if (p > pelm::z4410::kHighestMappableParameter) Fail("controller map entry out of range");
    if (held[p]) Fail("two controllers hold one parameter");
    held[p] = true;
  }
  std::vector<halvo::test::MidiMessage> sweep;
  for (uint8_t c = 0; c < 96; ++c) sweep.push_back({{0xB0, c, static_cast<uint8_t>(c * 37 & 127)}, 0});
  s.host.SendMidi(sweep);
  s.Render();
  s.CheckParameters();
  return 0;
}

int GlobalBlock(const uint8_t* data, size_t size) {
  pelm::z4410::GlobalBlock block;
  if (!pelm::z4410::ParseGlobalFile(data, size, block)) return 0;
  Instance& s = Shared();
  CHalvoVst& plugin = s.Plugin();
  plugin.GetGlobalBlock() = block;
  plugin.ResendGlobalSettings();
  for (int32_t i = 0; i < 32; ++i) {
    const float v = plugin.GetGlobalParam(i);
    if (!std::isfinite(v)) Fail("global value not finite");
    char text[64] = {};
    plugin.FormatGlobalParam(i, text, sizeof text - 1);
    if (!std::memchr(text, 0, sizeof text)) Fail("global text unterminated");
  }
  s.host.SendMidi({{{0x90, 60, 100}, 0}});
  s.Render();
  s.host.SendMidi({{{0x80, 60, 0}, 0}});
  return 0;
}

}  // namespace halvo::fuzz
