#include "editor/SynthEditorBase.h"

#include <atomic>
#include <mutex>
#include <new>

#include "editor/EditorMenus.h"
#include "editor/AboutLayer.h"
#include "editor/ProgramStripLayer.h"
#include "editor/ToolTipLayer.h"
#include "effects/FxUnit.h"
#include "gui/GuiClipboard.h"
#include "gui/GuiHandlerScope.h"
#include "platform/Locks.h"
#include "gui/GuiMouse.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiSystem.h"
#include "library/AuditionPlayer.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

namespace {

// What the editors of the process share: their number and the semaphore that
// lets one of them update at a time. Made by the first Setup, freed by the
// last Teardown.
struct ProcessEditors {
    std::mutex mutex;
    int32_t count = 0;
    std::unique_ptr<CountingSemaphore> updateSemaphore;
};

ProcessEditors& Editors() {
    static ProcessEditors* editors = new ProcessEditors;  // outlives every static editor
    return *editors;
}

// Holds the update semaphore for one tick. It is waited on outside the
// mutex (another editor may be mid-tick, and a Setup or Teardown must not
// wait for that); it cannot go meanwhile: only the last Teardown frees it,
// after its own ticks ended.
class UpdateTurn {
public:
    UpdateTurn() {
        {
            std::lock_guard<std::mutex> lock(Editors().mutex);
            m_semaphore = Editors().updateSemaphore.get();
        }
        m_taken = m_semaphore && m_semaphore->Wait();
    }
    ~UpdateTurn() {
        if (m_taken) m_semaphore->Release();
    }
    UpdateTurn(const UpdateTurn&) = delete;
    UpdateTurn& operator=(const UpdateTurn&) = delete;

private:
    CountingSemaphore* m_semaphore = nullptr;
    bool m_taken = false;
};

}  // namespace

SynthEditorBase::SynthEditorBase(SynthPluginBase* plugin)
    : GuiVstEditor(plugin), m_plugin(plugin), m_menus(std::make_unique<EditorMenuSet>()) {}

SynthEditorBase::~SynthEditorBase() {
    close();
    // Layers a close retired while a handler ran in them refer to this editor.
    GuiRunRetiredOf(this);
    Teardown();
}

int32_t SynthEditorBase::GetInstanceCount() {
    std::lock_guard<std::mutex> lock(Editors().mutex);
    return Editors().count;
}

bool SynthEditorBase::HasUpdateSemaphore() {
    std::lock_guard<std::mutex> lock(Editors().mutex);
    return Editors().updateSemaphore != nullptr;
}

FxEditorPort* SynthEditorBase::GetUnitEditor(int32_t unit) const {
    // After the plug-in's teardown its units are gone: a later close (from the
    // editor's own destructor) must not reach into it.
    FxUnitPort* port = m_plugin && m_setUp ? m_plugin->GetFxUnit(unit) : nullptr;
    FxUnit* object = port ? port->GetEffectUnit() : nullptr;
    return object ? object->GetEditorPort() : nullptr;
}

void SynthEditorBase::ApplyScaleToEffectEditors() {
    for (int32_t unit = 0; unit < 2; ++unit)
        if (FxEditorPort* editor = GetUnitEditor(unit)) editor->SetEmbeddedScale(m_fScale);
}

void SynthEditorBase::Setup() {
    if (m_setUp) return;
    {
        std::lock_guard<std::mutex> lock(Editors().mutex);
        if (Editors().count++ == 0) Editors().updateSemaphore = std::make_unique<CountingSemaphore>(1);
    }
    m_setUp = true;
    // Registered by name only: no data is ever put under these.
    for (const char* name : {"Zq4B", "Zq4P", "Zq4V", "Zq4E", "Zq4M", "Zq4F", "Zq4C"}) GuiRegisterClipboardFormat(name);
    SetSize(kPictureWidth, kPictureHeight, 0, GetTargetScale());
}

void SynthEditorBase::Teardown() {
    // The plug-in is going: no tick may reach into it any more.
    close();
    if (!m_setUp) return;
    m_setUp = false;
    std::lock_guard<std::mutex> lock(Editors().mutex);
    if (--Editors().count == 0) Editors().updateSemaphore.reset();
}

