/*
 * Carries out the base layer's mouse capture, its creation and its refresh cycle. Tick runs on
 * each editor tick. A refresh asked for without "now" waits in m_bRefreshPending until the next
 * unfrozen tick. RefreshAll then copies every host and global parameter under the plug-in mutex
 * and passes them to the subclass's SetParameterValue and SetGlobalValue hooks, followed by
 * DrawAll and a window redraw. Subclasses supply the drawing and the per-tick work through the
 * virtual hooks the header declares.
 */
#include "editor/EditorLayer.h"

#include <array>
#include <mutex>

#include "editor/SynthEditorBase.h"
#include "gui/GuiMouse.h"
#include "gui/GuiSystem.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

bool EditorLayer::OnLButtonDown(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    ReleaseKeyFocus(nullptr);
    if (mouse)
        mouse->SetCapture(this, GetWindow());
    return true;
}

bool EditorLayer::OnLButtonUp(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    if (mouse)
        mouse->ReleaseCapture();
    return true;
}

bool EditorLayer::Create(int32_t x, int32_t y, SynthEditorBase* editor, SynthPluginBase* plugin)
{
    m_pPlugin = plugin;
    m_pEditor = editor;
    // The throw only carries the failure text to the single trace call below; it never leaves this
    // method, so the caller gets false and the layer stays uncreated.
    try {
        if (!GuiWindowLayer::Create(x, y, GetLayerWidth(), GetLayerHeight(), editor))
            throw "Failed to create the layer.";
    } catch (const char* text) {
        GuiTrace("EditorLayer::Create() - %s", text);
        return false;
    }
    return true;
}

void EditorLayer::Tick(int32_t elapsedMs)
{
    if (m_bFrozen)
        return;
    // The flag is cleared before RefreshAll, so a new request made by a hook during the refresh
    // survives until the next tick.
    if (m_bRefreshPending) {
        m_bRefreshPending = false;
        RefreshAll();
    }
    RefreshControls(elapsedMs);
}

void EditorLayer::RequestRefreshAll(bool now)
{
    if (!now) {
        m_bRefreshPending = true;
        return;
    }
    m_bRefreshPending = false;
    RefreshAll();
}

void EditorLayer::RefreshAll()
{
    if (m_pPlugin) {
        // Copied in one short hold of the plug-in mutex, handed out after it.
        std::array<float, 224> params{};
        std::array<float, SynthPluginBase::GetGlobalParamCount()> globals{};
        {
            std::lock_guard<PluginMutex> lock(m_pPlugin->GetMutex());
            for (size_t i = 0; i < params.size(); ++i)
                params[i] = m_pPlugin->getParameter(static_cast<VstInt32>(i));
            for (size_t i = 0; i < globals.size(); ++i)
                globals[i] = m_pPlugin->GetGlobalParam(static_cast<int32_t>(i));
        }
        // The hooks run after the lock is released, with fromHost false, so the layer's control
        // updates happen outside the plug-in mutex.
        for (size_t i = 0; i < params.size(); ++i)
            SetParameterValue(static_cast<int32_t>(i), params[i], false);
        for (size_t i = 0; i < globals.size(); ++i)
            SetGlobalValue(static_cast<int32_t>(i), globals[i], false);
    }
    DrawAll();
    if (IsVisible())
        RedrawAll(false);
}

GuiBitmap* EditorLayer::GetSharedSkin(int32_t index) const
{
    return m_pEditor ? m_pEditor->GetSharedSkin(index) : nullptr;
}

}  // namespace pelm::synth
