/*
 * Builds a plug-in instance for tests in which the engine, sound library, editor and effect units
 * are test doubles that record what the plug-in asks of them. RigEntry hands a TestHalvo to the
 * module's FinishPluginCreation. TestHalvo's factory overrides read g_rigConfig when the plug-in
 * creates each part, so a test must fill g_rigConfig before creating an instance, and
 * SandboxedTest::SetUp resets it for every test. The doubles forward to the real behaviour after
 * recording. TestHalvo's accessors cast the parts back to these doubles so assertions can read
 * their records.
 */
#pragma once
// The plug-in with its neighbours replaced: a spy engine, a fake sound
// library, a recording editor and stub effect units, created through the same
// path as the module's entry and driven through MiniHost.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/MiniHost.h"
#include "support/TestEnvironment.h"
#include "engine/VoiceEngine.h"
#include "platform/vst2/AEffEditor.h"
#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"
#include "StubFxUnit.h"

namespace halvo::test {

using pelm::synth::halvo::VoiceEngine;
using pelm::synth::halvo::HalvoPlugin;

// One logged engine call; the meaning of a and b depends on the call, for example NoteOn stores
// the note in a, the time in b and the velocity as value.
struct EngineCall {
  std::string what;
  int block;  // the block being rendered when the call came (-1 outside)
  int32_t a, b;
  float value;
};

// The real engine, with the calls the core makes recorded.
class SpyDsp : public VoiceEngine {
 public:
  // Builds the real engine at 44100 Hz; later rate changes show up as SetSampleRate entries in
  // calls.
  SpyDsp() : VoiceEngine(44100.0f, 1) {}
  // Replacing and accumulating renders are counted separately, so a test can tell which path the
  // core chose.
  void ProcessReplacing(const float* const* in, float* const* out, int32_t frames) override {
    ++renders;
    VoiceEngine::ProcessReplacing(in, out, frames);
  }
  void Process(const float* const* in, float* const* out, int32_t frames) override {
    ++accumulates;
    VoiceEngine::Process(in, out, frames);
  }
  // Each override logs first and then forwards to VoiceEngine, so the sound stays the real
  // engine's and the log keeps call order.
  void SetParameter(int32_t time, int32_t id, float value) override {
    Log("SetParameter", id, time, value);
    VoiceEngine::SetParameter(time, id, value);
  }
  void SetMute(int32_t on) override {
    Log("SetMute", on, 0, 0);
    VoiceEngine::SetMute(on);
  }
  void ResetVoices(int32_t time) override {
    Log("ResetVoices", time, 0, 0);
    VoiceEngine::ResetVoices(time);
  }
  void NoteOn(int32_t time, uint32_t note, uint32_t velocity) override {
    Log("NoteOn", static_cast<int32_t>(note), time, static_cast<float>(velocity));
    VoiceEngine::NoteOn(time, note, velocity);
  }
  void NoteOff(int32_t time, uint32_t note) override {
    Log("NoteOff", static_cast<int32_t>(note), time, 0);
    VoiceEngine::NoteOff(time, note);
  }
  void AllNotesOff(int32_t time) override {
    Log("AllNotesOff", time, 0, 0);
    VoiceEngine::AllNotesOff(time);
  }
  void SetExtModValue(uint32_t which, float value, int32_t time) override {
    Log("SetExtModValue", static_cast<int32_t>(which), time, value);
    VoiceEngine::SetExtModValue(which, value, time);
  }
  void SetSampleRate(float rate) override {
    Log("SetSampleRate", 0, 0, rate);
    VoiceEngine::SetSampleRate(rate);
  }
  void SetMgSyncRate(float rate) override {
    Log("SetMgSyncRate", 0, 0, rate);
    VoiceEngine::SetMgSyncRate(rate);
  }

  // Returns copies of the matching entries in the order they were logged; it is empty if no call
  // of that name happened.
  std::vector<EngineCall> Calls(const std::string& what) const {
    std::vector<EngineCall> result;
    for (const EngineCall& c : calls)
      if (c.what == what) result.push_back(c);
    return result;
  }

  std::vector<EngineCall> calls;
  // Stamped onto every logged call; it stays -1 unless a test sets it around a render.
  int block = -1;
  int renders = 0;
  int accumulates = 0;

 private:
  // The block is read at log time, so changing block later does not rewrite earlier entries.
  void Log(const char* what, int32_t a, int32_t b, float value) { calls.push_back({what, block, a, b, value}); }
};

// A library of count sounds with ids 0..count-1, named "Sound i", whose typeId cycles through 13
// values, so sound 14 gets type 1.
class FakeSoundLibrary : public pelm::synth::SoundLibraryPort {
 public:
  explicit FakeSoundLibrary(int count) {
    for (int i = 0; i < count; ++i) {
      pelm::synth::SoundInfo info;
      info.id = i;
      info.typeId = i % 13;
      info.name = "Sound " + std::to_string(i);
      sounds.push_back(info);
    }
    // All 128 program-change entries start at -1 until a test assigns one.
    programChange.assign(128, -1);
  }
  int32_t GetSoundCount() override { return static_cast<int32_t>(sounds.size()); }
  bool GetSoundInfo(int32_t index, pelm::synth::SoundInfo& out) override {
    if (index < 0 || index >= GetSoundCount()) return false;
    out = sounds[index];
    return true;
  }
  void RefreshSound(int32_t) override {}
  // Masking with 127 keeps any program number inside the 128 entries, so 130 reads entry 2.
  int32_t GetProgramChangeEntry(int32_t program) override { return programChange[program & 127]; }