void SynthEditorBase::RegisterProgramClipboardFormat(const char* name) {
    m_programClipboardFormat = GuiRegisterClipboardFormat(name);
}

bool SynthEditorBase::GetJackPosition(int32_t jack, GuiPoint* out) const {
    if (!m_jackTable || !out || jack < 0 || jack >= static_cast<int32_t>(m_jackTable->size())) return false;
    const JackPosition& position = (*m_jackTable)[static_cast<size_t>(jack)];
    *out = GuiPoint{position.x, position.y};
    return true;
}

bool SynthEditorBase::OnCreate() {
    if (!GuiVstEditor::OnCreate()) return false;
    SetScale(GetTargetScale());
    m_lastTickTime = timeGetTime();
    m_lastElapsed = 0;
    m_shownParameter = -1;
    m_panelOffset = GuiPoint{};
    // The window opens even without its panel; the user is told why it is empty.
    std::unique_ptr<EditorLayer> layer = CreateBackLayer();
    if (!layer || !layer->Create(0, 0, this, m_plugin)) {
        if (layer && layer->IsCreated()) {
            RemoveLayer(layer.get(), false);
            layer->Destroy();
        }
        GuiMessageBoxOwned("Failed to create back layer.", "Halvo VST Error", this, 0, 4);
    } else {
        m_backLayer = std::move(layer);
        m_backLayer->Show(false);
        m_backLayer->RequestRefreshAll(false);
    }
    CreateFooterLayer();
    BuildControllerMenus();
    CreateToolTipLayer();
    // Each effect unit's panel goes into this window at its slot; it is built at the next tick.
    ApplyScaleToEffectEditors();
    for (int32_t unit = 0; unit < 2; ++unit) {
        FxEditorPort* editor = GetUnitEditor(unit);
        const FxSlotRect slot = GetFxSlotRect(unit);
        if (editor && !editor->OpenEmbedded(slot.left, slot.top, GetHandle(), this)) {
            // The window goes without a close: release what this open made so far.
            OnDestroy();
            return false;
        }
    }
    RedrawAll(false);
    return true;
}

void SynthEditorBase::OnDestroy() {
    // Every menu still open on the window ends with nothing chosen.
    GuiPopupMenu::CancelAllOver(this);
    for (int32_t unit = 0; unit < 2; ++unit)
        if (FxEditorPort* editor = GetUnitEditor(unit)) editor->CloseEmbedded();
    for (size_t i = 0; i < m_onDemand.size(); ++i) {
        OnDemandSlot& slot = m_onDemand[i];
        if (slot.layer) {
            RemoveLayer(slot.layer.get(), false);
            RetireLayer(std::move(slot.layer));
        }
        if (i != Slot(OnDemandLayer::Global)) slot.wanted.store(false);
    }
    m_programInfoWanted.store(false);
    CloseProgramInfoLayer();
    CloseBrowserPage();
    CloseBrowser();
    DestroyMainMenu();
    DestroyControllerMenus();
    DestroyToolTipLayer();
    DestroyFooterLayer();
    GuiVstEditor::OnDestroy();
    RetireLayer(std::move(m_backLayer));
    m_jackTable = nullptr;
    m_shownParameter = -1;
}

std::vector<EditorLayer*> SynthEditorBase::PresentLayers() const {
    std::vector<EditorLayer*> layers;
    if (m_backLayer) layers.push_back(m_backLayer.get());
    if (m_footerLayer) layers.push_back(m_footerLayer.get());
    for (const OnDemandSlot& slot : m_onDemand)
        if (slot.layer) layers.push_back(slot.layer.get());
    return layers;
}

void SynthEditorBase::ReadMarkedValues(const std::bitset<ParamChangeSet::kSize>& marked, const std::bitset<128>& keys,
                                       std::vector<float>& values) {
    values.assign(ParamChangeSet::kSize, 0.0f);
    // One short hold: copy only, never draw, so the audio thread waits at most for this.
    std::lock_guard<PluginMutex> lock(m_plugin->GetMutex());
    for (int32_t i = 0; i < static_cast<int32_t>(ParamChangeSet::kSize); ++i)
        if (marked.test(static_cast<size_t>(i))) values[static_cast<size_t>(i)] = m_plugin->getParameter(i);
    for (int32_t key = 0; key < 128; ++key)
        if (keys.test(static_cast<size_t>(key))) m_heldCounts[static_cast<size_t>(key)] = m_plugin->GetHeldCount(key);
}

