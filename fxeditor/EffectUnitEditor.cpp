#include "fxeditor/EffectUnitEditor.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <thread>

#include "effects/FxUnit.h"
#include "effects/EffectTypeTable.h"
#include "effects/FxRecords.h"
#include "fxeditor/EffectSkinTable.h"
#include "fxeditor/FxPanelFactory.h"
#include "fxeditor/EffectPanel.h"
#include "fxeditor/DModLayer.h"
#include "gui/GuiClipboard.h"
#include "gui/GuiHandlerScope.h"
#include "platform/Locks.h"
#include "gui/GuiPopupMenu.h"
#include "gui/GuiPreferences.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"

namespace pelm::synth::fx {

namespace {

// The effect product's key; the effect editor opens it and stores nothing there.
constexpr const char* kFxPreferencesKey = "com.pelm.ostrel_fx";

class EffectEditorPreferences : public GuiPreferences, public GuiSharedInstance<EffectEditorPreferences> {};

// What the effect editors of the process share: their count, the skin images
// (use-counted by EffectSkinTable) and the semaphore of their ticks.
std::mutex g_sharedMutex;
int32_t g_editorCount = 0;
CountingSemaphore* g_tickSemaphore = nullptr;

class SemaphoreHold {
public:
    explicit SemaphoreHold(CountingSemaphore* semaphore) : m_semaphore(semaphore)
    {
        if (m_semaphore)
            m_semaphore->Wait();
    }
    ~SemaphoreHold()
    {
        if (m_semaphore)
            m_semaphore->Release();
    }
    SemaphoreHold(const SemaphoreHold&) = delete;
    SemaphoreHold& operator=(const SemaphoreHold&) = delete;

private:
    CountingSemaphore* m_semaphore;
};

CountingSemaphore* TickSemaphore()
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    return g_tickSemaphore;
}

// What a close takes out of the window: destroyed at once, or when the last
// input handler returns if one may still run in them.
struct RetiredWindowParts {
    std::unique_ptr<EffectPanel> panel;
    std::unique_ptr<DModLayer> dmodLayer;
    std::unique_ptr<GuiPopupMenu> effectTypeMenu;
    std::unique_ptr<GuiPopupMenu> dmodSourceMenu;
    std::unique_ptr<GuiPopupMenu> programMenu;
    std::vector<std::unique_ptr<GuiPopupMenu>> programSubMenus;

    void Destroy()
    {
        programSubMenus.clear();
        for (auto* menu : {programMenu.get(), effectTypeMenu.get(), dmodSourceMenu.get()})
            if (menu)
                menu->Destroy();
        programMenu.reset();
        effectTypeMenu.reset();
        dmodSourceMenu.reset();
        if (panel) {
            panel->Destroy();
            panel.reset();
        }
        if (dmodLayer) {
            dmodLayer->Destroy();
            dmodLayer.reset();
        }
    }
};

}  // namespace

// ---- base ----

EffectUnitEditorBase::EffectUnitEditorBase(AudioEffect* effect) : GuiVstEditor(effect)
{
    m_lastTick = timeGetTime() - 1;
}

int32_t EffectUnitEditorBase::AdvanceClock()
{
    const uint32_t now = timeGetTime();
    m_elapsed = static_cast<int32_t>(now - m_lastTick);
    m_lastTick = now;
    OnUpdate(m_elapsed);
    return m_elapsed;
}

// ---- construction ----

EffectUnitEditor::EffectUnitEditor(FxUnit& unit) : EffectUnitEditorBase(&unit), m_unit(unit)
{
    for (auto& dirty : m_dirty)
        dirty.store(0, std::memory_order_relaxed);
    SetThreaded(false);
    {
        std::lock_guard<std::mutex> lock(g_sharedMutex);
        // Made once and kept until the process ends.
        if (!EffectEditorPreferences::GetInstance())
            EffectEditorPreferences::Acquire(kFxPreferencesKey);
        if (g_editorCount == 0)
            g_tickSemaphore = new CountingSemaphore(1);
        LoadEffectSkinBitmaps();
        ++g_editorCount;
    }
    // Registered only: effect programs reach the clipboard inside the synthesizer's records.
    m_clipboardFormat = GuiRegisterClipboardFormat("PFXP");
    SetSize(kWidth, kHeight, 0, 1.0f);
}

