#pragma once
// What the plug-in core itself reads of the sound library: the sound count,
// records for program selection, names and chunks, the program-change slots,
// and the refresh after a program file was overwritten. The editor and the
// browser reach the whole library through SoundListProvider instead.
//
// In the product the port is a thin adapter over the library object; tests of
// other behaviour put a fake behind it.

#include <cstdint>
#include <memory>

#include "library/SoundDatasource.h"

namespace pelm::synth {

using SoundInfo = SoundInfoRecord;

class SoundLibraryPort {
 public:
  virtual ~SoundLibraryPort() = default;
  // The library object behind the port; null for a stand-in.
  virtual SoundDatasource* GetDatasource() { return nullptr; }
  virtual int32_t GetSoundCount() = 0;
  // False, with out untouched, for an index outside the list.
  virtual bool GetSoundInfo(int32_t index, SoundInfo& out) = 0;
  virtual void RefreshSound(int32_t index) = 0;
  // Sound assigned to MIDI program 0..127, or -1.
  virtual int32_t GetProgramChangeEntry(int32_t program) = 0;
};

// The port over the real library, which it owns.
class DatasourceLibraryPort final : public SoundLibraryPort {
 public:
  // datasource must not be null.
  explicit DatasourceLibraryPort(std::unique_ptr<SoundDatasource> datasource);
  SoundDatasource* GetDatasource() override { return m_datasource.get(); }
  int32_t GetSoundCount() override;
  bool GetSoundInfo(int32_t index, SoundInfo& out) override;
  void RefreshSound(int32_t index) override;
  // Slot program of the program-change list; -1 for an empty slot or one
  // outside the list.
  int32_t GetProgramChangeEntry(int32_t program) override;

 private:
  std::unique_ptr<SoundDatasource> m_datasource;
};

}  // namespace pelm::synth
