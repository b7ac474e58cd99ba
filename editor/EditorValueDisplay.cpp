// The editor's tool tip: the parameter value display a control asks for, and
// the two-line box that shows it over every layer but the pop-up pages.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "editor/ToolTipLayer.h"
#include "editor/SynthEditorBase.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

namespace {

// Starting rectangle given to ToolTipLayer::Create. The layer is later moved by MoveToolTip and
// resized in characters by ShowToolTip.
constexpr int32_t kToolTipX = 436, kToolTipY = 798;
constexpr int32_t kToolTipWidth = 600, kToolTipHeight = 80;
constexpr uint32_t kToolTipBackground = 0xA000004Fu;
constexpr uint32_t kToolTipText = 0xFFFFFFFFu;
// A line of the display holds what a 32-byte field does.
constexpr size_t kFieldChars = 31;
// The plug-in's texts are written into buffers of this size.
constexpr size_t kTextBuffer = 256;

// Copies at most 31 characters, stopping earlier at a zero byte. strnlen never reads past the
// 31st, so a 40-character text keeps its first 31.
std::string Field(const char* text) { return std::string(text, strnlen(text, kFieldChars)); }

}  // namespace

void SynthEditorBase::FormatValueDisplay(SynthPluginBase& plugin, int32_t parameter, std::string& name,
                                         std::string& value)
{
    char nameText[kTextBuffer] = {};
    char display[kTextBuffer] = {};
    char label[kTextBuffer] = {};
    {
        // The three texts are read in one hold of the plug-in's mutex, so name, display and label
        // describe the same state.
        std::lock_guard<PluginMutex> lock(plugin.GetMutex());
        plugin.getParameterName(parameter, nameText);
        plugin.getParameterDisplay(parameter, display);
        plugin.getParameterLabel(parameter, label);
    }
    // Forces a terminating zero in case the plug-in filled a buffer to the end.
    nameText[kTextBuffer - 1] = display[kTextBuffer - 1] = label[kTextBuffer - 1] = 0;
    // A hidden name starts with a zero byte; the name follows it.
    name = Field(nameText[0] ? nameText : nameText + 1);
    // Display and label are joined with no separator: "440.0" and "Hz" give "440.0Hz".
    value = Field(display) + Field(label);
    // Left padding to the name's length right-aligns the value under it. Name "Cutoff" (6) and
    // value "50" (2) give "    50".
    if (value.size() < name.size())
        value.insert(0, name.size() - value.size(), ' ');
}

void SynthEditorBase::CreateToolTipLayer()
{
    auto layer = std::make_unique<ToolTipLayer>("Consolas", kToolTipBackground, kToolTipText);
    // If Create fails after the layer was registered, it is removed from the editor's list before
    // the unique_ptr deletes it on return.
    if (!layer->Create(kToolTipX, kToolTipY, kToolTipWidth, kToolTipHeight, this)) {
        if (layer->IsCreated())
            RemoveLayer(layer.get(), false);
        return;
    }
    // The layer starts hidden and unfrozen; FollowToolTip shows it only once ShowToolTip sets
    // m_toolTipShown.
    layer->Hide(false);
    layer->RequestRedraw(false);
    layer->SetFrozen(false);
    m_toolTipLayer = std::move(layer);
    m_toolTipShown = false;
    m_toolTipMovePending = false;
}

void SynthEditorBase::DestroyToolTipLayer()
{
    if (m_toolTipLayer) {
        // The layer is frozen and taken out of the layer list before ownership passes to
        // RetireLayer.
        m_toolTipLayer->SetFrozen(true);
        RemoveLayer(m_toolTipLayer.get(), false);
        RetireLayer(std::move(m_toolTipLayer));
    }
    m_toolTipShown = false;
    m_toolTipMovePending = false;
}

void SynthEditorBase::ShowToolTip(const char* line1, const char* line2)
{
    // Only records the request; visibility, position and the per-tick update happen in
    // FollowToolTip.
    if (!m_toolTipLayer)
        return;
    // Both lines null means hide; a single null line is shown as empty.
    if (!line1 && !line2) {
        m_toolTipShown = false;
        return;
    }
    m_toolTipShown = true;
    line1 = line1 ? line1 : "";
    line2 = line2 ? line2 : "";
    // The width follows the longer line, so lines of 6 and 9 characters give 9.
    m_toolTipLayer->SetWidthInChars(static_cast<int32_t>(std::max(std::strlen(line1), std::strlen(line2))), false);
    m_toolTipLayer->SetLine(0, line1, false);
    // Only this second call passes true, so that flag applies once, after both lines are set.
    m_toolTipLayer->SetLine(1, line2, true);
}

void SynthEditorBase::MoveToolTip(int32_t x, int32_t y)
{
    // Stored and applied on the next FollowToolTip; several moves before a tick leave only the
    // last.
    m_toolTipPosition = GuiPoint{x, y};
    m_toolTipMovePending = true;
}

void SynthEditorBase::HideParameterValue()
{
    ShowToolTip(nullptr, nullptr);
    // -1 marks that no parameter is shown, the same value ShowValueDisplay treats as hide.
    m_shownParameter = -1;
}

void SynthEditorBase::ShowValueDisplay(int32_t parameter)
{
    // Recorded before the checks, so a negative index or a missing plug-in still updates which
    // parameter was asked for.
    m_shownParameter = parameter;
    if (parameter < 0 || !m_plugin) {
        ShowToolTip(nullptr, nullptr);
        return;
    }
    std::string name, value;
    FormatValueDisplay(*m_plugin, parameter, name, value);
    ShowToolTip(name.c_str(), value.c_str());
}

// Per-tick step that turns the shown flag into visibility and raises the layer to the top each
// time, so layers added later stay beneath it. It then applies a pending move and ticks the layer.
void SynthEditorBase::FollowToolTip(int32_t elapsedMs)
{
    if (!m_toolTipLayer)
        return;
    if (!m_toolTipShown) {
        if (m_toolTipLayer->IsVisible())
            m_toolTipLayer->Hide(false);
        return;
    }
    if (!m_toolTipLayer->IsVisible())
        m_toolTipLayer->Show(false);
    MoveLayer(m_toolTipLayer.get(), kLayerToTop, false);
    if (m_toolTipMovePending) {
        m_toolTipMovePending = false;
        m_toolTipLayer->MoveTo(m_toolTipPosition.x, m_toolTipPosition.y, false);
    }
    m_toolTipLayer->Tick(elapsedMs);
}

}  // namespace pelm::synth
