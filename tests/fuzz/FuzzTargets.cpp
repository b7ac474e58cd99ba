#include "FuzzTargets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiBitmap.h"
#include "platform/BufferedFile.h"
#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"
#include "plugin/PresetFiles.h"
#include "plugin/StateRecords.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"

namespace halvo::fuzz {
namespace {

using halvo::test::MiniHost;
using pelm::synth::halvo::HalvoPlugin;

constexpr int32_t kOpenRead = BufferedFile::kRead | BufferedFile::kBinary;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

// One started instance in a private folder tree, so that no user's files are
// read or written.
struct Instance {
  Instance() : host(&pelm::synth::halvo::CreateHalvoPlugin) {
    folder = environment.UseRootAsEveryFolder();
    if (!host.Open()) Fail("no plug-in");
    host.blockSize = 64;
    host.Start();
  }
  ~Instance() { host.Close(); }
  HalvoPlugin& Plugin() { return *static_cast<HalvoPlugin*>(static_cast<AudioEffect*>(host.effect()->object)); }

  // Replaces the file at path (inside the private folder) with the input.
  void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    if (path.compare(0, folder.size() + 1, folder + "/") != 0) Fail("a file outside the private folder");
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) Fail("cannot write the input file");
    if (size && std::fwrite(data, 1, size, file) != size) Fail("cannot write the input file");
    std::fclose(file);
  }
  std::string InputPath() const { return folder + "/input"; }

  void Render() {
    host.ProcessReplacing(host.blockSize, left, right);
    for (size_t i = 0; i < left.size(); ++i)
      if (!std::isfinite(left[i]) || !std::isfinite(right[i])) Fail("audio not finite");
  }
  void CheckParameters(const char* when) {
    for (VstInt32 i = 0; i < 224; ++i) {
      const float v = host.GetParameter(i);
      if (!(v >= 0.0f && v <= 1.0f)) {
        std::fprintf(stderr, "parameter %d is %g %s\n", static_cast<int>(i), static_cast<double>(v), when);
        Fail("parameter outside [0, 1]");
      }
    }
  }
  // What a controller-map file leaves: entries a parameter or none, and one
  // controller per parameter. (The global block's own map may hold either;
  // the MIDI road ignores entries past the parameters.)
  void CheckControllerMap() {
    bool held[pelm::synth::kHighestMappableParameter + 1] = {};
    for (uint8_t p : Plugin().GetGlobalBlock().controllerMap) {
      if (p == pelm::synth::kNoParameter) continue;
      if (p > pelm::synth::kHighestMappableParameter) Fail("controller map entry out of range");
      if (held[p]) {
        std::fprintf(stderr, "parameter %d\n", static_cast<int>(p));
        Fail("two controllers hold one parameter");
      }
      held[p] = true;
    }
  }
  // After an accepted input: values in range, every controller moved once,
  // a note played; all of it must sound finite.
  void Exercise() {
    CheckParameters("after the load");
    std::vector<halvo::test::MidiMessage> sweep;
    for (uint8_t c = 0; c < 96; ++c) sweep.push_back({{0xB0, c, static_cast<uint8_t>(c * 37 & 127)}, 0});
    sweep.push_back({{0x90, 60, 100}, 0});
    host.SendMidi(sweep);  // one list of 97 events, as a host sends a block's worth
    Render();
    CheckParameters("after the controller sweep");
    host.SendMidi({{{0x80, 60, 0}, 0}});
    Render();
  }

  // Runs a reader first as a dry run, then for real. A dry run changes
  // nothing and accepts whatever the real read accepts; a refusal leaves the
  // bank chunk byte-identical.
  template <typename Read>
  bool CheckedRead(Read read) {
    const std::vector<uint8_t> before = host.GetChunk(false);
    const bool checked = read(true);
    if (host.GetChunk(false) != before) Fail("a dry run changed the state");
    const bool applied = read(false);
    if (applied && !checked) Fail("the dry run refused what the reader applied");
    if (!applied && host.GetChunk(false) != before) Fail("a refused input changed the state");
    return applied;
  }

  // Applies a chunk; a refusal must leave the bank chunk byte-identical.
  void SetChunk(const uint8_t* data, size_t size, bool isProgram) {
    const std::vector<uint8_t> before = host.GetChunk(false);
    const VstIntPtr result =
        host.Dispatch(effSetChunk, isProgram ? 1 : 0, static_cast<VstIntPtr>(size), const_cast<uint8_t*>(data));
    if (result != 0 && result != 1) Fail("setChunk answered neither 0 nor 1");
    if (result == 0 && host.GetChunk(false) != before) Fail("a refused chunk changed the state");
    if (result == 1) Exercise();
  }

