/*
 * Draws patch cables into two window layers built on CableLayer, which holds the plug and bead
 * images, the bead pen and an inked-area record. The pen and PutPlug both mark that record.
 * StaticCableLayer redraws every resting cable from the editor's cable list when invalidated,
 * zeroing only its marked blocks first. ActiveCableLayer handles the mouse: a press on a jack
 * captures the pointer and has the editor hold a dragged cable, moves plug and unplug it as the
 * pointer crosses jacks, and losing capture clears it. Its Tick redraws the dragged cable each
 * frame, swinging the control point toward the resting point, and recomposes just the old and new
 * segment areas.
 */
#include "editor/CableLayers.h"

#include "editor/HalvoEditor.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiMouse.h"
#include "gui/GuiWindow.h"

namespace pelm::synth::halvo {

namespace {
constexpr int32_t kCursorHand = 10;
}  // namespace

// ---- shared ----

CableLayer::CableLayer(HalvoEditor* editor, const CableImageSet& images)
    : m_pEditor(editor), m_images(images)
{
    // Subdivision 8 treats images[1] as an 8 x 8 grid of bead cells.
    SetImageSet(images, 8);
    // From here on every curve the pen draws is marked into m_inked, as are the plugs PutPlug
    // draws.
    m_pen.SetInkedArea(&m_inked);
}

bool CableLayer::Create(int32_t x, int32_t y, GuiWindow* window)
{
    if (!GuiWindowLayer::Create(x, y, kWidth, kHeight, window))
        return false;
    // A new context's bitmap is all 0.
    if (const GuiBitmap* bitmap = GetContext() ? GetContext()->GetBitmap() : nullptr)
        m_inked.Forget(bitmap->m_iWidth, bitmap->m_iHeight);
    // Without the Forget, the area would still count everything as inked: the first redraw would
    // clear the whole bitmap and FindInked would report whole ranges.
    return true;
}

bool CableLayer::FindInkedColumns(int32_t top, int32_t bottom, int32_t from, int32_t to, int32_t* left,
                                  int32_t* right) const
{
    const GuiBitmap* bitmap = GetContext() ? GetContext()->GetBitmap() : nullptr;
    // Controls draw outside what m_inked records, so when any are present the base class's answer
    // is used.
    if (!bitmap || !GetControls().empty())
        return GuiWindowLayer::FindInkedColumns(top, bottom, from, to, left, right);
    return m_inked.FindInked(bitmap->m_iWidth, bitmap->m_iHeight, top, bottom, from, to, left, right);
}

void CableLayer::SetImageSet(const CableImageSet& images, int32_t subdivision)
{
    m_images = images;
    m_subdivision = subdivision;
    // images[0] is the plug and images[1] the bead; a missing plug gives a 0 size, and PutPlug
    // then draws nothing.
    GuiBitmap* plug = images[0];
    m_plugWidth = plug ? plug->m_iWidth : 0;
    m_plugHeight = plug ? plug->m_iHeight : 0;
    m_pen.SetImage(images[1], subdivision);
}

GuiRect CableLayer::PutPlug(int32_t x, int32_t y)
{
    // The rectangle is centred on (x, y): a plug 21 pixels wide at x = 100 gets left 90 and right
    // 111. It is returned even when nothing is drawn.
    const GuiRect r{x - m_plugWidth / 2, y - m_plugHeight / 2, x - m_plugWidth / 2 + m_plugWidth,
                    y - m_plugHeight / 2 + m_plugHeight};
    if (GuiDrawContext* dc = GetContext(); dc && m_images[0] && m_plugWidth > 0) {
        // The plug is marked before drawing so the next ClearInked removes it as well.
        m_inked.Mark(r.left, r.top, r.Width(), r.Height());
        dc->PutBitmap(r.left, r.top, m_plugWidth, m_plugHeight, m_images[0], 0, 0);
    }
    return r;
}

// ---- static layer ----

StaticCableLayer::StaticCableLayer(HalvoEditor* editor, const CableImageSet& images)
    : CableLayer(editor, images)
{
}

void StaticCableLayer::RefreshIfDirty(int32_t)
{
    if (!m_dirty)
        return;
    m_dirty = false;
    Redraw();
    RedrawAll(false);
}

void StaticCableLayer::Invalidate(bool now)
{
    // With now false the redraw waits for the next RefreshIfDirty, so several invalidations cost
    // one redraw.
    m_dirty = true;
    if (now)
        RefreshIfDirty(0);
}

void StaticCableLayer::Redraw()
{
    GuiOffscreenContext* dc = GetContext();
    if (!dc || !dc->GetBitmap() || !m_pEditor)
        return;
    // Only the blocks the last redraw marked are zeroed; the rest are 0 already.
    m_inked.ClearInked(*dc->GetBitmap());
    const CableList cables = m_pEditor->ReadCableList();
    const int32_t held = m_pEditor->GetHeldFixedJack();
    GuiPoint centre;
    auto plug = [&](int32_t jack) {
        if (!m_pEditor->GetJackPosition(jack, &centre))
            return;
        // A jack whose position the editor cannot give gets no plug.
        PutPlug(centre.x, centre.y);
    };
    for (int32_t i = 0; i < cables.count; ++i)
        for (int32_t jack : {cables.jacks[static_cast<size_t>(i)][0], cables.jacks[static_cast<size_t>(i)][1]})
            plug(jack);
    // The held jack still gets its plug, although its cables are skipped below.
    plug(held);
    for (int32_t i = 0; i < cables.count; ++i) {
        const int32_t a = cables.jacks[static_cast<size_t>(i)][0], b = cables.jacks[static_cast<size_t>(i)][1];
        GuiPoint pa, pb;
        // Cables at the held jack are left out of this layer.
        if (held >= 0 && (a == held || b == held))
            continue;
        if (!m_pEditor->GetJackPosition(a, &pa) || !m_pEditor->GetJackPosition(b, &pb))
            continue;
        const CablePoint p0{static_cast<float>(pa.x), static_cast<float>(pa.y)};
        const CablePoint p2{static_cast<float>(pb.x), static_cast<float>(pb.y)};
        const CablePoint c = RestingControlPoint(p0, p2);
        // Subtract first cuts the bead's shape out of what lies below, including plugs and earlier
        // cables. Maximum then lays the bead in, so each cable sits over those before it in the
        // list.
        m_pen.Curve(*dc, m_weights, p0, c, p2, BeadRule::Subtract);
        m_pen.Curve(*dc, m_weights, p0, c, p2, BeadRule::Maximum);
    }
}

// ---- active layer ----

ActiveCableLayer::ActiveCableLayer(HalvoEditor* editor, const CableImageSet& images)
    : CableLayer(editor, images)
{
}

bool ActiveCableLayer::HoldsCapture(const GuiMouse* mouse) const
{
    // Hover and drag are told apart by whether this layer holds the mouse capture.
    return mouse && mouse->GetCaptureHolder() == this;
}

CablePoint ActiveCableLayer::JackCentre(int32_t jack) const
{
    GuiPoint p;
    if (!m_pEditor || !m_pEditor->GetJackPosition(jack, &p))
        return CablePoint{static_cast<float>(m_dragPoint.x), static_cast<float>(m_dragPoint.y)};
    return CablePoint{static_cast<float>(p.x), static_cast<float>(p.y)};
}

CablePoint ActiveCableLayer::StraightMidpoint() const
{
    GuiPoint p;
    if (!m_pEditor || !m_pEditor->GetJackPosition(m_fixedJack, &p))
        p = m_dragPoint;
    // With the control point halfway between the ends, the quadratic curve is a straight line, the
    // shape a swing starts from. Halves are integer: ends at x 10 and 15 give 12.
    return CablePoint{static_cast<float>((m_dragPoint.x + p.x) / 2), static_cast<float>((m_dragPoint.y + p.y) / 2)};
}

void ActiveCableLayer::BeginDrag(int32_t fixedJack, int32_t movingJack)
{
    m_fixedJack = fixedJack;
    m_targetJack = movingJack;
    // Time zero makes the next Tick take step 0, which picks a new target.
    m_animationMs = 0;
    m_current = StraightMidpoint();
}

void ActiveCableLayer::EndDrag()
{
    m_fixedJack = -1;
    m_targetJack = -1;
    // The drawing is removed by the next Tick, where the context is at hand.
    m_endOfDrag = true;
}

void ActiveCableLayer::Refresh(bool now)
{
    if (!now)
        return;
    if (GuiOffscreenContext* dc = GetContext()) {
        dc->ClearRect(0, 0, GetWidth(), GetHeight());
        const GuiBitmap* bitmap = dc->GetBitmap();
        // The marks are forgotten only when the clear covered the whole bitmap; a bitmap larger
        // than the layer keeps them.
        if (bitmap && bitmap->m_iWidth <= GetWidth() && bitmap->m_iHeight <= GetHeight())
            m_inked.Forget(bitmap->m_iWidth, bitmap->m_iHeight);
    }
    OnRefreshed();
    RedrawAll(false);
}

bool ActiveCableLayer::OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    m_lastFlags = flags;
    const JackPositionTable* table = m_pEditor ? m_pEditor->GetJackPositionTable() : nullptr;
    // Without an editor or a table no jack is found, and the press is not handled.
    const int32_t jack = table ? FindJackAt(*table, x, y, GetJackHitRadius()) : -1;
    if (jack < 0)
        return false;
    if (mouse) {
        mouse->SetCapture(this, GetWindow());
        mouse->SetCursor(kCursorHand);
    }
    m_dragPoint = GuiPoint{x, y};
    const JackCables plugged = m_pEditor->ReadJackCables(jack);
    // other is the far end of a cable in this jack; only a panel jack there means a cable is
    // plugged.
    if (IsPanelJack(plugged.other)) {
        // The far end stays; the end at this jack is picked up.
        GuiPoint centre;
        if (m_pEditor->GetJackPosition(jack, &centre))
            m_dragPoint = centre;
        m_pEditor->SetDraggedCable(plugged.other, jack);
        m_style = plugged.style;
    } else {
        m_pEditor->SetDraggedCable(jack, -1);  // a new cable; the style stays as last chosen
    }
    return true;
}

