#pragma once
// What the plug-in core uses of the sound library and the audition player.
// The library implements these; an empty library and a silent player stand in
// until it does, and tests use fakes.

#include <cstdint>
#include <string>

namespace pelm::z4410 {

class VqAuditionMidiProcessor;

struct SoundInfo {
  int32_t id = 0;
  int32_t typeId = -1;
  int32_t bankIndex = 0;
  std::string name;
  std::string path;
};

class SoundLibraryPort {
 public:
  virtual ~SoundLibraryPort() = default;
  virtual int32_t GetSoundCount() = 0;
  // False, with out untouched, for an index outside the list.
  virtual bool GetSoundInfo(int32_t index, SoundInfo& out) = 0;
  virtual void RefreshSound(int32_t index) = 0;
  // Sound assigned to MIDI program 0..127, or -1.
  virtual int32_t GetProgramChangeEntry(int32_t program) = 0;
};

class AuditionPort {
 public:
  virtual ~AuditionPort() = default;
  virtual void SetMidiProcessor(VqAuditionMidiProcessor* processor) = 0;
  virtual VqAuditionMidiProcessor* GetMidiProcessor() = 0;
  virtual bool IsPlaying() = 0;
  virtual void Advance(uint32_t samples) = 0;
  virtual void SetTempo(float bpm) = 0;
  virtual void SetSampleRate(float rate) = 0;
  virtual void Start(bool lock) = 0;
  virtual void Stop(bool lock) = 0;
  virtual int32_t GetDefaultCategory(int32_t typeId) = 0;
  virtual void SelectPhrase(int32_t category, int32_t index, bool lock) = 0;
};

class EmptySoundLibrary : public SoundLibraryPort {
 public:
  int32_t GetSoundCount() override { return 0; }
  bool GetSoundInfo(int32_t, SoundInfo&) override { return false; }
  void RefreshSound(int32_t) override {}
  int32_t GetProgramChangeEntry(int32_t) override { return -1; }
};

class SilentAuditionPlayer : public AuditionPort {
 public:
  void SetMidiProcessor(VqAuditionMidiProcessor* processor) override { m_processor = processor; }
  VqAuditionMidiProcessor* GetMidiProcessor() override { return m_processor; }
  bool IsPlaying() override { return false; }
  void Advance(uint32_t) override {}
  void SetTempo(float) override {}
  void SetSampleRate(float) override {}
  void Start(bool) override {}
  void Stop(bool) override {}
  int32_t GetDefaultCategory(int32_t typeId) override {
    return (typeId >= 0 && typeId <= 11 && typeId != 5) ? typeId : (typeId == 12 ? 11 : 5);
  }
  void SelectPhrase(int32_t, int32_t, bool) override {}

 private:
  VqAuditionMidiProcessor* m_processor = nullptr;
};

}  // namespace pelm::z4410
