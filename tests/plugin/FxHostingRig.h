#pragma once
// The plug-in with its real effect units (or counting stand-ins), a spy
// engine that also records tuning, and an editor that records what the core
// shows, driven through MiniHost. Shared by the unit-hosting and the
// global-settings tests.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "PluginRig.h"
#include "platform/vst2/AudioEffectX.h"

namespace halvo::test {

// The engine spy of the plug-in rig, with SetTuning recorded as well.
class TuningSpyDsp : public SpyDsp {
 public:
  void SetTuning(int32_t index, float value) override {
    calls.push_back({"SetTuning", block, index, 0, value});
    SpyDsp::SetTuning(index, value);
  }
};

// A counting stand-in that also counts DSP resets and peak clears.
class ResetCountingFxUnit : public CountingFxUnit {
 public:
  void ResetCurrentDsp() override { ++resets; }
  void ClearCurrentPeaks() override { ++peakClears; }
  void SetDModSourceMenuText(int32_t slot, const char* text) override { menuTexts.emplace_back(slot, text); }
  void SetGlobalSetting(int32_t index, int32_t value, bool notify) override {
    settings.emplace_back(index, value);
    CountingFxUnit::SetGlobalSetting(index, value, notify);
  }
  int resets = 0;
  int peakClears = 0;
  std::vector<std::pair<int32_t, std::string>> menuTexts;
  std::vector<std::pair<int32_t, int32_t>> settings;
};

// Records the core's editor notifications; the units' editors may call from
// another thread than the audio road, so every record takes a lock.
class HostingEditor : public AEffEditor, public pelm::synth::EditorPort {
 public:
  explicit HostingEditor(AudioEffect* effect) : AEffEditor(effect) {}
  AEffEditor* GetVstEditor() override { return this; }

  void ShowParameterValue(int32_t hostIndex) override { Record(shown, hostIndex); }
  void SetValueToolTipPosition(int32_t x, int32_t y) override { Record(toolTips, std::make_pair(x, y)); }
  void RefreshEffectEditors() override { Record(refreshes, 1); }
  void SetModifiedIndicator(bool modified) override { Record(modifiedIndicators, modified); }
  void OnGlobalParamChanged(int32_t index, float value, bool) override { Record(globals, std::make_pair(index, value)); }
  void OnControllerAssigned(int32_t param, int32_t controller) override {
    Record(assignments, std::make_pair(param, controller));
  }

  template <typename T>
  std::vector<T> Take(std::vector<T>& records) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<T> taken;
    taken.swap(records);
    return taken;
  }

  std::vector<int32_t> shown;
  std::vector<std::pair<int32_t, int32_t>> toolTips;
  std::vector<int> refreshes;
  std::vector<bool> modifiedIndicators;
  std::vector<std::pair<int32_t, float>> globals;
  std::vector<std::pair<int32_t, int32_t>> assignments;

 private:
  template <typename T, typename V>
  void Record(std::vector<T>& records, V value) {
    std::lock_guard<std::mutex> lock(m_lock);
    records.push_back(value);
  }
  std::mutex m_lock;
};

struct HostingConfig {
  bool stubUnits = false;
  bool doubledDisplay = false;  // the display hook doubles every number shown
};

inline HostingConfig g_hostingConfig;

class HostingHalvo : public HalvoPlugin {
 public:
  explicit HostingHalvo(audioMasterCallback master)
      : HalvoPlugin(master, std::make_unique<TuningSpyDsp>()),
        m_stubUnits(g_hostingConfig.stubUnits),
        m_doubledDisplay(g_hostingConfig.doubledDisplay) {}
  double AdjustDisplayValue(double value) override { return m_doubledDisplay ? 2.0 * value : value; }

  TuningSpyDsp& Spy() { return static_cast<TuningSpyDsp&>(*GetEngine()); }
  HostingEditor& Editor() { return *static_cast<HostingEditor*>(GetEditorPort()); }
  ResetCountingFxUnit& Stub(int index) { return static_cast<ResetCountingFxUnit&>(*GetFxUnit(index)); }
  // The unit's own object through the VST base it is built on.
  AudioEffectX& Unit(int index) {
    return *dynamic_cast<AudioEffectX*>(static_cast<AudioEffect*>(GetFxUnit(index)->GetAEffect()->object));
  }
  AEffect* UnitEffect(int index) { return GetFxUnit(index)->GetAEffect(); }
  pelm::synth::FxProgramRecord& Record(int index) { return index == 0 ? GetEditBuffer().fx1 : GetEditBuffer().fx2; }

 protected:
  std::unique_ptr<pelm::synth::FxUnitPort> CreateFxUnit(int32_t index) override {
    if (m_stubUnits) return std::make_unique<ResetCountingFxUnit>();
    return HalvoPlugin::CreateFxUnit(index);
  }
  std::unique_ptr<pelm::synth::SoundLibraryPort> CreateSoundDatasource() override {
    return std::make_unique<FakeSoundLibrary>(0);
  }
  pelm::synth::EditorPort* CreateEditor() override { return new HostingEditor(this); }

 private:
  bool m_stubUnits;
  bool m_doubledDisplay;
};

inline AEffect* HostingEntry(audioMasterCallback master) {
  if (master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return pelm::synth::halvo::FinishPluginCreation(new HostingHalvo(master));
}

class HostingTest : public SandboxedTest {
 protected:
  void SetUp() override {
    SandboxedTest::SetUp();
    g_hostingConfig = HostingConfig{};
  }
  // Opens the plug-in; started runs effMainsChanged(1) with the host's rate and block size.
  // The host before the plug-in is opened, for settings the plug-in reads at once.
  MiniHost& Host() {
    if (!host) host = std::make_unique<MiniHost>(&HostingEntry);
    return *host;
  }
  void Open(bool started = true, double rate = 44100.0) {
    Host().sampleRate = rate;
    fx = host->Open();
    ASSERT_NE(fx, nullptr);
    plugin = static_cast<HostingHalvo*>(static_cast<AudioEffect*>(fx->object));
    if (started) host->Start();
    host->ClearRecords();
    HostingEditor& editor = plugin->Editor();
    editor.Take(editor.shown);
    editor.Take(editor.modifiedIndicators);
    editor.Take(editor.globals);
    editor.Take(editor.assignments);
  }
  void Render(int blocks, VstInt32 frames = 256) {
    for (int b = 0; b < blocks; ++b) host->ProcessReplacing(frames, left, right);
  }
  size_t CountHostCalls(VstInt32 opcode, VstInt32 index) const {
    size_t n = 0;
    for (const HostCall& c : host->Calls())
      if (c.opcode == opcode && c.index == index) ++n;
    return n;
  }

  std::unique_ptr<MiniHost> host;
  AEffect* fx = nullptr;
  HostingHalvo* plugin = nullptr;
  std::vector<float> left, right;
};

}  // namespace halvo::test
