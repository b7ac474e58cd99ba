#pragma once
// Locks of the framework: a recursive mutex (Win32 mutexes are recursive and
// their callers rely on it), a counting semaphore, a critical section and the
// scoped UI lock that the framework places around its operations.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// Recursive mutex, created on demand. The destructor closes it when the owner
// did not.
class RecursiveMutex {
public:
    RecursiveMutex() = default;
    virtual ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    // Makes the mutex; false when it exists already or cannot be made.
    bool Create();
    // Closes and forgets the mutex; false without one or while it is held.
    bool Close();
    // Waits without time-out; false without a mutex.
    bool Lock();
    // Releases one level; false when the calling thread does not hold it.
    bool Unlock();
    bool IsCreated() const { return m_hMutex != nullptr; }

private:
    struct Handle;
    Handle* m_hMutex = nullptr;
};

// Counting semaphore with a maximum count of 32767.
class CountingSemaphore {
public:
    static constexpr int32_t kMaximumCount = 32767;

    // An initial count outside 0..32767 gives a semaphore that refuses every
    // operation, as the system refuses to create one.
    explicit CountingSemaphore(int32_t initialCount);
    virtual ~CountingSemaphore() = default;
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    // Waits without time-out until the count is above 0 and takes one.
    bool Wait();
    // Gives one back; false when the count is at the maximum already.
    bool Release();
    bool IsValid() const { return m_valid; }

private:
    std::mutex m_mutex;
    std::condition_variable m_available;
    int32_t m_iCount = 0;
    bool m_valid = false;
};

// A recursive critical section that lives as long as the object.
class CriticalSection {
public:
    CriticalSection() = default;
    virtual ~CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_section.lock(); }
    void Leave() { m_section.unlock(); }

private:
    std::recursive_mutex m_section;
};

// The framework's process-wide critical section.
CriticalSection& GetProcessCriticalSection();

// The UI lock: one process-wide recursive lock held by every host editor
// entry, every event the window back-end dispatches and every refresh tick,
// so layers, controls and bitmaps are never touched by two threads at once.
// Order: UI lock, then the plug-in mutex, then the chunk mutex; the audio
// thread never takes it.
class UiLock {
public:
    // Waits for the lock.
    UiLock();
    virtual ~UiLock();
    UiLock(const UiLock&) = delete;
    UiLock& operator=(const UiLock&) = delete;

    // Takes one level within the time, for a thread that must be able to give
    // up (the refresh tick); false when it did not get it.
    static bool TryAcquire(int32_t milliseconds);
    // Gives back one level taken with TryAcquire.
    static void Release();
    // Modal loops: gives back every level the calling thread holds (so ticks
    // go on while it waits for input) and answers how many.
    static int32_t ReleaseAll();
    // Takes the given number of levels again.
    static void Restore(int32_t levels);
    // Levels the calling thread holds.
    static int32_t HeldLevels();
};
