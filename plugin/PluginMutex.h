#pragma once
// Checked locking of the plug-in mutex and the process-wide chunk mutex.
// Debug builds (and builds defining HALVO_LOCK_CHECKS) track per thread which
// of the two a thread holds and assert that the non-recursive plug-in mutex is
// never taken twice on one thread and that the order is always plug-in mutex,
// then chunk mutex. Release builds keep only the plain locking.

#include <mutex>

#include "effects/FxUnitLock.h"

class RecursiveMutex;

namespace pelm::synth {

enum class LockRank : unsigned { Plugin = 1u << 0, Chunk = 1u << 1 };

namespace lockcheck {

#if !defined(NDEBUG) || defined(HALVO_LOCK_CHECKS)
inline constexpr bool kEnabled = true;
#else
inline constexpr bool kEnabled = false;
#endif

// What taking rank on a thread that holds `held` (a mask of ranks) would
// break: null when it is allowed, else a short reason.
const char* AcquireViolation(unsigned held, LockRank rank);

// This thread's bookkeeping; both assert on a violation when checks are on.
void NoteAcquire(LockRank rank);
void NoteRelease(LockRank rank);
// The ranks this thread holds now (always 0 with checks off).
unsigned HeldByThisThread();

}  // namespace lockcheck

// The plug-in's non-recursive mutex with the checks above. It is also the
// lock of the embedded effect units' own entry points.
class PluginMutex final : public FxUnitLock {
 public:
  void lock() override {
    lockcheck::NoteAcquire(LockRank::Plugin);
    m_mutex.lock();
  }
  void unlock() override {
    if (m_beforeRelease) m_beforeRelease(m_releaseContext);
    m_mutex.unlock();
    lockcheck::NoteRelease(LockRank::Plugin);
  }
  bool try_lock() {
    lockcheck::NoteAcquire(LockRank::Plugin);
    if (m_mutex.try_lock()) return true;
    lockcheck::NoteRelease(LockRank::Plugin);
    return false;
  }

  // Runs at every release with the mutex still held, so whatever the holder
  // changed is published before the next holder (or a lock-free reader that
  // follows it) can look. The hook must not take the mutex. Set it while no
  // other thread uses the mutex.
  void SetBeforeRelease(void (*hook)(void*), void* context) {
    m_beforeRelease = hook;
    m_releaseContext = context;
  }

 private:
  std::mutex m_mutex;
  void (*m_beforeRelease)(void*) = nullptr;
  void* m_releaseContext = nullptr;
};

using PluginLock = std::lock_guard<PluginMutex>;


// Scoped hold of the process-wide chunk mutex (taken only after the plug-in
// mutex, never before it), for as long as the shared inflate buffer is in use.
class ChunkMutexHold {
 public:
  ChunkMutexHold() = default;
  ~ChunkMutexHold() { Unlock(); }
  ChunkMutexHold(const ChunkMutexHold&) = delete;
  ChunkMutexHold& operator=(const ChunkMutexHold&) = delete;

  // False when there is no chunk mutex or the system refuses the wait.
  bool Lock(RecursiveMutex* mutex);
  void Unlock();

 private:
  RecursiveMutex* m_mutex = nullptr;
};

}  // namespace pelm::synth