void SynthEditorBase::Update() {
    if (!m_setUp) return;
    // The editors of all instances in the process update one at a time.
    const UpdateTurn turn;
    const uint32_t now = timeGetTime();
    m_lastElapsed = static_cast<int32_t>(now - m_lastTickTime);
    m_lastTickTime = now;
    CarryOut(Take());
    if (m_backLayer) m_backLayer->Tick(m_lastElapsed);
    if (m_footerLayer) m_footerLayer->Tick(m_lastElapsed);
    TickEditionLayers(m_lastElapsed);
    FollowToolTip(m_lastElapsed);
    FollowOnDemandLayers(m_lastElapsed);
    FollowProgramInfoLayer(m_lastElapsed);
    FollowBrowserLayer(m_lastElapsed);
    // The browser covers both effect slots: their panels rest while it is up.
    if (!m_browserLayer)
        for (int32_t unit = 0; unit < 2; ++unit)
            if (FxEditorPort* editor = GetUnitEditor(unit)) editor->IdleEmbedded();
    // The engine's status lamps for hosts that show them, from this thread.
    m_plugin->SendStatusSysEx();
    FlushRedraw();
}

bool SynthEditorBase::CreateFooterLayer() {
    if (m_footerLayer) return false;
    auto layer = std::unique_ptr<ProgramStripLayer>(new (std::nothrow) ProgramStripLayer);
    if (!layer) return false;
    if (!layer->Create(0, 0, this, m_plugin)) {
        // The editor runs without its footer; nothing is shown.
        if (layer->IsCreated()) {
            RemoveLayer(layer.get(), false);
            layer->Destroy();
        }
        return false;
    }
    layer->Show(false);
    m_footerLayer = std::move(layer);
    // The main panel is up: its icon lights.
    m_footerLayer->ShowPanelMode(0);
    return true;
}

void SynthEditorBase::DestroyFooterLayer() {
    if (!m_footerLayer) return;
    RemoveLayer(m_footerLayer.get(), false);
    m_footerLayer->FreezeBackLayer(true);
    RetireLayer(std::move(m_footerLayer));
}

void SynthEditorBase::RetireLayer(std::unique_ptr<GuiWindowLayer> layer) {
    if (!layer) return;
    // A handler waiting in a menu, box or dialog with the UI lock given up may
    // still run in the layer: it then goes once the last handler has returned.
    std::shared_ptr<GuiWindowLayer> held(std::move(layer));
    GuiRetireUntilHandlersReturn(this, [held] { held->Destroy(); });
}

void SynthEditorBase::RaiseFooterAndToolTip() {
    if (m_footerLayer) MoveLayer(m_footerLayer.get(), kLayerToTop, false);
    if (m_toolTipLayer) MoveLayer(m_toolTipLayer.get(), kLayerToTop, false);
}

int32_t SynthEditorBase::OnLButtonDownMessage(int32_t x, int32_t y, GuiModifiers flags) {
    if (m_footerLayer) m_footerLayer->ForgetNamePress();
    return GuiVstEditor::OnLButtonDownMessage(x, y, flags);
}

int32_t SynthEditorBase::OnLButtonDblClkMessage(int32_t x, int32_t y, GuiModifiers flags) {
    GuiMouse* mouse = GuiGetMouse();
    if (m_footerLayer && mouse && !mouse->GetCaptureHolder()) {
        // Base-bitmap coordinates in screen terms, as the window's own routing takes them.
        GuiPoint point{static_cast<int32_t>(static_cast<float>(x) / m_fScale),
                       static_cast<int32_t>(static_cast<float>(y) / m_fScale)};
        ClientToScreen(&point);
        if (m_footerLayer->TakeNameDoubleClick(mouse, point.x, point.y, flags)) return 0;
    }
    return GuiVstEditor::OnLButtonDblClkMessage(x, y, flags);
}

