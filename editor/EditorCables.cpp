// The editor's side of the patch cables: the two cable layers' life with the
// window, the jack tool tips, the held jacks of a drag, and the plug-in's
// cable list read and edited under its mutex.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "editor/CableLayers.h"
#include "editor/HalvoEditor.h"
#include "gui/EditorScaleTable.h"
#include "gui/GuiSystem.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth::halvo {

namespace {

// Shared skin indexes of the two cable image sets.
constexpr int32_t kFirstCableImages = 39;
// Each set takes five consecutive skin indexes starting from its base.
constexpr int32_t kSecondCableImages = 44;
// The tool tip box: 18 pixels a character (at most 32) and the margins.
constexpr int32_t kToolTipCharWidth = 18;
constexpr int32_t kToolTipMaxChars = 32;
constexpr int32_t kToolTipMargins = 12;
constexpr int32_t kToolTipAbove = 80;

// Allocates without throwing and creates the layer at (0, 0). On either failure it shows a message
// box and returns null, so every caller checks the layer before use. A layer left half created is
// first taken out of the editor and destroyed.
template <class Layer>
std::unique_ptr<Layer> MakeCableLayer(HalvoEditor* editor, const CableImageSet& images,
                                      const char* outOfMemory, const char* failed)
{
    std::unique_ptr<Layer> layer(new (std::nothrow) Layer(editor, images));
    if (!layer) {
        GuiMessageBoxOwned(outOfMemory, "Halvo Error", editor, 0, 0);
        return nullptr;
    }
    if (!layer->Create(0, 0, editor)) {
        if (layer->IsCreated()) {
            editor->RemoveLayer(layer.get(), false);
            layer->Destroy();
        }
        GuiMessageBoxOwned(failed, "Halvo Error", editor, 0, 0);
        return nullptr;
    }
    layer->Show(false);
    return layer;
}

}  // namespace

bool HalvoEditor::OnCreate()
{
    // The editor may be opened on another screen, or after the desktop's scale changed.
    GuiRefreshDisplayScale();
    if (!SynthEditorBase::OnCreate())
        return false;
    // The cable layers need the base layers to exist, and the raise must come after the cable
    // layers.
    CreateCableLayers();
    // The strip and the tool tip lie over the hanging cables.
    RaiseFooterAndToolTip();
    return true;
}

void HalvoEditor::OnDestroy()
{
    SynthEditorBase::OnDestroy();
    DestroyCableLayers();
}

void HalvoEditor::CreateCableLayers()
{
    // Both sets are filled from shared skins; the first set is handed to both layers at
    // construction.
    CableImageSet first{}, second{};
    for (size_t i = 0; i < first.size(); ++i) {
        first[i] = GetSharedSkin(kFirstCableImages + static_cast<int32_t>(i));
        second[i] = GetSharedSkin(kSecondCableImages + static_cast<int32_t>(i));
    }
    // No drag is held and no tip is pending for the new layers.
    m_heldFixedJack = m_heldMovingJack = -1;
    m_jackToolTip = JackToolTip{};
    m_staticCables = MakeCableLayer<StaticCableLayer>(this, first, "Out of memory on create static cable layer.",
                                                             "Failed to  create static cable layer.");
    m_activeCables = MakeCableLayer<ActiveCableLayer>(this, first, "Out of memory on create active cable layer.",
                                                            "Failed to  create active cable layer.");
    // Over the main panel the layers draw with the panel's set, one bead per cell.
    const bool panel = GetBackLayer() != nullptr;
    // Without a back layer, the layers keep the first set and the default subdivision of 8.
    if (m_staticCables) {
        if (panel)
            m_staticCables->SetImageSet(second, 1);
        // The static layer is only marked dirty here, and redraws on a later tick.
        m_staticCables->Invalidate(false);
    }
    if (m_activeCables) {
        if (panel)
            m_activeCables->SetImageSet(second, 1);
        m_activeCables->Refresh(false);
    }
}

void HalvoEditor::DestroyCableLayers()
{
    // The active layer first: losing its capture ends a drag, which marks the static one.
    if (m_activeCables) {
        RemoveLayer(m_activeCables.get(), false);
        RetireLayer(std::move(m_activeCables));
    }
    if (m_staticCables) {
        RemoveLayer(m_staticCables.get(), false);
        RetireLayer(std::move(m_staticCables));
    }
    // The held jacks are reset once both layers are gone.
    m_heldFixedJack = m_heldMovingJack = -1;
}

void HalvoEditor::TickEditionLayers(int32_t elapsedMs)
{
    // Each tick raises the active layer to the top of the stack, then lets the static layer redraw
    // if marked, and then steps the active layer's drag.
    if (m_activeCables)
        MoveLayer(m_activeCables.get(), kLayerToTop, false);
    if (m_staticCables)
        m_staticCables->RefreshIfDirty(elapsedMs);
    if (m_activeCables)
        m_activeCables->Tick(elapsedMs);
}

void HalvoEditor::CarryOutEditionNotices(const EditorNotices& notices)
{
    if (notices.programApplied)
        RefreshAllLayers(false);
    if (notices.cablesChanged)
        OnCablesChanged();
}

void HalvoEditor::OnCablesChanged()
{
    if (m_staticCables)
        m_staticCables->Invalidate(false);
}

void HalvoEditor::RefreshAllLayers(bool now)
{
    if (m_staticCables)
        m_staticCables->Invalidate(now);
    if (m_activeCables)
        m_activeCables->Refresh(now);
}

