/*
 * Holds the six named view sizes with their scales, and turns an index into a label or into the
 * Halvo editor's drawing scale. The editor keeps the chosen index in the user's preferences.
 * SetViewSize saves a new index and, when the host lets the size be chosen, rescales the window
 * and the effect unit editors.
 */
#include "editor/ViewSize.h"

#include "editor/EditorPreferences.h"
#include "editor/HalvoEditor.h"
#include "gui/EditorScaleTable.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth {

namespace {

struct ViewSize {
    const char* name;
    float scale;
};

constexpr ViewSize kViewSizes[kViewSizeCount] = {
    {"Tiny", 0.40f}, {"Small", 0.45f}, {"Medium", 0.50f}, {"Large", 0.55f}, {"Full", 0.60f}, {"Extended", 0.65f},
};

}  // namespace

int32_t SanitizeViewScalingIndex(int32_t index) {
    return index >= 0 && index < kViewSizeCount ? index : kDefaultViewScalingIndex;
}

float GetViewScale(int32_t index) { return kViewSizes[SanitizeViewScalingIndex(index)].scale; }

std::string GetViewSizeLabel(int32_t index) {
    if (index < 0 || index >= kViewSizeCount) return "Unknown";
    const float scale = kViewSizes[index].scale;
    // In single precision, so 0.45 shows as 90 and not 89.
    const float percent = (scale + scale) * 100.0f;
    return std::string(kViewSizes[index].name) + " (" + std::to_string(static_cast<int32_t>(percent)) + " %)";
}

namespace halvo {

std::string HalvoEditor::GetViewSizeLabel(int32_t index) const { return synth::GetViewSizeLabel(index); }

bool HalvoEditor::IsViewSizeSelectable() const { return !m_fixedScaleHost; }

float HalvoEditor::GetTargetScale() const {
    if (m_fixedScaleHost) return kFixedHostViewScale;
    // The display's scale times the size's scale, snapped to the nearest entry of the scale table:
    // on a display of scale 1.0, "Medium" asks for 0.5.
    return GuiFindNearestScale(GuiGetDisplayScale() * GetViewScale(m_viewScalingIndex)).scale;
}

void HalvoEditor::ReadViewScalingIndex() {
    EditorPreferences* preferences = EditorPreferences::GetInstance();
    const int32_t stored =
        preferences ? preferences->GetInt(kViewScalingIndexValue, kDefaultViewScalingIndex) : kDefaultViewScalingIndex;
    m_viewScalingIndex = SanitizeViewScalingIndex(stored);
}

void HalvoEditor::SetViewSize(int32_t index) {
    if (index < 0 || index >= kViewSizeCount) index = kDefaultViewScalingIndex;
    // The same index returns early, so the preference is not written again and the window is not
    // rescaled.
    if (index == m_viewScalingIndex) return;
    m_viewScalingIndex = index;
    if (EditorPreferences* preferences = EditorPreferences::GetInstance())
        preferences->SetInt(kViewScalingIndexValue, index);
    // On a fixed-size host the new index is still stored, but the window keeps
    // kFixedHostViewScale.
    if (IsViewSizeSelectable()) {
        SetScale(GetTargetScale());
        ApplyScaleToEffectEditors();
    }
}

}  // namespace halvo

}  // namespace pelm::synth
