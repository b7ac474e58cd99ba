/*
 * Tests the thread primitives. RecursiveMutex does nothing until Create succeeds and refuses Close
 * while held. CountingSemaphore is bounded between zero and kMaximumCount. The process-wide
 * CriticalSection is also covered. The threaded tests check exclusion and blocking through visible
 * effects: a counter total, and a flag set after Wait returns.
 */
#include "platform/Locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(RecursiveMutex, OperationsNeedCreate)
{
    RecursiveMutex mutex;
    // Before Create every operation fails, and after Close the mutex is back in that state, so
    // Lock fails again.
    EXPECT_FALSE(mutex.Lock());
    EXPECT_FALSE(mutex.Unlock());
    EXPECT_FALSE(mutex.Close());
    ASSERT_TRUE(mutex.Create());
    EXPECT_FALSE(mutex.Create());
    EXPECT_TRUE(mutex.Close());
    EXPECT_FALSE(mutex.Close());
    EXPECT_FALSE(mutex.Lock());
}

TEST(RecursiveMutex, RecursiveForItsHolderAndRefusesOthersUnlock)
{
    RecursiveMutex mutex;
    ASSERT_TRUE(mutex.Create());
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    bool otherUnlocked = true;
    // Another thread's Unlock is refused while this thread holds two levels of locking.
    std::thread([&] { otherUnlocked = mutex.Unlock(); }).join();
    EXPECT_FALSE(otherUnlocked);
    // A held mutex is not closed under its holder.
    EXPECT_FALSE(mutex.Close());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    // The lock count was two, so a third Unlock finds nothing held and fails.
    EXPECT_FALSE(mutex.Unlock());
    EXPECT_TRUE(mutex.Close());
}

TEST(RecursiveMutex, ExcludesOtherThreads)
{
    RecursiveMutex mutex;
    ASSERT_TRUE(mutex.Create());
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            mutex.Lock();
            ++counter;
            mutex.Unlock();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    // 2 threads × 20,000 increments give 40,000 only when no two increments interleave.
    EXPECT_EQ(counter, 40000);
}

TEST(RecursiveMutex, DestructorClosesAnOpenMutex)
{
    auto* mutex = new RecursiveMutex;
    ASSERT_TRUE(mutex->Create());
    delete mutex;  // the sanitizer build reports a leak if this did not close it
}

TEST(CountingSemaphore, CountsUpToTheMaximum)
{
    // Starting at kMaximumCount − 1, one Release reaches the maximum and the next is refused. A
    // Wait lowers the count, so Release succeeds again.
    CountingSemaphore semaphore(CountingSemaphore::kMaximumCount - 1);
    EXPECT_TRUE(semaphore.Release());
    EXPECT_FALSE(semaphore.Release());
    EXPECT_TRUE(semaphore.Wait());
    EXPECT_TRUE(semaphore.Release());
}

TEST(CountingSemaphore, InvalidInitialCountRefusesEverything)
{
    // One below zero and one above the maximum each give an invalid semaphore.
    for (int32_t count : {-1, CountingSemaphore::kMaximumCount + 1}) {
        CountingSemaphore semaphore(count);
        EXPECT_FALSE(semaphore.IsValid());
        EXPECT_FALSE(semaphore.Wait());
        EXPECT_FALSE(semaphore.Release());
    }
}

TEST(CountingSemaphore, WaitBlocksUntilRelease)
{
    CountingSemaphore semaphore(1);
    ASSERT_TRUE(semaphore.Wait());
    std::atomic<bool> acquired {false};
    std::thread waiter([&] {
        semaphore.Wait();
        acquired = true;
    });
    // The count started at 1 and the first Wait took it to 0, so the waiter must block. The 20 ms
    // pause only shows it has not got through yet, and Release is what lets it finish.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(acquired);
    EXPECT_TRUE(semaphore.Release());
    waiter.join();
    EXPECT_TRUE(acquired);
}

TEST(CriticalSection, ProcessWideSectionIsRecursive)
{
    CriticalSection& section = GetProcessCriticalSection();
    // Two calls give the same object, so every caller shares one section.
    EXPECT_EQ(&section, &GetProcessCriticalSection());
    section.Enter();
    section.Enter();
    section.Leave();
    section.Leave();
    UiLock scoped;  // recursive: nesting on one thread is harmless
    UiLock nested;
}