bool ActiveCableLayer::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return OnLButtonDown(mouse, x, y, flags);
}

bool ActiveCableLayer::ReleaseDrag(GuiMouse* mouse)
{
    if (!HoldsCapture(mouse))
        return false;
    mouse->ReleaseCapture();  // OnCaptureLost ends the drag
    return true;
}

bool ActiveCableLayer::OnLButtonUp(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    return ReleaseDrag(mouse);
}

bool ActiveCableLayer::OnRButtonDown(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    return ReleaseDrag(mouse);
}

bool ActiveCableLayer::OnMButtonDown(GuiMouse* mouse, int32_t, int32_t, GuiModifiers)
{
    return ReleaseDrag(mouse);
}

void ActiveCableLayer::OnCaptureLost(GuiMouse*)
{
    // The cable list already is what the last move made it.
    if (m_pEditor)
        m_pEditor->ClearDraggedCable();
}

bool ActiveCableLayer::OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    m_lastFlags = flags;
    if (!m_pEditor)
        return false;
    const JackPositionTable* table = m_pEditor->GetJackPositionTable();
    if (!HoldsCapture(mouse)) {
        // Hover uses the editor's own test, which answers kNoJackAtPoint when no jack is under the
        // pointer.
        const int32_t jack = m_pEditor->JackAtPoint(x, y);
        if (jack == kNoJackAtPoint)
            return false;
        if (mouse)
            mouse->SetCursor(kCursorHand);
        m_pEditor->OnJackHover(jack, m_pEditor->ReadJackCables(jack).other, true);
        return true;
    }
    m_dragPoint = GuiPoint{x, y};
    // Every move restarts the swing, so while the pointer is still the drag point stays what Tick
    // last drew.
    m_animationMs = 0;
    const int32_t jack = table ? FindJackAt(*table, x, y, GetJackHitRadius()) : -1;
    bool snapped = false;
    GuiPoint centre;
    // Over the jack the cable already targets, the drag point snaps to its centre without
    // reconnecting.
    if (jack >= 0 && jack == m_targetJack) {
        if (m_pEditor->GetJackPosition(jack, &centre))
            m_dragPoint = centre;
        snapped = true;
    } else if (jack >= 0 && jack != m_fixedJack && m_pEditor->ReadJackCables(jack).cable < 0) {
        // Plugged the moment the pointer is over a free jack.
        if (m_pEditor->GetJackPosition(jack, &centre))
            m_dragPoint = centre;
        snapped = true;
        // Moving straight from one jack to another unplugs the old target before plugging the new
        // one in the current style.
        if (m_targetJack >= 0)
            m_pEditor->DisconnectCableJack(m_targetJack);
        m_pEditor->SetDraggedJackA(m_fixedJack);
        m_pEditor->SetDraggedJackB(jack);
        m_pEditor->ConnectCable(m_fixedJack, jack, m_style);
    } else if (jack < 0 && m_targetJack >= 0) {
        // Unplugged the moment the pointer leaves the jack's square.
        const int32_t fixed = m_fixedJack;
        m_pEditor->SetDraggedJackB(-1);
        m_pEditor->DisconnectCableJack(fixed);
    }
    // Over a jack holding another cable, or over the fixed jack: nothing changes.
    const GuiPoint tip{m_dragPoint.x + 2 * GetJackHitRadius(), m_dragPoint.y};
    // The tooltip sits two hit radii, 68 pixels, right of the drag point; when snapped it names
    // both jacks, otherwise only the fixed one.
    if (snapped)
        m_pEditor->ShowJackToolTip(jack, m_fixedJack, tip.x, tip.y, true);
    else
        m_pEditor->ShowJackToolTip(m_fixedJack, -1, tip.x, tip.y, true);
    return true;
}

