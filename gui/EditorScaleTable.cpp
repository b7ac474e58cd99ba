/*
 * Builds the scale table once at load and answers nearest-row lookups against it. It also keeps
 * two process-wide settings: the display scale with its optional source, both behind one mutex,
 * and the knob mode in a relaxed atomic. The display scale is computed on first read, with a
 * negative value meaning not yet computed. Setting a new source does not clear the cached value,
 * so it takes effect only after GuiRefreshDisplayScale.
 */
#include "gui/EditorScaleTable.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <numeric>

#include "platform/WindowBackend.h"

namespace {

std::array<GuiScaleRow, kGuiScaleCount> BuildTable()
{
    std::array<GuiScaleRow, kGuiScaleCount> table{};
    int32_t row = 0;
    // k=20 gives 0.20 with gcd 20, denominator 5; k=24 gives 0.24 with denominator 25, since 0.24
    // x 25 = 6. There are 58 multiples of 4 and 47 of 5, minus 12 of 20, which makes 93.
    for (int32_t k = 20; k <= 250 && row < kGuiScaleCount; ++k)
        if (k % 4 == 0 || k % 5 == 0)
            table[row++] = GuiScaleRow{static_cast<float>(k) / 100.0f, 100 / std::gcd(k, 100)};
    return table;
}

// Built when the library loads.
const std::array<GuiScaleRow, kGuiScaleCount> g_table = BuildTable();

std::mutex g_scaleMutex;
float g_displayScale = -1.0f;
GuiDisplayScaleSource g_scaleSource = nullptr;
std::atomic<int32_t> g_knobMode{2};

float ComputeDisplayScale()
{
    if (const char* text = std::getenv("HALVO_DISPLAY_SCALE")) {
        char* end = nullptr;
        const float value = std::strtof(text, &end);
        if (end != text && value > 0.0f && value < 16.0f)
            return value;
    }
    if (g_scaleSource) {
        const float value = g_scaleSource();
        if (value > 0.0f && value < 16.0f)
            return value;
    }
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend()) {
        const float value = backend->GetDisplayScale();
        if (value > 0.0f && value < 16.0f)
            return value;
    }
    return 1.0f;
}

}  // namespace

const std::array<GuiScaleRow, kGuiScaleCount>& EditorScaleTable()
{
    return g_table;
}

GuiScaleRow GuiFindNearestScale(float s)
{
    int32_t i = 0;
    // Stops at the first row strictly above s. For s=1.0 that is the 1.04 row, and 1.04-1.0 is not
    // nearer than 1.0-1.0, so 1.0 is returned. A NaN s never compares greater, so it gets the last
    // row.
    while (i < kGuiScaleCount && !(g_table[i].scale > s))
        ++i;
    if (i == 0)
        return g_table[0];
    if (i == kGuiScaleCount)
        return g_table[kGuiScaleCount - 1];
    if ((g_table[i].scale - s) - (s - g_table[i - 1].scale) < 0.0f)
        return g_table[i];
    return g_table[i - 1];
}

float GuiGetDisplayScale()
{
    std::lock_guard lock(g_scaleMutex);
    if (g_displayScale < 0.0f)
        g_displayScale = ComputeDisplayScale();
    return g_displayScale;
}

float GuiRefreshDisplayScale()
{
    std::lock_guard lock(g_scaleMutex);
    g_displayScale = ComputeDisplayScale();
    return g_displayScale;
}

void GuiSetDisplayScaleSource(GuiDisplayScaleSource source)
{
    std::lock_guard lock(g_scaleMutex);
    g_scaleSource = source;
}

int32_t GuiGetKnobMode()
{
    return g_knobMode.load(std::memory_order_relaxed);
}

void GuiSetKnobMode(int32_t mode)
{
    g_knobMode.store(mode, std::memory_order_relaxed);
}