  // Set first and restored last: the plug-in lives inside it.
  ScopedEnvironment environment;
  MiniHost host;
  std::string folder;
  std::vector<float> left, right;
};

std::unique_ptr<Instance>& SharedSlot() {
  static std::unique_ptr<Instance> instance;
  return instance;
}

Instance& Shared() {
  std::unique_ptr<Instance>& instance = SharedSlot();
  if (!instance) instance = std::make_unique<Instance>();
  return *instance;
}

// The shared instance for the next input; the host's call records would
// otherwise grow for the whole run.
Instance& Begin() {
  Instance& instance = Shared();
  instance.host.ClearRecords();
  return instance;
}

}  // namespace

void Prepare() { Shared(); }

void Finish() { SharedSlot().reset(); }

int SetChunkBank(const uint8_t* data, size_t size) {
  Begin().SetChunk(data, size, false);
  return 0;
}

int SetChunkProgram(const uint8_t* data, size_t size) {
  Begin().SetChunk(data, size, true);
  return 0;
}

int ReadFxData(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool isProgram = data[0] & 1;
  const bool fromFile = data[0] & 2;
  Instance& s = Begin();
  HalvoPlugin& plugin = s.Plugin();
  bool applied = false;
  if (fromFile) {
    s.WriteFile(s.InputPath(), data + 1, size - 1);
    applied = s.CheckedRead([&](bool dryRun) {
      BufferedFile file;
      if (!file.Open(s.InputPath().c_str(), kOpenRead)) Fail("cannot open the input file");
      return plugin.ReadFxFile(file, isProgram, dryRun);
    });
  } else {
    applied = s.CheckedRead([&](bool dryRun) { return plugin.ReadFxData(data + 1, size - 1, isProgram, dryRun); });
  }
  if (applied) s.Exercise();
  return 0;
}

int ControllerMap(const uint8_t* data, size_t size) {
  Instance& s = Begin();
  HalvoPlugin& plugin = s.Plugin();
  s.WriteFile(s.InputPath(), data, size);
  const bool applied = s.CheckedRead([&](bool dryRun) {
    BufferedFile file;
    if (!file.Open(s.InputPath().c_str(), kOpenRead)) Fail("cannot open the input file");
    return plugin.ReadControllerMap(file, dryRun);
  });
  if (!applied) return 0;
  s.CheckControllerMap();
  s.Exercise();
  return 0;
}

int GlobalBlock(const uint8_t* data, size_t size) {
  Instance& s = Begin();
  HalvoPlugin& plugin = s.Plugin();
  s.WriteFile(plugin.GetGlobalFilePath(), data, size);
  const std::vector<uint8_t> before = s.host.GetChunk(false);
  if (!plugin.LoadGlobalFile()) {
    if (s.host.GetChunk(false) != before) Fail("a refused global file changed the state");
    return 0;
  }
  for (int32_t i = 0; i < 32; ++i) {
    const float v = plugin.GetGlobalParam(i);
    if (!std::isfinite(v)) Fail("global value not finite");
    char text[64] = {};
    plugin.FormatGlobalParam(i, text, sizeof text - 1);
    if (!std::memchr(text, 0, sizeof text)) Fail("global text unterminated");
  }
  s.Exercise();
  return 0;
}

int PngDecode(const uint8_t* data, size_t size) {
  // A copy of exactly the input's length, so a read past it shows under the sanitizer.
  const std::vector<uint8_t> bytes(data, data + size);
  GuiBitmap bitmap;
  if (!bitmap.LoadPngData(bytes.data(), bytes.size())) {
    if (bitmap.m_iWidth != 0 || bitmap.m_iHeight != 0 || bitmap.Lock()) Fail("a refused PNG left pixels");
    return 0;
  }
  if (bitmap.m_iWidth <= 0 || bitmap.m_iHeight <= 0 || bitmap.m_iWidth > GuiBitmap::kMaxSide ||
      bitmap.m_iHeight > GuiBitmap::kMaxSide)
    Fail("decoded size out of range");
  const uint8_t* bits = bitmap.Lock();
  if (!bits || bitmap.GetStride() != bitmap.m_iWidth * 4) Fail("decoded pixels not addressable");
  // Touch the last pixel: the whole buffer must be there.
  volatile uint8_t last = bits[static_cast<size_t>(bitmap.m_iHeight) * bitmap.GetStride() - 1];
  (void)last;
  bitmap.Unlock();
  return 0;
}

}  // namespace halvo::fuzz
