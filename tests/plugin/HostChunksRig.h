#pragma once
// The plug-in rig for state, program and cable tests: an editor that records
// the notifications of the program and chunk roads, a library whose records
// may be missing, program-file loads that are counted and can hand in a
// program record, and a clock the tests set.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PluginRig.h"

namespace halvo::test {

using pelm::synth::AllDataChunk;
using pelm::synth::ProgramRecord;

class StateEditor : public AEffEditor, public pelm::synth::EditorPort {
 public:
  explicit StateEditor(AudioEffect* effect) : AEffEditor(effect) {}
  AEffEditor* GetVstEditor() override { return this; }
  void OnStateLoadBegin(bool isProgram) override { events.push_back(isProgram ? "begin program" : "begin bank"); }
  void OnStateLoadEnd(bool isProgram) override { events.push_back(isProgram ? "end program" : "end bank"); }
  void SetModifiedIndicator(bool modified) override { events.push_back(modified ? "modified" : "unmodified"); }
  void SetCurrentProgram(int32_t program, bool) override { events.push_back("current " + std::to_string(program)); }
  void OnProgramNameChanged(const char* name, bool) override { events.push_back(std::string("name ") + name); }
  void OnProgramStored(int32_t slot) override { events.push_back("stored " + std::to_string(slot)); }
  void OnCablesChanged(int32_t, int32_t, bool) override { events.push_back("cables"); }

  size_t Count(const std::string& event) const {
    size_t n = 0;
    for (const std::string& e : events) n += e == event;
    return n;
  }
  std::vector<std::string> events;
};

// The fake library, with records that can go missing and refreshes counted.
class GappyLibrary : public FakeSoundLibrary {
 public:
  explicit GappyLibrary(int count) : FakeSoundLibrary(count) {}
  bool GetSoundInfo(int32_t index, pelm::synth::SoundInfo& out) override {
    return !missing.count(index) && FakeSoundLibrary::GetSoundInfo(index, out);
  }
  void RefreshSound(int32_t index) override { refreshed.push_back(index); }
  std::set<int32_t> missing;
  std::vector<int32_t> refreshed;
};

class StateHalvo : public TestHalvo {
 public:
  StateHalvo(audioMasterCallback master, RigConfig& config) : TestHalvo(master, config) {
    SetMillisecondClock([this] { return now; });
  }

  StateEditor& Recorder() { return static_cast<StateEditor&>(*GetEditorPort()); }
  GappyLibrary& Gappy() { return static_cast<GappyLibrary&>(*GetSoundLibraryPort()); }
  int32_t BankCurrentProgram() const { return GetBankCurrentProgram(); }
  size_t Mutes() {
    size_t n = 0;
    for (const EngineCall& c : Spy().Calls("SetMute")) n += c.a == 1;
    return n;
  }

  // Program files: every load is recorded; a path given a record applies it
  // through the chunk reader, as the file reader does.
  bool LoadFxFile(const char* path, bool isProgram) override {
    loads.push_back(path);
    const auto found = files.find(path);
    if (found == files.end()) return false;
    return SetChunkData(found->second.data(), static_cast<int32_t>(found->second.size()), isProgram) == 1;
  }
  // Program selection reads a sound's file, then applies it.
  bool ReadProgramFile(const char* path, std::vector<uint8_t>& chunk) override {
    loads.push_back(path);
    const auto found = files.find(path);
    if (found == files.end()) return false;
    chunk = found->second;
    return true;
  }
  bool ApplyProgramFile(const char*, const std::vector<uint8_t>& chunk) override {
    return SetChunkData(chunk.data(), static_cast<int32_t>(chunk.size()), true) == 1;
  }

  uint32_t now = 1000;
  std::vector<std::string> loads;
  std::map<std::string, std::vector<uint8_t>> files;

 protected:
  std::unique_ptr<pelm::synth::SoundLibraryPort> CreateSoundDatasource() override {
    return std::make_unique<GappyLibrary>(g_rigConfig.sounds);
  }
  pelm::synth::EditorPort* CreateEditor() override { return new StateEditor(this); }
};

inline AEffect* StateEntry(audioMasterCallback master) {
  if (master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return pelm::synth::halvo::FinishPluginCreation(new StateHalvo(master, g_rigConfig));
}

inline StateHalvo* StatePlugin(AEffect* effect) {
  return static_cast<StateHalvo*>(static_cast<AudioEffect*>(effect->object));
}

// One opened and started plug-in behind a MiniHost.
struct StateInstance {
  explicit StateInstance(const std::string& product = "MiniHost") : host(&StateEntry) {
    host.productString = product;
    AEffect* fx = host.Open();
    EXPECT_NE(fx, nullptr);
    plugin = StatePlugin(fx);
    host.Start();
  }
  std::vector<uint8_t> Bank() { return host.GetChunk(false); }
  std::vector<uint8_t> Program() { return host.GetChunk(true); }

  MiniHost host;
  StateHalvo* plugin = nullptr;
};

template <class T>
std::vector<uint8_t> BytesOf(const T& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t GetLe32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// The header of image, flagged compressed, then the rest of image as a zlib stream.
inline std::vector<uint8_t> Compressed(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> chunk(16 + compressBound(static_cast<uLong>(image.size())));
  std::memcpy(chunk.data(), image.data(), 16);
  chunk[12] |= 2;
  uLongf packed = static_cast<uLongf>(chunk.size() - 16);
  EXPECT_EQ(compress(chunk.data() + 16, &packed, image.data() + 16, static_cast<uLong>(image.size() - 16)), Z_OK);
  chunk.resize(16 + packed);
  return chunk;
}

}  // namespace halvo::test
