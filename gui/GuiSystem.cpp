/*
 * Holds process-wide services kept in atomics: a settable instance handle, a cached processor
 * feature word and an optional replacement clock source. It also provides byte swaps and a trace
 * sink that discards its input.
 */
#include "gui/GuiSystem.h"

#include <atomic>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
std::atomic<GuiInstanceHandle> g_instanceHandle {nullptr};
std::atomic<uint32_t> g_cpuFeatures {0};
}  // namespace

void GuiTrace(const char*, ...) {}

void GuiSwapBytes32(uint32_t* value)
{
    // A null pointer is skipped.
    if (value)
        *value = __builtin_bswap32(*value);
}

void GuiSwapBytes32Array(uint32_t* values, int32_t count)
{
    if (!values)
        return;
    for (int32_t i = 0; i < count; ++i)
        values[i] = __builtin_bswap32(values[i]);
}

uint32_t GuiGetCpuFeatures()
{
    // Zero doubles as "not yet computed", so a processor that reports none of the features is
    // queried on every call.
    uint32_t cached = g_cpuFeatures.load(std::memory_order_relaxed);
    if (cached != 0)
        return cached;
    uint32_t bits = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Shifting EDX right by 23 and masking with 13 keeps bits 23, 25 and 26 as 1, 4 and 8; ECX bit
    // 0 becomes 64.
    if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx))
        bits = ((edx >> 23) & 13u) | ((ecx & 1u) << 6);
#endif
    // Concurrent first calls compute the same value.
    g_cpuFeatures.store(bits, std::memory_order_relaxed);
    return bits;
}

uint32_t GuiGetCpuFeatureCache()
{
    return 1;
}

void GuiSetInstanceHandle(GuiInstanceHandle instance)
{
    g_instanceHandle.store(instance);
}

GuiInstanceHandle GuiGetInstanceHandle()
{
    return g_instanceHandle.load();
}

namespace {
std::atomic<GuiClockSource> g_clockSource{nullptr};
}  // namespace

GuiClockSource GuiSetClockSource(GuiClockSource source)
{
    return g_clockSource.exchange(source);
}

uint32_t timeGetTime()
{
    // A source that has been set replaces the clock entirely.
    if (const GuiClockSource source = g_clockSource.load())
        return source();
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Truncating to 32 bits wraps the count about every 49.7 days.
    return static_cast<uint32_t>(ms);
}
