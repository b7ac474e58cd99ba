/*
 * Small process-wide services: byte swaps, cached processor bits, an instance handle, and a
 * millisecond clock that a test hook can replace. Each global is held in an atomic.
 */
#include "gui/QelSystem.h"

#include <atomic>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
std::atomic<QelInstanceHandle> g_instanceHandle {nullptr};
std::atomic<uint32_t> g_cpuFeatures {0};
}  // namespace

void QelTrace(const char*, ...) {}

void QelSwapBytes32(uint32_t* value)
{
    if (value)
        *value = __builtin_bswap32(*value);
}

void QelSwapBytes32Array(uint32_t* values, int32_t count)
{
    if (!values)
        return;
    // A count of 0 or less never enters the loop.
    for (int32_t i = 0; i < count; ++i)
        values[i] = __builtin_bswap32(values[i]);
}

uint32_t QelGetCpuFeatures()
{
    uint32_t cached = g_cpuFeatures.load(std::memory_order_relaxed);
    // A zero answer is never cached, so a processor with none of the masked bits runs the query
    // again on every call.
    if (cached != 0)
        return cached;
    uint32_t bits = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx))
        bits = ((edx >> 23) & 13u) | ((ecx & 1u) << 6);
#endif
    // Concurrent first calls compute the same value.
    g_cpuFeatures.store(bits, std::memory_order_relaxed);
    return bits;
}

uint32_t QelGetCpuFeatureCache()
{
    return 1;
}

void QelSetInstanceHandle(QelInstanceHandle instance)
{
    g_instanceHandle.store(instance);
}

QelInstanceHandle QelGetInstanceHandle()
{
    return g_instanceHandle.load();
}

namespace {
std::atomic<QelClockSource> g_clockSource{nullptr};
}  // namespace

QelClockSource QelSetClockSource(QelClockSource source)
{
    return g_clockSource.exchange(source);
}

uint32_t timeGetTime()
{
    if (const QelClockSource source = g_clockSource.load())
        return source();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For 5 s and 250000000 ns this gives 5250. The cast keeps the low 32 bits, so the value wraps
    // after about 49.7 days.
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}