EffectUnitEditor::~EffectUnitEditor()
{
    CloseEmbedded();
    // What a close retired refers to this editor: it goes now at the latest.
    GuiRunRetiredOf(this);
    WaitForCancellers();
    m_programSubMenus.clear();
    m_programMenu.reset();
    m_effectTypeMenu.reset();
    m_dmodSourceMenu.reset();
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    --g_editorCount;
    ReleaseEffectSkinBitmaps();
    if (g_editorCount == 0) {
        delete g_tickSemaphore;
        g_tickSemaphore = nullptr;
    }
}

int32_t EffectUnitEditor::GetEditorCount()
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    return g_editorCount;
}

// ---- notices of the unit (any thread) ----

void EffectUnitEditor::SetPanelEffectType(uint32_t id, bool)
{
    // The unit asks from its type change, on whatever thread made it: the
    // panel follows at the next tick.
    CancelPopup();
    m_pendingPanelType.store(id, std::memory_order_release);
    m_dmodWanted.store(false, std::memory_order_release);
}

void EffectUnitEditor::NotifySampleRateChanged(float) { m_sampleRateChanged.store(true, std::memory_order_release); }

void EffectUnitEditor::RefreshPanel(bool) { m_refreshWanted.store(true, std::memory_order_release); }

void EffectUnitEditor::MarkParamDirty(int32_t index, float)
{
    if (index >= 0 && index < kFxParamCount)
        m_dirty[index].store(1, std::memory_order_release);
}

void EffectUnitEditor::OnGlobalSettingChanged(int32_t setting, int32_t)
{
    m_anySettingChanged.store(true, std::memory_order_release);
    if (setting >= 0 && setting < 4)
        m_settingsChanged.fetch_or(1u << setting, std::memory_order_acq_rel);
}

void EffectUnitEditor::SetPanelControlsFlag() { m_controlsFlagWanted.store(true, std::memory_order_release); }

void EffectUnitEditor::CancelPopup()
{
    // The unit calls this from its type change, on the audio thread too, so it
    // takes no lock: it counts itself in before it takes the menu, and whoever
    // frees a menu that was pending waits for the count (WaitForCancellers).
    m_cancellers.fetch_add(1, std::memory_order_seq_cst);
    if (GuiPopupMenu* menu = m_pendingPopup.exchange(nullptr, std::memory_order_seq_cst))
        menu->Cancel();
    m_cancellers.fetch_sub(1, std::memory_order_seq_cst);
}