int32_t HalvoEditor::JackAtPoint(int32_t x, int32_t y) const
{
    const JackPositionTable* table = GetJackPositionTable();
    // The hit radius comes from the active layer when there is one, else the default. With no
    // position table, no jack is ever hit.
    const int32_t radius = m_activeCables ? m_activeCables->GetJackHitRadius() : kJackHitRadius;
    return table ? HoverJackAt(*table, x, y, radius) : kNoJackAtPoint;
}

void HalvoEditor::OnJackHover(int32_t jackA, int32_t jackB, bool show)
{
    GuiPoint centre;
    if (!m_activeCables || !GetJackPosition(jackA, &centre))
        return;
    // The tip is anchored half the hit radius up and to the left of the jack centre.
    const int32_t half = m_activeCables->GetJackHitRadius() / 2;
    ShowJackToolTip(jackA, jackB, centre.x - half, centre.y - half, show);
}

void HalvoEditor::ShowJackToolTip(int32_t jackA, int32_t jackB, int32_t x, int32_t y, bool show)
{
    char names[2][32];
    const int32_t jacks[2] = {jackA, jackB};
    size_t longest = 0;
    for (int i = 0; i < 2; ++i) {
        // A jack that is not on the panel keeps the name "NONE", and each name is cut to 31
        // characters.
        std::strcpy(names[i], "NONE");
        if (IsPanelJack(jacks[i]))
            m_halvo->GetJackName(static_cast<uint32_t>(jacks[i]), names[i]);
        names[i][31] = '\0';
        longest = std::max(longest, std::strlen(names[i]));
    }
    JackToolTip tip;
    tip.lines[0] = names[0];
    tip.lines[1] = names[1];
    // The width follows the longer name: "NONE" and a 10-character name give 18 × 10 + 12 = 192
    // pixels. Names over 32 characters are sized as 32.
    tip.width = kToolTipCharWidth * std::min(static_cast<int32_t>(longest), kToolTipMaxChars) + kToolTipMargins;
    // Left is x shifted by the panel offset, clamped to 0 and pulled back so the box ends at the
    // picture's right edge. Top is 80 pixels above y, clamped to 0.
    tip.left = std::max(GetPanelOffset().x + x, 0);
    if (tip.left + tip.width > kPictureWidth)
        tip.left = kPictureWidth - tip.width;
    tip.top = std::max(y - kToolTipAbove, 0);
    tip.shown = show;
    // The tip is stored before the window tool tip is moved and shown.
    m_jackToolTip = tip;
    MoveToolTip(tip.left, tip.top);
    ShowToolTip(names[0], names[1]);
}

void HalvoEditor::SetDraggedCable(int32_t fixedJack, int32_t movingJack)
{
    // The held jacks are set and the static layer marked, so its next redraw leaves out the cable
    // of the held fixed jack while the active layer draws it.
    m_heldFixedJack = fixedJack;
    m_heldMovingJack = movingJack;
    if (m_staticCables)
        m_staticCables->MarkDirty();
    if (m_activeCables)
        m_activeCables->BeginDrag(fixedJack, movingJack);
    // The tip names the moving jack first when there is one, otherwise the fixed jack first.
    if (movingJack >= 0)
        OnJackHover(movingJack, fixedJack, true);
    else
        OnJackHover(fixedJack, movingJack, true);
}

void HalvoEditor::ClearDraggedCable()
{
    m_heldFixedJack = m_heldMovingJack = -1;
    // Marking the static layer brings the cable back there, and the active layer erases its drawn
    // copy on its next tick.
    if (m_staticCables)
        m_staticCables->MarkDirty();
    if (m_activeCables)
        m_activeCables->EndDrag();
}

void HalvoEditor::SetDraggedJackA(int32_t jack)
{
    // Only the held jack and the active layer's copy change; the static layer is not marked.
    m_heldFixedJack = jack;
    if (m_activeCables)
        m_activeCables->SetFixedJack(jack);
}

void HalvoEditor::SetDraggedJackB(int32_t jack)
{
    m_heldMovingJack = jack;
    if (m_activeCables)
        m_activeCables->SetTargetJack(jack);
}

CableList HalvoEditor::ReadCableList() const
{
    CableList list;
    std::lock_guard<PluginMutex> lock(m_halvo->GetMutex());
    // The count is clamped to the list's capacity, so a negative count reads as empty. Every read
    // happens under one lock.
    list.count = std::clamp(m_halvo->GetCableCount(), 0, static_cast<int32_t>(list.jacks.size()));
    for (int32_t i = 0; i < list.count; ++i) {
        auto& jacks = list.jacks[static_cast<size_t>(i)];
        m_halvo->GetCableJacks(i, &jacks[0], &jacks[1]);
    }
    return list;
}

JackCables HalvoEditor::ReadJackCables(int32_t jack) const
{
    JackCables found;
    // A jack that is not on the panel gives the default record without locking.
    if (!IsPanelJack(jack))
        return found;
    std::lock_guard<PluginMutex> lock(m_halvo->GetMutex());
    // The style comes from the cable found on the other jack. When no panel jack is connected,
    // other and style stay at their defaults, while cable is still looked up.
    const uint32_t other = m_halvo->GetConnectedJack(static_cast<uint32_t>(jack));
    if (IsPanelJack(static_cast<int32_t>(other))) {
        found.other = static_cast<int32_t>(other);
        found.style = m_halvo->GetCableStyle(m_halvo->FindCableOfJack(found.other));
    }
    found.cable = m_halvo->FindCableOfJack(jack);
    return found;
}

void HalvoEditor::ConnectCable(int32_t jackA, int32_t jackB, int32_t style)
{
    m_halvo->ConnectCableLocked(jackA, jackB, style, 0);
}

void HalvoEditor::DisconnectCableJack(int32_t jack)
{
    m_halvo->DisconnectJackLocked(jack, 0);
}

}  // namespace pelm::synth::halvo