  std::vector<pelm::synth::SoundInfo> sounds;
  std::vector<int32_t> programChange;
};

// Serves as both the VST editor and the plug-in's editor port, and records every notification it
// gets.
class RecordingEditor : public AEffEditor, public pelm::synth::EditorPort {
 public:
  explicit RecordingEditor(AudioEffect* effect, int* teardowns) : AEffEditor(effect), m_teardowns(teardowns) {}
  AEffEditor* GetVstEditor() override { return this; }
  void Teardown() override {
    // Counts through a pointer into RigConfig, so the count is still readable after the editor is
    // destroyed.
    if (m_teardowns) ++*m_teardowns;
  }
  void OnTempoChanged(float bpm) override { tempos.push_back(bpm); }
  void OnCablesChanged(int32_t, int32_t, bool) override { ++cableChanges; }
  void OnMidiController(int32_t controller, int32_t value) override { controllers.push_back({controller, value}); }
  // Only the host index is kept; the value and flag are dropped.
  void MarkParamChanged(int32_t hostIndex, float, bool) override { marked.push_back(hostIndex); }

  std::vector<float> tempos;
  std::vector<std::pair<int32_t, int32_t>> controllers;
  std::vector<int32_t> marked;
  int cableChanges = 0;

 private:
  int* m_teardowns;
};

// A pass-through unit that counts what the synthesizer asks of it.
class CountingFxUnit : public pelm::synth::StubFxUnit {
 public:
  // Counts each block and then lets the stub do its pass-through.
  void ProcessInPlace(float** channels, int32_t frames) override {
    ++processed;
    StubFxUnit::ProcessInPlace(channels, frames);
  }
  void ReceiveMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) override {
    midi.push_back({status, data1, data2});
    StubFxUnit::ReceiveMidi(status, data1, data2, offset);
  }
  void GetParameterName(int32_t index, char* text) override {
    // From parameter 32 up, a set ownName replaces the stub's name, so a test can tell which names
    // come from this unit.
    if (index >= 32 && !ownName.empty())
      std::strcpy(text, ownName.c_str());
    else
      StubFxUnit::GetParameterName(index, text);
  }
  int processed = 0;
  std::vector<std::array<uint8_t, 3>> midi;
  std::string ownName;
};

// Per-test choices read by TestHalvo's factories at creation time: how many sounds the library
// has, whether an editor is made, whether unit 1 fails to be created, and a teardown counter.
struct RigConfig {
  int sounds = 0;
  bool noEditor = false;
  bool failUnit = false;
  int teardowns = 0;
};

class TestHalvo : public HalvoPlugin {
 public:
  // The SpyDsp goes to the base as its engine, and config is held by reference, so factory calls
  // see the values current when they run.
  TestHalvo(audioMasterCallback master, RigConfig& config)
      : HalvoPlugin(master, std::make_unique<SpyDsp>()), m_config(config) {}

  // These casts hold only because the overrides below create exactly these types; Editor gives
  // null when noEditor was set.
  SpyDsp& Spy() { return static_cast<SpyDsp&>(*GetEngine()); }
  RecordingEditor* Editor() { return static_cast<RecordingEditor*>(GetEditorPort()); }
  CountingFxUnit& Unit(int index) { return static_cast<CountingFxUnit&>(*GetFxUnit(index)); }
  FakeSoundLibrary* Library() { return static_cast<FakeSoundLibrary*>(GetSoundLibraryPort()); }
  int tempoSets = 0;
  void SetTempo(float bpm) override {
    // Counts tempo calls before handing them to the real plug-in.
    ++tempoSets;
    HalvoPlugin::SetTempo(bpm);
  }

 protected:
  std::unique_ptr<pelm::synth::FxUnitPort> CreateFxUnit(int32_t index) override {
    // Only unit 1 fails; every other index still gets a CountingFxUnit.
    if (m_config.failUnit && index == 1) return nullptr;
    return std::make_unique<CountingFxUnit>();
  }
  std::unique_ptr<pelm::synth::SoundLibraryPort> CreateSoundDatasource() override {
    return std::make_unique<FakeSoundLibrary>(m_config.sounds);
  }
  pelm::synth::EditorPort* CreateEditor() override {
    return m_config.noEditor ? nullptr : new RecordingEditor(this, &m_config.teardowns);
  }

 private:
  RigConfig& m_config;
};

// A single inline instance shared by every test file; RigEntry has no other way to pass settings
// to the plug-in it creates.
inline RigConfig g_rigConfig;

inline AEffect* RigEntry(audioMasterCallback master) {
  // A host that answers 0 to audioMasterVersion gets no plug-in.
  if (master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return pelm::synth::halvo::FinishPluginCreation(new TestHalvo(master, g_rigConfig));
}

// Valid only for effects made by RigEntry, whose object field holds the AudioEffect that is really
// a TestHalvo.
inline TestHalvo* Plugin(AEffect* effect) { return static_cast<TestHalvo*>(static_cast<AudioEffect*>(effect->object)); }

// Every test runs with HOME and the data folders in a fresh temporary folder,
// and the variables come back when the test object goes (after the plug-ins
// that derived fixtures hold).
class SandboxedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sandbox root stands in for every data folder, and tests build expected preset paths from
    // m_home.
    m_home = m_env.UseRootAsEveryFolder();
    // Cleared so settings from an earlier test cannot reach the next instance.
    g_rigConfig = RigConfig{};
  }
  ScopedEnvironment m_env;
  std::string m_home;
};

}  // namespace halvo::test