void SynthEditorBase::OpenBrowserPage(int32_t page) {
    m_browserPage.store(page);
    m_browserWanted.store(true);
    // Only the page that owns the selection holds back the plug-in's program changes.
    if (m_plugin && m_setUp) m_plugin->SetBrowserPage(page == 1);
    if (m_footerLayer) {
        // The panel's icon goes dark and the browser's lights (the save icon
        // stands for both browser pages).
        m_footerLayer->SetButtonValue(m_backLayer ? 0 : -1, 0, true);
        m_footerLayer->SetButtonValue(ProgramStripLayer::kSave, 1, true);
    }
}

void SynthEditorBase::CloseBrowserPage() {
    if (m_plugin && m_setUp) m_plugin->SetBrowserPage(false);
    if (m_footerLayer) {
        m_footerLayer->SetButtonValue(ProgramStripLayer::kSave, 0, true);
        m_footerLayer->SetButtonValue(m_backLayer ? 0 : -1, 1, true);
    }
    m_browserWanted.store(false);
    m_browserPage.store(-1);
}

void SynthEditorBase::CloseBrowserPageNow() {
    CloseBrowserPage();
    CloseBrowser();
}

void SynthEditorBase::RefreshProgramDisplay() {
    if (m_footerLayer) m_footerLayer->RequestRefreshAll(false);
}

void SynthEditorBase::CloseBrowserLayer() {
    if (AuditionPlayer* player = m_plugin && m_setUp ? m_plugin->GetAuditionPlayer() : nullptr) player->Stop(true);
    CloseBrowserPage();
}

void SynthEditorBase::OpenBrowser() {
    auto layer = std::make_unique<SoundBrowserLayer>();
    // At the top left, over the footer (the browser has its own close
    // button): it ends above the keyboard's row, which stays whole and
    // playable for auditioning. Any lower and a strip of key ends would show.
    if (!layer->Create(0, 0, this, m_plugin, m_plugin, m_plugin, this)) {
        // A failed opening goes at once, without a message.
        if (layer->IsCreated()) {
            RemoveLayer(layer.get(), false);
            layer->Destroy();
        }
        CloseBrowserPage();
        return;
    }
    layer->Show(false);
    MoveLayer(layer.get(), kLayerToTop, false);
    layer->RequestRefresh(false);
    m_browserLayer = std::move(layer);
}

void SynthEditorBase::CloseBrowser() {
    if (!m_browserLayer) return;
    RemoveLayer(m_browserLayer.get(), false);
    RetireLayer(std::move(m_browserLayer));
    RedrawAll(false);
}

void SynthEditorBase::FollowBrowserLayer(int32_t elapsedMs) {
    const bool wanted = m_browserWanted.load();
    if (!wanted && m_browserLayer)
        CloseBrowser();
    else if (wanted && !m_browserLayer)
        OpenBrowser();
    else if (m_browserLayer)
        m_browserLayer->Idle(elapsedMs);
    if (m_browserLayer) MoveLayer(m_browserLayer.get(), kLayerToTop, false);
}

void SynthEditorBase::CancelMouseCapture() {
    GuiMouse* mouse = GuiGetMouse();
    if (mouse && mouse->GetCaptureHolder()) mouse->ReleaseCapture();
}

AboutLayer* SynthEditorBase::GetAboutLayer() const {
    return static_cast<AboutLayer*>(GetOnDemandLayer(OnDemandLayer::About));
}

std::unique_ptr<EditorLayer> SynthEditorBase::MakeOnDemandLayer(OnDemandLayer which) {
    if (which == OnDemandLayer::About) return std::make_unique<AboutLayer>();
    return nullptr;
}

void SynthEditorBase::DestroyOnDemandLayer(OnDemandSlot& slot) {
    RemoveLayer(slot.layer.get(), false);
    slot.layer->Destroy();
    slot.layer.reset();
    RedrawAll(false);
}

