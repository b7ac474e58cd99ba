/*
 * Holds the constant and common-state templates that every effect work area starts from, and
 * routes all of the effect unit's allocations through one refusable, 16-byte aligned allocator.
 * CreateSharedWork zeroes a whole area and then copies both templates into its head. FxFree must
 * only receive blocks from FxAllocate, because it releases them with the matching aligned delete.
 */
#include "effects/FxWorkArea.h"

#include <atomic>
#include <cstring>
#include <new>

namespace pelm::synth {

namespace {
// Step 42 of 54 in the gain table's normalised range.
constexpr float kDefaultGainNorm = 42.0f / 54.0f;  // 0 dB in the common gain table

// Atomic, so a test can install or clear the hook while other threads allocate.
std::atomic<FxAllocFailHook> g_allocFailHook{nullptr};
}  // namespace

const FxConstantVectors kFxConstantTemplate = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {-1.0f, -1.0f, -1.0f, -1.0f},
    {0.5f, 0.5f, 0.5f, 0.5f},
    {-0.5f, -0.5f, -0.5f, -0.5f},
    {2.0f, 2.0f, 2.0f, 2.0f},
    {-2.0f, -2.0f, -2.0f, -2.0f},
    {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu},
    {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u},
    {0.01f, 0.01f, 0.01f, 0.01f},
    {2147483648.0f, 2147483648.0f, 2147483648.0f, 2147483648.0f},
    {4.656613e-10f, 4.656613e-10f, 4.656613e-10f, 4.656613e-10f},
};

// Built once during static initialisation by the lambda.
const FxCommonState kFxCommonStateTemplate = [] {
    FxCommonState s{};
    const float targets[4] = {0.0f, 1.0f, kDefaultGainNorm, kDefaultGainNorm};
    for (int i = 0; i < 4; ++i) {
        s.target[i] = targets[i];
        // The bypass lane starts smoothed at 1 against a target of 0, so it glides toward 0 from
        // the first block.
        s.smoothed[i] = i == kLaneBypass ? 1.0f : 0.0f;
        s.coefficient[i] = 0.995f;
        s.increment[i] = 0.0f;
        s.dmodSource[i] = 0;
        s.dmodAmount[i] = 0.5f;
        s.dmodValue[i] = 0.5f;
        s.dmodBipolar[i] = 0.0f;
        s.smoothed2[i] = 0.0f;
        s.coefficient2[i] = 0.995f;
        s.increment2[i] = 0.0f;
    }
    s.sampleRate = 48000.0f;
    s.blockSize = 256;
    s.dryWetRaw = 0.0f;
    s.tempo = 120.0f;
    s.dryWetDModSource = 0;
    s.dryWetDModAmount = 0.5f;
    s.dryWetDModValue = 0.5f;
    s.dryWetDModBipolar = 0.0f;
    return s;
}();

void SetFxAllocFailHook(FxAllocFailHook hook) { g_allocFailHook.store(hook); }

void* FxAllocate(size_t bytes) {
    const FxAllocFailHook hook = g_allocFailHook.load();
    // A refused request returns null before anything is allocated.
    if (hook != nullptr && hook(bytes)) return nullptr;
    // The nothrow form returns null on exhaustion instead of throwing.
    return ::operator new(bytes, std::align_val_t{16}, std::nothrow);
}

void FxFree(void* block) {
    if (block != nullptr) ::operator delete(block, std::align_val_t{16});
}

FxWorkArea* CreateSharedWork() {
    void* block = FxAllocate(sizeof(FxWorkArea));
    if (block == nullptr) return nullptr;
    // The whole area, including the 2 MiB of effect memory, is zeroed before the two templates
    // overwrite its head.
    std::memset(block, 0, sizeof(FxWorkArea));
    auto* area = static_cast<FxWorkArea*>(block);
    area->constants = kFxConstantTemplate;
    area->common = kFxCommonStateTemplate;
    return area;
}

void FreeSharedWork(FxWorkArea* area) { FxFree(area); }

}  // namespace pelm::synth
