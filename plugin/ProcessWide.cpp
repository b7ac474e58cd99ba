#include "plugin/ProcessWide.h"

#include <memory>
#include <mutex>
#include <new>

#include "platform/Locks.h"
#include "platform/ClipboardStore.h"

namespace pelm::synth {

namespace {

// Hosts create and destroy instances on one thread as a rule; the count is
// guarded anyway, because some create them on several.
std::mutex g_countMutex;
uint32_t g_instanceCount = 0;
std::unique_ptr<RecursiveMutex> g_chunkMutex;
std::unique_ptr<uint8_t[]> g_inflateBuffer;

}  // namespace

bool ProcessWide::Acquire() {
  std::lock_guard<std::mutex> lock(g_countMutex);
  if (g_instanceCount == 0) {
    auto mutex = std::unique_ptr<RecursiveMutex>(new (std::nothrow) RecursiveMutex);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kInflateBufferSize]);
    if (!mutex || !buffer || !mutex->Create()) return false;
    g_chunkMutex = std::move(mutex);
    g_inflateBuffer = std::move(buffer);
  }
  ++g_instanceCount;
  return true;
}

void ProcessWide::Release() {
  std::lock_guard<std::mutex> lock(g_countMutex);
  if (g_instanceCount == 0) return;
  if (--g_instanceCount == 0) {
    g_inflateBuffer.reset();
    g_chunkMutex.reset();
    // What was copied stays in the process; other programs no longer see it.
    pelm::platform::StopClipboardSelection();
  }
}

uint32_t ProcessWide::InstanceCount() {
  std::lock_guard<std::mutex> lock(g_countMutex);
  return g_instanceCount;
}

RecursiveMutex* ProcessWide::ChunkMutex() { return g_chunkMutex.get(); }

uint8_t* ProcessWide::InflateBuffer() { return g_inflateBuffer.get(); }

uint32_t ProcessWide::InflateBufferSize() { return g_inflateBuffer ? static_cast<uint32_t>(kInflateBufferSize) : 0; }

}  // namespace pelm::synth
