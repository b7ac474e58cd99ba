#pragma once
// The four small interfaces through which the sound library, the audition
// player and the browser reach the plug-in object.

#include <cstdint>

namespace pelm::z4410 {

class SoundLibraryPort;
class AuditionPort;

class VqSoundListProvider {
 public:
  virtual SoundLibraryPort* GetSoundDatasource() = 0;

 protected:
  ~VqSoundListProvider() = default;
};

class VqAuditionPlayerProvider {
 public:
  virtual AuditionPort* GetAuditionPlayer() = 0;

 protected:
  ~VqAuditionPlayerProvider() = default;
};

class VqAuditionMidiProcessor {
 public:
  virtual void ReceiveAuditionMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset, bool lock) = 0;
  // Kept empty by the plug-in; nothing calls it.
  virtual void ReceiveAuditionMidiUnused(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset,
                                         bool lock) = 0;
  virtual void ResetAuditionMidi(bool lock) = 0;
  virtual bool IsAuditionMidiReady() = 0;

 protected:
  ~VqAuditionMidiProcessor() = default;
};

class VqSoundProvider {
 public:
  virtual int32_t GetCurrentSoundIndex() = 0;
  virtual void SelectSound(int32_t index) = 0;

 protected:
  ~VqSoundProvider() = default;
};

}  // namespace pelm::z4410
