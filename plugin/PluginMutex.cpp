/*
 * Keeps a per-thread mask of the lock ranks held, and aborts with a message on stderr when a mutex
 * is taken twice, taken out of rank order or released without being held. ChunkMutexHold pairs
 * these notes with the actual locking of the chunk mutex.
 */
#include "plugin/PluginMutex.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Locks.h"

namespace pelm::synth::lockcheck {
namespace {

// Each thread has its own mask, so the bookkeeping needs no synchronisation.
thread_local unsigned t_held = 0;

unsigned Bit(LockRank rank) { return static_cast<unsigned>(rank); }

void Report(const char* reason) {
  std::fprintf(stderr, "lock check: %s\n", reason);
  std::abort();
}

}  // namespace

const char* AcquireViolation(unsigned held, LockRank rank) {
  if (held & Bit(rank))
    return rank == LockRank::Plugin ? "plug-in mutex locked twice on one thread" : "chunk mutex locked twice on one thread";
  // Ranks are taken in increasing order only: plug-in mutex, then chunk mutex.
  if (held >= Bit(rank)) return "chunk mutex held while taking the plug-in mutex";
  return nullptr;
}

void NoteAcquire(LockRank rank) {
  if constexpr (!kEnabled) return;
  if (const char* reason = AcquireViolation(t_held, rank)) Report(reason);
  t_held |= Bit(rank);
}

void NoteRelease(LockRank rank) {
  if constexpr (!kEnabled) return;
  if (!(t_held & Bit(rank))) Report("releasing a mutex this thread does not hold");
  t_held &= ~Bit(rank);
}

unsigned HeldByThisThread() { return t_held; }

}  // namespace pelm::synth::lockcheck

namespace pelm::synth {

bool ChunkMutexHold::Lock(RecursiveMutex* mutex) {
  if (!mutex || m_mutex) return false;
  // The rank is noted before the wait so a violation aborts instead of deadlocking, and it is
  // undone if Lock fails.
  lockcheck::NoteAcquire(LockRank::Chunk);
  if (!mutex->Lock()) {
    lockcheck::NoteRelease(LockRank::Chunk);
    return false;
  }
  m_mutex = mutex;
  return true;
}

void ChunkMutexHold::Unlock() {
  if (!m_mutex) return;
  m_mutex->Unlock();
  m_mutex = nullptr;
  lockcheck::NoteRelease(LockRank::Chunk);
}

}  // namespace pelm::synth