void ActiveCableLayer::ClearDrawnCable(bool recomposePlug)
{
    GuiDrawContext* dc = GetContext();
    // A plug rectangle of zero width means no plug was drawn.
    if (dc && m_plugRect.Width() > 0)
        dc->ClearRect(&m_plugRect);
    // The plug area is recomposed here only when the next drawing may put the plug somewhere else.
    if (recomposePlug && m_plugRect.Width() > 0)
        RedrawRect(&m_plugRect, false);
    for (size_t i = 0; i < m_segments.size(); ++i) {
        if (dc && m_segments[i].Width() > 0 && m_segments[i].Height() > 0)
            dc->ClearRect(&m_segments[i]);
        // Old areas are kept so RecomposeSegments also repaints where the previous cable lay.
        m_previousSegments[i] = m_segments[i];
    }
}

void ActiveCableLayer::RecomposeSegments()
{
    // Old and new areas are both repainted, so no part of the previous cable stays on screen.
    for (const auto* list : {&m_previousSegments, &m_segments})
        for (const GuiRect& r : *list)
            if (r.Width() > 0 && r.Height() > 0)
                RedrawRect(&r, false);
}

void ActiveCableLayer::Tick(int32_t elapsedMs)
{
    GuiOffscreenContext* dc = GetContext();
    if (!dc)
        return;
    // When a drag ends, the cable is cleared and recomposed once, and all rectangles are reset so
    // later clears touch nothing.
    if (m_endOfDrag) {
        m_endOfDrag = false;
        ClearDrawnCable(true);
        RecomposeSegments();
        m_plugRect = GuiRect{};
        m_segments.fill(GuiRect{});
        m_previousSegments.fill(GuiRect{});
        return;
    }
    if (m_fixedJack < 0)
        return;
    const GuiModifiers flags = m_lastFlags;
    // Only the press of Shift counts, not holding it: the style cycles 0, 1, 2, 3, 0 and the swing
    // restarts from a straight line.
    if ((flags & kGuiShiftKey) && !(m_previousFlags & kGuiShiftKey)) {
        m_style = (m_style + 1) % 4;
        m_animationMs = 0;
        m_current = StraightMidpoint();
    }
    m_previousFlags = flags;
    const CablePoint p0 = JackCentre(m_fixedJack);
    const CablePoint p2{static_cast<float>(m_dragPoint.x), static_cast<float>(m_dragPoint.y)};
    // Step k covers 32 k to 32 k + 31 ms, so step 50 is reached after 1600 ms.
    const int32_t step = m_animationMs / CableSwingTable::kStepMs;
    if (step >= CableSwingTable::kSteps)
        return;  // settled: the cable stays drawn and the time stands still
    // A move resets the time to 0, so only step 0 follows a new drag point. It repaints the old
    // plug area and swings from the current control point toward the resting one.
    if (step == 0) {
        ClearDrawnCable(true);
        m_start = m_current;
        m_target = RestingControlPoint(p0, p2);
    } else {
        ClearDrawnCable(false);  // the plug comes back at the same place
    }
    const float w = m_swing.weight[static_cast<size_t>(step)];
    // Example: start (100, 100), target (200, 160) and weight 0.3 at step 0 give (130, 118);
    // weights above 1 carry the control point past the target.
    m_current = CablePoint{m_start.x + (m_target.x - m_start.x) * w, m_start.y + (m_target.y - m_start.y) * w};
    // The plug is put before the curve, so the beads lie over it under the maximum rule.
    m_plugRect = PutPlug(m_dragPoint.x, m_dragPoint.y);
    m_pen.Curve(*dc, m_weights, p0, m_current, p2, BeadRule::Maximum, &m_segments);
    RecomposeSegments();
    // The plug reaches beyond the last segment's area: recompose it whole.
    RedrawRect(&m_plugRect, false);
    // Time advances after drawing, so the first frame after a reset draws step 0.
    m_animationMs += elapsedMs;
}

}  // namespace pelm::synth::halvo
