#pragma once
// What getParameter answers: the 224 host parameter values as of the last
// release of the plug-in mutex. Hosts read parameters on their processing
// thread, which must not wait for the mutex while a chunk load or a program
// change rewrites the edit buffer under it; they read these atomics instead
// and never see a half-written record.

#include <array>
#include <atomic>
#include <cstdint>

#include "plugin/StateRecords.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

class HostParamMirror {
 public:
  HostParamMirror();

  // Any thread, no lock. An index outside the 224 reads parameter 0, as the
  // page mapping sends it there.
  float Get(int32_t hostIndex) const {
    if (hostIndex < 0 || hostIndex >= kHostParamCount) hostIndex = 0;
    return m_values[static_cast<size_t>(hostIndex)].load(std::memory_order_relaxed);
  }

  // Takes over the values of the edit buffer that differ from the last
  // publication. Called with the plug-in mutex held (or by the object's only
  // user), so the copies below have one writer at a time; a call that finds
  // nothing changed costs one comparison of the parameter storage.
  void Publish(const ProgramRecord& editBuffer, int32_t reservedChannel);

 private:
  void PublishFields(const float* fields, int32_t reservedChannel);
  void PublishFxParams(int32_t unit, const float* params);

  std::array<std::atomic<float>, kHostParamCount> m_values;
  // The storage the published values came from.
  float m_fields[kProgramFieldCount] = {};
  float m_fxParams[2][kFxProgramParamSlots] = {};
  int32_t m_reservedChannel = 0;
  bool m_published = false;

  static_assert(std::atomic<float>::is_always_lock_free, "getParameter must not wait");
};

}  // namespace pelm::synth
