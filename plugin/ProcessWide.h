#pragma once
// Resources every plug-in instance of the process shares: the chunk mutex and
// the buffer compressed bank chunks are inflated into. The first instance to
// acquire them creates them; the last to release them frees them.

#include <cstdint>

#include "plugin/ChunkInflate.h"

class RecursiveMutex;

namespace pelm::synth {

class ProcessWide {
 public:
  // Counts the instance in; false (and no count) when the resources cannot be made.
  static bool Acquire();
  // Counts the instance out; the last one frees the resources.
  static void Release();

  static uint32_t InstanceCount();
  static RecursiveMutex* ChunkMutex();
  static uint8_t* InflateBuffer();
  static uint32_t InflateBufferSize();
};

}  // namespace pelm::synth
