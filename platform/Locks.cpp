#include "platform/Locks.h"

#include <chrono>
#include <thread>

#include <pthread.h>

struct RecursiveMutex::Handle {
    pthread_mutex_t mutex;
};

RecursiveMutex::~RecursiveMutex()
{
    // A mutex still held cannot be destroyed safely; it is then left to the
    // process rather than destroyed under its holder.
    Close();
}

bool RecursiveMutex::Create()
{
    if (m_hMutex)
        return false;
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    // Recursive mutexes also report an unlock by a thread that does not hold them.
    bool made = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0;
    auto* handle = made ? new Handle : nullptr;
    if (handle && pthread_mutex_init(&handle->mutex, &attributes) != 0) {
        delete handle;
        handle = nullptr;
    }
    pthread_mutexattr_destroy(&attributes);
    m_hMutex = handle;
    return m_hMutex != nullptr;
}

bool RecursiveMutex::Close()
{
    if (!m_hMutex)
        return false;
    if (pthread_mutex_destroy(&m_hMutex->mutex) != 0)
        return false;
    delete m_hMutex;
    m_hMutex = nullptr;
    return true;
}

bool RecursiveMutex::Lock()
{
    return m_hMutex && pthread_mutex_lock(&m_hMutex->mutex) == 0;
}

bool RecursiveMutex::Unlock()
{
    return m_hMutex && pthread_mutex_unlock(&m_hMutex->mutex) == 0;
}

CountingSemaphore::CountingSemaphore(int32_t initialCount)
    : m_iCount(initialCount), m_valid(initialCount >= 0 && initialCount <= kMaximumCount)
{
}

bool CountingSemaphore::Wait()
{
    if (!m_valid)
        return false;
    std::unique_lock lock(m_mutex);
    m_available.wait(lock, [this] { return m_iCount > 0; });
    --m_iCount;
    return true;
}

bool CountingSemaphore::Release()
{
    if (!m_valid)
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_iCount >= kMaximumCount)
            return false;
        ++m_iCount;
    }
    m_available.notify_one();
    return true;
}

CriticalSection& GetProcessCriticalSection()
{
    static CriticalSection section;
    return section;
}

namespace {

// The UI lock's recursive mutex, its timed wait made with a condition
// variable. std::recursive_timed_mutex waits through pthread_mutex_clocklock,
// which ThreadSanitizer (as shipped with GCC 12) does not follow: it missed
// every timed acquisition of the refresh tick, reported the tick's release
// as an unlock by a thread that does not hold the lock, and lost the ordering
// the lock gives between the tick and the other UI threads.
class RecursiveTimedLock {
public:
    void lock()
    {
        std::unique_lock guard(m_state);
        m_released.wait(guard, [this] { return MayTake(); });
        Take();
    }

    bool try_lock_for(std::chrono::milliseconds time)
    {
        std::unique_lock guard(m_state);
        if (!m_released.wait_for(guard, time, [this] { return MayTake(); }))
            return false;
        Take();
        return true;
    }

    void unlock()
    {
        {
            std::lock_guard guard(m_state);
            if (m_depth == 0 || m_owner != std::this_thread::get_id())
                return;
            if (--m_depth > 0)
                return;
            m_owner = std::thread::id();
        }
        m_released.notify_all();
    }

private:
    bool MayTake() const { return m_depth == 0 || m_owner == std::this_thread::get_id(); }
    void Take()
    {
        m_owner = std::this_thread::get_id();
        ++m_depth;
    }

    std::mutex m_state;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int32_t m_depth = 0;
};

RecursiveTimedLock& UiMutex()
{
    static RecursiveTimedLock mutex;
    return mutex;
}

thread_local int32_t t_uiLevels = 0;

}  // namespace

UiLock::UiLock()
{
    UiMutex().lock();
    ++t_uiLevels;
}

UiLock::~UiLock()
{
    --t_uiLevels;
    UiMutex().unlock();
}

bool UiLock::TryAcquire(int32_t milliseconds)
{
    if (!UiMutex().try_lock_for(std::chrono::milliseconds(milliseconds)))
        return false;
    ++t_uiLevels;
    return true;
}

void UiLock::Release()
{
    if (t_uiLevels <= 0)
        return;
    --t_uiLevels;
    UiMutex().unlock();
}

int32_t UiLock::ReleaseAll()
{
    const int32_t levels = t_uiLevels;
    for (int32_t i = 0; i < levels; ++i)
        UiMutex().unlock();
    t_uiLevels = 0;
    return levels;
}

void UiLock::Restore(int32_t levels)
{
    for (int32_t i = 0; i < levels; ++i)
        UiMutex().lock();
    t_uiLevels += levels > 0 ? levels : 0;
}

int32_t UiLock::HeldLevels()
{
    return t_uiLevels;
}