void SynthEditorBase::FollowOnDemandLayers(int32_t elapsedMs) {
    for (int32_t i = 0; i < kOnDemandLayerCount; ++i) {
        const auto which = static_cast<OnDemandLayer>(i);
        OnDemandSlot& slot = m_onDemand[Slot(which)];
        const bool wanted = slot.wanted.load();
        if (!wanted && slot.layer) {
            DestroyOnDemandLayer(slot);
        } else if (wanted && !slot.layer) {
            std::unique_ptr<EditorLayer> layer = MakeOnDemandLayer(which);
            if (layer && layer->Create(0, 0, this, m_plugin)) {
                MoveLayer(layer.get(), kLayerToTop, false);
                layer->RequestRefreshAll(false);
                layer->Show(false);
                slot.layer = std::move(layer);
                RedrawAll(false);
            } else {
                // A page that cannot be made is not asked for again until
                // someone wants it anew.
                if (layer && layer->IsCreated()) {
                    RemoveLayer(layer.get(), false);
                    layer->Destroy();
                }
                slot.wanted.store(false);
            }
        } else if (slot.layer) {
            slot.layer->Tick(elapsedMs);
        }
        if (slot.layer) MoveLayer(slot.layer.get(), kLayerToTop, false);
    }
}

void SynthEditorBase::CarryOut(const EditorNotices& notices) {
    m_pendingParams |= notices.params;
    const std::vector<EditorLayer*> layers = PresentLayers();
    if (m_backLayer && (m_pendingParams.any() || notices.keysChanged.any())) {
        ReadMarkedValues(m_pendingParams, notices.keysChanged, m_values);
        for (size_t i = 0; i < m_pendingParams.size(); ++i)
            if (m_pendingParams.test(i)) m_backLayer->SetParameterValue(static_cast<int32_t>(i), m_values[i], true);
        m_pendingParams.reset();
    }
    if (notices.toolTipMoved) MoveToolTip(notices.toolTipX, notices.toolTipY);
    if (notices.showParameter) ShowValueDisplay(notices.shownParameter);
    if (notices.bulkUpdateChanged && m_backLayer) m_backLayer->FreezeBackLayer(notices.bulkUpdate);
    // A state was loaded: the footer shows the new program in full.
    if (notices.stateLoadEnded && m_footerLayer) m_footerLayer->RequestRefreshAll(false);
    // A program was applied: the pop-up shows its information again.
    if (notices.programApplied && m_programInfoLayer) m_programInfoLayer->RequestRefresh(false);
    // A state load ends any drag: the control would go on editing the old state.
    if (notices.stateLoadBegan) CancelMouseCapture();
    if (notices.refreshEffectEditors)
        for (int32_t unit = 0; unit < 2; ++unit)
            if (FxEditorPort* editor = GetUnitEditor(unit)) editor->ClearPanelControlsFlag();
    for (EditorLayer* layer : layers) {
        if (notices.programChanged) layer->NotifyProgramSelected(notices.currentProgram, notices.redrawProgram);
        if (notices.programNameChanged) layer->ShowProgramName();
        if (notices.programStored) layer->RefreshBrowser();
        if (notices.programApplied) layer->RefreshAllLayers();
        for (size_t i = 0; i < notices.globals.size(); ++i)
            if (notices.globals.test(i)) layer->ShowGlobalValue(static_cast<int32_t>(i));
        for (size_t i = 0; i < notices.assignments.size(); ++i)
            if (notices.assignments.test(i)) layer->ShowControllerNumber(static_cast<int32_t>(i));
        for (size_t key = 0; key < notices.keysChanged.size(); ++key) {
            if (!notices.keysChanged.test(key)) continue;
            // A note-off clears the key's mark even while another note still
            // holds it: the plug-in's held count decides.
            if (notices.keysDown.test(key) || m_heldCounts[key] > 0)
                layer->ShowKeyDown(static_cast<int32_t>(key));
            else
                layer->ShowKeyUp(static_cast<int32_t>(key));
        }
        if (notices.firstController >= 0)
            layer->AssignLearnController(notices.firstController, notices.firstControllerValue);
        if (notices.tempoChanged) layer->NotifyTempo(notices.tempo);
        if (notices.modifiedChanged && !notices.modified) layer->NotifyEditFlagCleared();
        if (notices.cablesChanged) layer->OnCablesChanged();
    }
    if (notices.programStored && m_browserLayer) m_browserLayer->RequestRefresh(false);
    // The browser's rows hold positions of the old list: they are made again.
    if (notices.soundLibraryReloaded && m_browserLayer) m_browserLayer->OnSoundLibraryReloaded();
    CarryOutEditionNotices(notices);
}

}  // namespace pelm::synth
