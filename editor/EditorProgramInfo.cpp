// The program information pop-up on the editor's side: opened and closed by
// the tick as its flag says, and the listener that reaches the edit buffer.

#include <mutex>
#include <new>

#include "editor/SynthEditorBase.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth {

namespace {

halvo::HalvoPlugin* AsHalvo(SynthPluginBase* plugin) { return dynamic_cast<halvo::HalvoPlugin*>(plugin); }

}  // namespace

// The layer stays owned by the unique_ptr until setup succeeds, so a failed allocation or a failed
// Create frees it on return.
void SynthEditorBase::OpenProgramInfoLayer() {
    auto layer = std::unique_ptr<ProgramInfoLayer>(new (std::nothrow) ProgramInfoLayer);
    if (!layer || !layer->Create(this)) {
        // Dropped without a message; the flag goes with it.
        if (layer && layer->IsCreated()) {
            // A layer that got as far as being created before Create failed is taken out of the
            // editor's layers and destroyed before the unique_ptr frees it.
            RemoveLayer(layer.get(), false);
            layer->Destroy();
        }
        // Clearing the flag stops FollowProgramInfoLayer from retrying the open on every tick.
        m_programInfoWanted.store(false);
        return;
    }
    layer->SetListener(this);
    layer->SetScale(GetScale());
    // The layer is raised and refreshed before Show, so it is current when it first appears.
    MoveLayer(layer.get(), kLayerToTop, false);
    layer->RequestRefresh(true);
    layer->Show(false);
    m_programInfoLayer = std::move(layer);
}

void SynthEditorBase::CloseProgramInfoLayer() {
    if (!m_programInfoLayer) return;
    // The layer leaves the editor's layer list before OnClosing, is handed to RetireLayer rather
    // than destroyed here, and the window is redrawn where it stood.
    RemoveLayer(m_programInfoLayer.get(), false);
    m_programInfoLayer->OnClosing();
    RetireLayer(std::move(m_programInfoLayer));
    RedrawAll(false);
}

// Each tick brings the layer in line with the atomic m_programInfoWanted by closing it, opening
// it, or ticking an existing one, at most one per call, and then keeps it above layers added
// since.
void SynthEditorBase::FollowProgramInfoLayer(int32_t elapsedMs) {
    const bool wanted = m_programInfoWanted.load();
    if (!wanted && m_programInfoLayer)
        CloseProgramInfoLayer();
    else if (wanted && !m_programInfoLayer)
        OpenProgramInfoLayer();
    else if (m_programInfoLayer)
        m_programInfoLayer->Tick(elapsedMs);
    if (m_programInfoLayer) MoveLayer(m_programInfoLayer.get(), kLayerToTop, false);
}

std::string SynthEditorBase::GetInfoName() {
    halvo::HalvoPlugin* plugin = AsHalvo(m_plugin);
    if (!plugin) return {};
    // Getters read under the plug-in mutex; the setters below take no lock here and go through the
    // plug-in's ...Locked calls.
    std::lock_guard<PluginMutex> lock(plugin->GetMutex());
    return plugin->GetProgramInfoName();
}

int32_t SynthEditorBase::GetProgramType() {
    halvo::HalvoPlugin* plugin = AsHalvo(m_plugin);
    // -1 is returned when the plug-in is not a HalvoPlugin.
    if (!plugin) return -1;
    std::lock_guard<PluginMutex> lock(plugin->GetMutex());
    return plugin->GetProgramType();
}

std::string SynthEditorBase::GetProgramTypeText() {
    halvo::HalvoPlugin* plugin = AsHalvo(m_plugin);
    if (!plugin) return {};
    std::lock_guard<PluginMutex> lock(plugin->GetMutex());
    return plugin->GetProgramTypeText();
}

void SynthEditorBase::SetInfoName(const std::string& text) {
    if (halvo::HalvoPlugin* plugin = AsHalvo(m_plugin)) plugin->SetProgramInfoNameLocked(text);
}

void SynthEditorBase::SetProgramType(int32_t type) {
    if (halvo::HalvoPlugin* plugin = AsHalvo(m_plugin)) plugin->SetProgramTypeLocked(type);
}

void SynthEditorBase::SetProgramTypeText(const std::string& text) {
    if (halvo::HalvoPlugin* plugin = AsHalvo(m_plugin)) plugin->SetProgramTypeTextLocked(text);
}

}  // namespace pelm::synth
