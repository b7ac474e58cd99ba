#pragma once
// The plug-in as a host loads it — real engine, real effect units, the
// headless editor that records notices for a refresh tick — with only the
// sound library replaced: a fixed list whose sounds are program files in the
// sandbox, reached through MIDI program changes.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../plugin/PluginRig.h"
#include "plugin/EditorNoticeBoard.h"
#include "platform/vst2/AudioEffectX.h"

namespace halvo::test {

struct StressLibraryConfig {
  std::vector<std::string> soundPaths;
  std::array<int32_t, 128> programChange{};  // sound of each MIDI program, -1 none
};

inline StressLibraryConfig g_stressLibrary;

// The fake library with a path for each sound; read only once the plug-in is open.
class PathSoundLibrary : public FakeSoundLibrary {
 public:
  explicit PathSoundLibrary(const StressLibraryConfig& config)
      : FakeSoundLibrary(static_cast<int>(config.soundPaths.size())) {
    for (size_t i = 0; i < config.soundPaths.size(); ++i) sounds[i].path = config.soundPaths[i];
    programChange.assign(config.programChange.begin(), config.programChange.end());
  }
};

class StressHalvo : public HalvoPlugin {
 public:
  explicit StressHalvo(audioMasterCallback master) : HalvoPlugin(master) {}

  pelm::synth::EditorNoticeBoard& Board() {
    return *dynamic_cast<pelm::synth::EditorNoticeBoard*>(GetEditorPort());
  }
  // The unit's own object through the VST base it is built on.
  AudioEffectX& Unit(int index) {
    return *dynamic_cast<AudioEffectX*>(static_cast<AudioEffect*>(GetFxUnit(index)->GetAEffect()->object));
  }
  AEffect* UnitEffect(int index) { return GetFxUnit(index)->GetAEffect(); }
  pelm::synth::FxProgramRecord& Record(int index) { return index == 0 ? GetEditBuffer().fx1 : GetEditBuffer().fx2; }

 protected:
  std::unique_ptr<pelm::synth::SoundLibraryPort> CreateSoundDatasource() override {
    return std::make_unique<PathSoundLibrary>(g_stressLibrary);
  }
};

inline AEffect* StressEntry(audioMasterCallback master) {
  if (master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return pelm::synth::halvo::FinishPluginCreation(new StressHalvo(master));
}

}  // namespace halvo::test