void EffectUnitEditor::WaitForCancellers() const
{
    while (m_cancellers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void EffectUnitEditor::SetDModSourceMenuText(int32_t i, const char*)
{
    // The text is the name of the controller now assigned to source CC1..CC4,
    // which the tick reads from the unit.
    if (i >= 0 && i < 4)
        m_settingsChanged.fetch_or(1u << i, std::memory_order_acq_rel);
}

void EffectUnitEditor::OnProgramNameChanged(const char*)
{
    m_programNameChanged.store(true, std::memory_order_release);
}

void EffectUnitEditor::MarkTempoChanged() { m_tempoChanged.store(true, std::memory_order_release); }

// ---- embedded in the synthesizer editor ----

bool EffectUnitEditor::OpenEmbedded(int32_t x, int32_t y, uintptr_t handle, GuiWindow* hostWindow)
{
    UiLock ui;
    m_hostWindow = hostWindow;
    m_hostHandle.store(handle != 0 ? handle : reinterpret_cast<uintptr_t>(hostWindow), std::memory_order_release);
    m_panelOrigin = GuiPoint{x, y};
    // The creation hook cannot fail: a false answer would fail the synthesizer editor's open.
    BuildMenus();
    return true;
}

bool EffectUnitEditor::BuildMenus()
{
    CancelPopup();
    m_pendingPanelType.store(ReadUnit().effectId, std::memory_order_release);
    m_dmodWanted.store(false);
    if (!m_effectTypeMenu) {
        m_effectTypeMenu = std::make_unique<GuiPopupMenu>();
        m_effectTypeMenu->Create();
        for (int32_t i = 0; i < kEffectTypeCount; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "%02d: %-16s", static_cast<int>(i), EffectTypeTable[i].longName);
            m_effectTypeMenu->InsertItem(i, static_cast<uint32_t>(i + 1), text, 0);
        }
    }
    if (!m_dmodSourceMenu) {
        m_dmodSourceMenu = std::make_unique<GuiPopupMenu>();
        m_dmodSourceMenu->Create();
        std::lock_guard<FxUnitLock> lock(m_unit.EntryLock());
        for (int32_t i = 0; i < kFxDModSourceCount; ++i) {
            char text[64] = {};
            m_unit.GetDModSourceName(i, text);
            m_dmodSourceMenu->InsertItem(i, static_cast<uint32_t>(i + 1), text, 0);
        }
    }
    if (m_hostWindow) {
        const GuiRect area{m_panelOrigin.x, m_panelOrigin.y, m_panelOrigin.x + kWidth, m_panelOrigin.y + kHeight};
        m_hostWindow->QueueRedraw(&area);
    }
    return true;
}

void EffectUnitEditor::CloseEmbedded()
{
    UiLock ui;
    // A handler whose menu returns after this sees the close and writes nothing.
    m_closeCount.fetch_add(1, std::memory_order_acq_rel);
    CancelPopup();
    // Every menu over the window ends: the panel's, the modulation layer's and
    // this editor's, also one a second handler opened over the pending one.
    if (m_hostWindow)
        GuiPopupMenu::CancelAllOver(m_hostWindow);
    // A tick of this editor may not be running while its panel goes.
    SemaphoreHold hold(TickSemaphore());
    if (m_hostWindow) {
        if (m_panel && m_panel->IsCreated())
            m_hostWindow->RemoveLayer(m_panel.get(), false);
        if (m_dmodLayer && m_dmodLayer->IsCreated())
            m_hostWindow->RemoveLayer(m_dmodLayer.get(), false);
    }
    DestroyWindowParts();
    m_hostHandle.store(0, std::memory_order_release);
    m_hostWindow = nullptr;
}

void EffectUnitEditor::DestroyWindowParts()
{
    m_dmodWanted.store(false);
    // A CancelPopup that took one of the menus marks it before it goes.
    WaitForCancellers();
    auto parts = std::make_shared<RetiredWindowParts>();
    parts->panel = std::move(m_panel);
    parts->dmodLayer = std::move(m_dmodLayer);
    parts->effectTypeMenu = std::move(m_effectTypeMenu);
    parts->dmodSourceMenu = std::move(m_dmodSourceMenu);
    parts->programMenu = std::move(m_programMenu);
    parts->programSubMenus = std::move(m_programSubMenus);
    m_programSubMenus.clear();
    // A handler that waited in one of the menus runs on in them once it
    // returns: they go when it is done.
    GuiRetireUntilHandlersReturn(this, [parts] { parts->Destroy(); });
}

void EffectUnitEditor::ClearPanelControlsFlag()
{
    UiLock ui;
    if (!m_panel)
        return;
    m_panel->ClearControlsFlag();
    // The synthesizer passes this on one tick after the refresh that asked for
    // it; the unit's own setting, which that refresh applied, still holds.
    if (View().keyboardSetting != 0)
        m_panel->SetControlsFlag();
}

// ---- the tick ----

FxUnitView EffectUnitEditor::ReadUnit()
{
    FxUnitView view;
    std::lock_guard<FxUnitLock> lock(m_unit.EntryLock());
    const FxProgramRecord& buffer = m_unit.GetEditBuffer();
    for (int32_t i = 0; i < kFxParamCount; ++i)
        view.params[i] = buffer.param[i];
    view.program = m_unit.getProgram();
    for (int32_t i = 0; i < kFxNameBytes - 1; ++i)
        view.programName[i] = buffer.name[i];
    view.programName[kFxNameBytes - 1] = '\0';
    view.effectId = m_unit.GetEffectType();
    view.keyboardSetting = m_unit.GetGlobalSetting(8);
    view.dsp = m_unit.GetCurrentDsp();
    view.sampleRate = m_unit.getSampleRate();
    return view;
}

const FxUnitView& EffectUnitEditor::View()
{
    if (!m_inTick)
        m_view = ReadUnit();
    return m_view;
}

float EffectUnitEditor::Param(int32_t index)
{
    if (index < 0 || index >= kFxParamCount)
        return 0.0f;
    if (m_inTick)
        return m_view.params[index];
    std::lock_guard<FxUnitLock> lock(m_unit.EntryLock());
    return m_unit.GetEditBuffer().param[index];
}

void EffectUnitEditor::Update()
{
    if (!IsEmbedded() || m_unit.IsProcessing())
        return;
    UiLock ui;
    SemaphoreHold hold(TickSemaphore());
    // A close may have come first while this tick waited.
    if (!IsEmbedded())
        return;
    const int32_t elapsed = AdvanceClock();
    m_view = ReadUnit();
    m_inTick = true;

    const uint32_t chosen = m_pendingEffectType.exchange(kNoId, std::memory_order_acq_rel);
    if (chosen != kNoId) {
        m_inTick = false;
        ApplyPendingEffectType(chosen);
        m_view = ReadUnit();
        m_inTick = true;
    }
    // No panel goes while a menu is open: its handler may still be running.
    if (m_pendingPanelType.load(std::memory_order_acquire) != kNoId && m_tracking == 0)
        CreateControlLayer();
    // The layer whose source menu is open stays until the menu returns.
    if (!m_dmodWanted.load() && m_dmodLayer && m_tracking == 0)
        CloseDModLayer();
    else if (m_dmodWanted.load() && !m_dmodLayer)
        OpenDModLayer();
    if (m_settingsChanged.load(std::memory_order_acquire) != 0)
        UpdateDModSourceMenuTexts();
    if (m_anySettingChanged.exchange(false, std::memory_order_acq_rel) && m_dmodLayer)
        m_dmodLayer->UpdateAllControls(false);

    if (m_panel) {
        if (m_refreshWanted.exchange(false, std::memory_order_acq_rel))
            m_panel->UpdateAllControls(false);
        if (m_sampleRateChanged.exchange(false, std::memory_order_acq_rel))
            m_panel->OnSampleRateChanged();
        if (m_controlsFlagWanted.exchange(false, std::memory_order_acq_rel))
            m_panel->SetControlsFlag();
        if (m_programNameChanged.exchange(false, std::memory_order_acq_rel))
            m_panel->ShowProgramName(m_view.programName, true);
        if (m_tempoChanged.exchange(false, std::memory_order_acq_rel))
            m_panel->OnTempoChanged();
    }
    for (int32_t i = 0; i < kFxParamCount; ++i) {
        if (m_dirty[i].exchange(0, std::memory_order_acq_rel) == 0)
            continue;
        if (m_panel)
            m_panel->OnParameterChanged(i, m_view.params[i], true);
        if (m_dmodLayer)
            m_dmodLayer->OnParameterChanged(i, m_view.params[i], true);
    }
    if (m_panel)
        m_panel->OnTick(elapsed);
    if (m_dmodLayer)
        m_dmodLayer->OnTick(elapsed);
    m_inTick = false;
}

void EffectUnitEditor::ApplyPendingEffectType(uint32_t id)
{
    m_unit.SetEffectTypeLocked(id, true, false);
    m_unit.FlushDisplayUpdateLocked();
    char name[kFxNameBytes] = {};
    m_unit.GetEffectShortName(id, name);
    m_unit.setProgramName(name);
    // The new type's defaults become what Ctrl+click returns to.
    m_unit.KeepEditBufferCopyLocked();
}

void EffectUnitEditor::CreateControlLayer()
{
    const uint32_t id = m_pendingPanelType.exchange(kNoId, std::memory_order_acq_rel);
    std::unique_ptr<EffectPanel> panel = CreateFxPanel(m_unit, *this, id);
    if (!panel || !m_hostWindow)
        return;
    std::unique_ptr<EffectPanel> old = std::move(m_panel);
    const int32_t place = old ? m_hostWindow->GetLayerIndex(old.get()) : -1;
    // A panel whose creation failed is shown with what it made.
    panel->CreatePanel(m_hostWindow);
    if (place >= 0) {
        for (int32_t index = m_hostWindow->GetLayerIndex(panel.get()); index > place;) {
            m_hostWindow->MoveLayer(panel.get(), GuiWindow::kLayerDown, false);
            const int32_t moved = m_hostWindow->GetLayerIndex(panel.get());
            if (moved == index)
                break;
            index = moved;
        }
    }
    if (old)
        m_hostWindow->RemoveLayer(old.get(), false);
    panel->Show(false);
    m_panel = std::move(panel);
    // The old panel's menus may have been pending: a CancelPopup marks them first.
    WaitForCancellers();
    if (old)
        old->Destroy();
    old.reset();
    if (IsEmbedded())
        m_panel->UpdateAllControls(false);
}

std::unique_ptr<DModLayer> EffectUnitEditor::MakeDModLayer()
{
    return std::unique_ptr<DModLayer>(new (std::nothrow) DModLayer(m_unit, 0, *this));
}

void EffectUnitEditor::OpenDModLayer()
{
    bool created = false;
    try {
        m_dmodLayer = MakeDModLayer();
        if (m_dmodLayer && m_hostWindow) {
            m_dmodLayer->SetParams(m_dmodTarget[0], m_dmodTarget[1], m_dmodTarget[2]);
            created = m_dmodLayer->CreateLayer(m_dmodPosition.x, m_dmodPosition.y, m_hostWindow);
        }
    } catch (...) {
        created = false;
    }
    if (!created) {
        // Nothing is shown: the request goes with the layer.
        if (m_dmodLayer && m_dmodLayer->IsCreated() && m_hostWindow)
            m_hostWindow->RemoveLayer(m_dmodLayer.get(), false);
        if (m_dmodLayer && m_dmodLayer->IsCreated())
            m_dmodLayer->Destroy();
        m_dmodLayer.reset();
        m_dmodWanted.store(false);
        return;
    }
    m_dmodLayer->Show(false);
    m_dmodLayer->UpdateAllControls(false);
}

void EffectUnitEditor::CloseDModLayer()
{
    if (m_hostWindow)
        m_hostWindow->RemoveLayer(m_dmodLayer.get(), false);
    m_dmodLayer->Destroy();
    m_dmodLayer.reset();
    if (m_panel)
        m_panel->UpdateAllControls(false);
    if (m_hostWindow)
        m_hostWindow->RedrawAll(false);
}

void EffectUnitEditor::UpdateDModSourceMenuTexts()
{
    const uint32_t changed = m_settingsChanged.exchange(0, std::memory_order_acq_rel);
    if (!m_dmodSourceMenu)
        return;
    char texts[4][64] = {};
    {
        std::lock_guard<FxUnitLock> lock(m_unit.EntryLock());
        for (int32_t i = 0; i < 4; ++i)
            if ((changed & (1u << i)) != 0)
                m_unit.GetDModSourceName(9 + i, texts[i]);
    }
    for (int32_t i = 0; i < 4; ++i)
        if ((changed & (1u << i)) != 0)
            m_dmodSourceMenu->SetItemText(9 + i, texts[i]);
}

// ---- panels' requests ----

void EffectUnitEditor::GetPanelOrigin(int32_t* x, int32_t* y) const
{
    if (x)
        *x = m_panelOrigin.x;
    if (y)
        *y = m_panelOrigin.y;
}

void EffectUnitEditor::SetDModTarget(int32_t source, int32_t amount, int32_t value)
{
    m_dmodTarget[0] = source;
    m_dmodTarget[1] = amount;
    m_dmodTarget[2] = value;
    if (m_dmodLayer)
        m_dmodLayer->SetParams(source, amount, value);
}

void EffectUnitEditor::GetDModTarget(int32_t* source, int32_t* amount, int32_t* value) const
{
    if (source)
        *source = m_dmodTarget[0];
    if (amount)
        *amount = m_dmodTarget[1];
    if (value)
        *value = m_dmodTarget[2];
}

void EffectUnitEditor::PlaceDModLayer(int32_t x, int32_t y, int32_t side)
{
    int32_t left = m_panelOrigin.x + x;
    if (side == 0)
        left -= 196;
    else if (side == 1)
        left += 60;
    m_dmodPosition = GuiPoint{left, m_panelOrigin.y + y};
    m_dmodWanted.store(true);
    if (m_dmodLayer)
        m_dmodLayer->MoveTo(m_dmodPosition.x, m_dmodPosition.y, true);
}

void EffectUnitEditor::SetPendingPopup(GuiPopupMenu* menu) { m_pendingPopup.store(menu, std::memory_order_release); }

void EffectUnitEditor::ClearPendingPopup() { m_pendingPopup.store(nullptr, std::memory_order_release); }

int32_t EffectUnitEditor::TrackDModSourceMenu(int32_t current, int32_t windowX, int32_t windowY)
{
    if (!m_dmodSourceMenu || !m_hostWindow)
        return -1;
    m_dmodSourceMenu->SetAllItemsChecked(false);
    m_dmodSourceMenu->SetItemChecked(current, true);
    m_unit.hostVendorSpecific(1, -1, nullptr, 0.0f);
    m_hostWindow->ReleaseKeyFocus(nullptr);
    return static_cast<int32_t>(TrackAt(*m_dmodSourceMenu, windowX, windowY)) - 1;
}

uint32_t EffectUnitEditor::TrackAt(GuiPopupMenu& menu, int32_t windowX, int32_t windowY, bool* live)
{
    if (live)
        *live = false;
    if (!m_hostWindow || !IsEmbedded())
        return 0;
    // Counts this handler also when no input dispatch called it.
    const GuiHandlerScope handler;
    const uint32_t closes = m_closeCount.load(std::memory_order_acquire);
    const float scale = m_menuScale.load();
    SetPendingPopup(&menu);
    ++m_tracking;
    const uint32_t id = menu.Track(static_cast<int32_t>(static_cast<float>(windowX) * scale),
                                   static_cast<int32_t>(static_cast<float>(windowY) * scale), m_hostWindow);
    --m_tracking;
    GuiPopupMenu* expected = &menu;
    m_pendingPopup.compare_exchange_strong(expected, nullptr, std::memory_order_seq_cst);
    // Closed meanwhile (and maybe opened again): what the handler knew is retired.
    if (m_closeCount.load(std::memory_order_acquire) != closes || !IsEmbedded())
        return 0;
    if (live)
        *live = true;
    return id;
}

int32_t EffectUnitEditor::TrackMenuIndex(GuiPopupMenu& menu, int32_t x, int32_t y)
{
    return static_cast<int32_t>(TrackAt(menu, m_panelOrigin.x + x, m_panelOrigin.y + y)) - 1;
}

bool EffectUnitEditor::IsLiveLayer(const GuiWindowLayer* layer) const
{
    return layer && IsEmbedded() &&
           (layer == static_cast<const GuiWindowLayer*>(m_panel.get()) ||
            layer == static_cast<const GuiWindowLayer*>(m_dmodLayer.get()));
}

bool EffectUnitEditor::ShowEffectTypeMenu(int32_t x, int32_t y)
{
    if (!m_effectTypeMenu || !m_hostWindow)
        return IsEmbedded();
    const int32_t current = EffectIndexFromId(View().effectId);
    m_effectTypeMenu->SetAllItemsChecked(false);
    m_effectTypeMenu->SetItemChecked(current, true);
    m_unit.hostVendorSpecific(1, -1, nullptr, 0.0f);
    m_hostWindow->ReleaseKeyFocus(nullptr);
    bool live = false;
    const int32_t chosen =
        static_cast<int32_t>(TrackAt(*m_effectTypeMenu, m_panelOrigin.x + x, m_panelOrigin.y + y, &live)) - 1;
    if (!live)
        return false;
    if (chosen >= 0 && chosen < kEffectTypeCount)
        ChooseEffectType(chosen);
    return true;
}

void EffectUnitEditor::ChooseEffectType(int32_t index)
{
    m_unit.SetEffectChosenByUser(true);
    m_pendingEffectType.store(EffectIdFromIndex(index), std::memory_order_release);
    // The effect is on at once; the type and its defaults follow at the next tick.
    m_unit.setParameterAutomated(0, 0.0f);
}

namespace {

struct ProgramRange {
    int32_t first, last;
};
struct ProgramCategory {
    const char* name;
    ProgramRange ranges[2];
};

// The stored programs by kind (program 127 is in none).
constexpr ProgramCategory kProgramCategories[6] = {
    {"EQ/Filter", {{94, 118}, {0, -1}}},  {"Dynamics", {{60, 75}, {0, -1}}},
    {"Distortion", {{76, 93}, {123, 126}}}, {"Modulation", {{40, 59}, {119, 122}}},
    {"Delay", {{20, 39}, {0, -1}}},         {"Reverb", {{0, 19}, {0, -1}}},
};

}  // namespace

bool EffectUnitEditor::ShowEffectProgramMenu(int32_t x, int32_t y)
{
    if (!m_hostWindow)
        return IsEmbedded();
    char names[kFxProgramCount][17] = {};
    {
        std::lock_guard<FxUnitLock> lock(m_unit.EntryLock());
        for (int32_t program = 0; program < kFxProgramCount; ++program)
            m_unit.GetProgramNameAt(program, names[program], sizeof names[program], false);
    }
    if (!m_programMenu)
        m_programMenu = std::make_unique<GuiPopupMenu>();
    m_programMenu->Destroy();
    m_programSubMenus.clear();
    m_programMenu->Create();
    for (int32_t c = 0; c < 6; ++c) {
        const ProgramCategory& category = kProgramCategories[c];
        m_programMenu->InsertItem(c, static_cast<uint32_t>(c + 1), category.name, 0);
        auto sub = std::make_unique<GuiPopupMenu>();
        sub->Create();
        int32_t position = 0;
        for (const ProgramRange& range : category.ranges)
            for (int32_t program = range.first; program <= range.last; ++program)
                sub->InsertItem(position++, static_cast<uint32_t>(program + 1), names[program], 0);
        m_programMenu->SetSubMenu(c, sub.get());
        m_programSubMenus.push_back(std::move(sub));
    }
    m_programMenu->SetAllItemsChecked(false);
    m_unit.hostVendorSpecific(1, -1, nullptr, 0.0f);
    m_hostWindow->ReleaseKeyFocus(nullptr);
    bool live = false;
    const uint32_t id = TrackAt(*m_programMenu, m_panelOrigin.x + x, m_panelOrigin.y + y, &live);
    // Closed meanwhile: the menus went with the window.
    if (!live)
        return false;
    if (id >= 1 && id <= static_cast<uint32_t>(kFxProgramCount)) {
        m_unit.SelectProgramLocked(static_cast<int32_t>(id) - 1);
        m_unit.FlushDisplayUpdateLocked();
        m_unit.setParameterAutomated(0, 0.0f);
    }
    m_programMenu->Destroy();
    m_programSubMenus.clear();
    return true;
}

FxEditorPort* MakeFxEditor(FxUnit& unit) { return new (std::nothrow) EffectUnitEditor(unit); }

EffectUnitEditor* GetFxEditorOf(FxUnit* unit)
{
    return unit ? dynamic_cast<EffectUnitEditor*>(unit->GetEditorPort()) : nullptr;
}

}  // namespace pelm::synth::fx
