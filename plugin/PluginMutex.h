#pragma once
// Checked locking of the plug-in mutex and the process-wide chunk mutex.
// Debug builds (and builds defining HALVO_LOCK_CHECKS) track per thread which
// of the two a thread holds and assert that the non-recursive plug-in mutex is
// never taken twice on one thread and that the order is always plug-in mutex,
// then chunk mutex. Release builds keep only the plain locking.

#include <mutex>

namespace pelm::z4410 {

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
// Asserts (checks on) that this thread holds rank: for code that expects its
// caller to hold the plug-in mutex.
void ExpectHeld(LockRank rank);

}  // namespace lockcheck

// Scoped hold of the plug-in mutex with the checks above.
class PluginLock {
 public:
  explicit PluginLock(std::mutex& mutex) : m_mutex(mutex) {
    lockcheck::NoteAcquire(LockRank::Plugin);
    m_mutex.lock();
  }
  ~PluginLock() {
    m_mutex.unlock();
    lockcheck::NoteRelease(LockRank::Plugin);
  }
  PluginLock(const PluginLock&) = delete;
  PluginLock& operator=(const PluginLock&) = delete;

 private:
  std::mutex& m_mutex;
};

}  // namespace pelm::z4410
