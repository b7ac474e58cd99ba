// The lock checks (owner and order of the plug-in and chunk mutexes) and the
// changed-parameter set marked from several threads at once.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "plugin/ParamChangeSet.h"
#include "platform/Locks.h"
#include "plugin/PluginMutex.h"

namespace pelm::synth {
namespace {

// Ranks serve as bit masks, so a set of held locks is their OR, as in kPlugin | kChunk.
constexpr unsigned kPlugin = static_cast<unsigned>(LockRank::Plugin);
constexpr unsigned kChunk = static_cast<unsigned>(LockRank::Chunk);

// AcquireViolation returns null when taking the rank on top of the held set is allowed; the only
// nesting allowed is the chunk mutex taken under the plug-in mutex.
TEST(LockCheckTest, OnlyFirstLocksInPluginThenChunkOrderPass) {
  const struct {
    const char* name;
    unsigned held;
    LockRank taking;
    bool allowed;
  } cases[] = {
      {"plug-in mutex alone", 0, LockRank::Plugin, true},
      {"chunk mutex alone", 0, LockRank::Chunk, true},
      {"chunk mutex under the plug-in mutex", kPlugin, LockRank::Chunk, true},
      {"plug-in mutex twice", kPlugin, LockRank::Plugin, false},
      {"plug-in mutex under the chunk mutex", kChunk, LockRank::Plugin, false},
      {"chunk mutex twice", kPlugin | kChunk, LockRank::Chunk, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lockcheck::AcquireViolation(c.held, c.taking) == nullptr, c.allowed);
  }
}

// Holding is recorded per thread: a new thread sees nothing held while this one holds the lock,
// and leaving the scope clears the record.
TEST(LockCheckTest, APluginLockIsTrackedOnItsThreadOnly) {
  if (!lockcheck::kEnabled) GTEST_SKIP() << "lock checks are off in this build";
  PluginMutex mutex;
  {
    PluginLock lock(mutex);
    EXPECT_EQ(lockcheck::HeldByThisThread(), kPlugin);
    std::thread([] { EXPECT_EQ(lockcheck::HeldByThisThread(), 0u); }).join();
  }
  EXPECT_EQ(lockcheck::HeldByThisThread(), 0u);
}

TEST(LockCheckDeathTest, LockingThePluginMutexTwiceOnOneThreadAborts) {
  if (!lockcheck::kEnabled) GTEST_SKIP() << "lock checks are off in this build";
  // The threadsafe style runs the death test in a fresh process, so threads already started in
  // this one do not affect it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        PluginMutex mutex;
        PluginLock outer(mutex);
        PluginLock inner(mutex);
      },
      "locked twice");
}

TEST(LockCheckDeathTest, TakingThePluginMutexUnderTheChunkMutexAborts) {
  if (!lockcheck::kEnabled) GTEST_SKIP() << "lock checks are off in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        RecursiveMutex chunk;
        chunk.Create();
        ChunkMutexHold hold;
        hold.Lock(&chunk);
        PluginMutex mutex;
        PluginLock lock(mutex);
      },
      "chunk mutex held");
}

// Four threads mark interleaved indexes t, t + 4, t + 8… so together they cover every index once.
// The out-of-range marks −1 and 224 add nothing, TakeAll visits each of the 224 marks exactly once
// and clears the set, and a second TakeAll visits none.
TEST(ParamChangeSetTest, MarksFromManyThreadsAreAllTakenOnce) {
  ParamChangeSet set;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&set, t] {
      for (int32_t i = t; i < ParamChangeSet::kSize; i += 4) set.Mark(i);
    });
  for (auto& thread : threads) thread.join();
  set.Mark(-1);
  set.Mark(224);
  std::set<int32_t> taken;
  set.TakeAll([&](int32_t index) { EXPECT_TRUE(taken.insert(index).second); });
  EXPECT_EQ(taken.size(), 224u);
  EXPECT_FALSE(set.Any());
  set.TakeAll([](int32_t index) { ADD_FAILURE() << index; });
}

}  // namespace
}  // namespace pelm::synth
