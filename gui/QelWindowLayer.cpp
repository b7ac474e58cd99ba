/*
 * A layer is a rectangle of a window's client area with its own offscreen bitmap and an ordered
 * list of controls. Create, Destroy and the destructor manage the bitmap, the window's layer list
 * and any key focus or mouse capture the layer holds, while geometry changes report client areas
 * for the window to redraw. Input arrives in screen coordinates and is converted to layer
 * coordinates. It is offered to the controls in the order they were added, then to the layer's own
 * handlers, and drag routing also keeps each control's drag-over mark.
 */
#include "gui/QelWindowLayer.h"

#include <algorithm>

#include "gui/QelControl.h"
#include "gui/QelDrawContext.h"
#include "gui/QelKey.h"
#include "platform/Locks.h"
#include "gui/QelMouse.h"
#include "gui/QelWindow.h"

CQelWindowLayer::CQelWindowLayer()
{
    UiLock lock;
}

CQelWindowLayer::~CQelWindowLayer()
{
    UiLock lock;
    // An owner that forgot RemoveLayer must not leave the window a dangling entry.
    if (m_pWindow && m_pWindow->GetLayerIndex(this) >= 0)
        m_pWindow->RemoveLayer(this, false);
    // The removal above has to come first, because DestroyContents clears m_pWindow and the
    // window's list could then no longer be reached from here.
    if (m_bCreated) {
        // The same steps as Destroy, without asking OnDestroy (the object is going).
        if (m_pWindow)
            m_pWindow->ReleaseKeyFocus(this);
        if (CQelKey* key = QelGetKey(); key && key->GetListener() == this)
            key->ReleaseFocus();
        if (CQelMouse* mouse = QelGetMouse(); mouse && mouse->GetCaptureHolder() == this)
            mouse->ReleaseCapture();
        DestroyContents();
    }
}

void CQelWindowLayer::DestroyContents()
{
    // Hide runs while the layer is still created and attached, so the window repaints the area the
    // layer covered; afterwards the rectangle is empty.
    Hide(false);
    RemoveAllControls();
    delete m_pContext;
    m_pContext = nullptr;
    m_pWindow = nullptr;
    m_rect = QelRect{};
    m_bCreated = false;
}

bool CQelWindowLayer::Create(int32_t x, int32_t y, int32_t width, int32_t height, CQelWindow* window)
{
    UiLock lock;
    // The new bitmap is made and checked before anything changes, so a failed Create leaves any
    // previous bitmap, rectangle and window as they were.
    auto* context = new CQelOffscreenContext(width, height);
    if (!context->IsValid()) {
        delete context;
        return false;
    }
    delete m_pContext;
    m_pContext = context;
    m_rect = QelRect{x, y, x + width, y + height};
    m_pWindow = window;
    // m_bCreated is already true when AddLayer and OnCreate run, so Show or MoveTo called from
    // them takes effect. A false OnCreate makes Create answer false, yet leaves the layer created
    // and added.
    m_bCreated = true;
    if (window)
        window->AddLayer(this, false);
    return OnCreate();
}

bool CQelWindowLayer::Destroy()
{
    UiLock lock;
    if (!m_bCreated)
        return false;
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(this);
    if (CQelKey* key = QelGetKey(); key && key->GetListener() == this)
        key->ReleaseFocus();
    if (CQelMouse* mouse = QelGetMouse(); mouse && mouse->GetCaptureHolder() == this)
        mouse->ReleaseCapture();
    // Focus and capture are already released if OnDestroy refuses; the layer then stays created
    // but holds neither.
    if (!OnDestroy())
        return false;
    DestroyContents();
    return true;
}

bool CQelWindowLayer::Resize(int32_t width, int32_t height, bool redraw)
{
    UiLock lock;
    if (!m_pContext)
        return false;
    // OnResizing may change the requested size. The bitmap's actual size is compared with it, and
    // on a mismatch the rectangle keeps its old size.
    OnResizing(&width, &height);
    const int32_t oldWidth = GetWidth(), oldHeight = GetHeight();
    m_pContext->Resize(width, height);
    if (m_pContext->GetBitmap()->m_iWidth != width || m_pContext->GetBitmap()->m_iHeight != height)
        return false;
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
    OnResized(width, height);
    if (redraw && m_pWindow) {
        // The area spans the larger of the old and new sizes, so a shrink also repaints what the
        // layer stopped covering: 200 x 100 resized to 150 x 120 redraws 200 x 120 from the
        // layer's corner.
        const QelRect area{m_rect.left, m_rect.top, m_rect.left + std::max(width, oldWidth),
                           m_rect.top + std::max(height, oldHeight)};
        m_pWindow->Redraw(&area, true);
    }
    return true;
}

void CQelWindowLayer::MoveTo(int32_t x, int32_t y, bool redraw)
{
    UiLock lock;
    if (!m_bCreated)
        return;
    OnMoving(&x, &y);
    const QelRect old = m_rect;
    m_rect = QelRect{x, y, x + GetWidth(), y + GetHeight()};
    OnMoved(x, y);
    if (m_pWindow && m_bVisible) {
        QelRect area;
        // The union covers both positions: {0,0,100,50} moved to (30,20) repaints {0,0,130,70}. A
        // hidden layer only updates its rectangle.
        QelUnionRect(&area, old, m_rect);
        m_pWindow->Redraw(&area, redraw);
    }
}

bool CQelWindowLayer::Show(bool immediate)
{
    UiLock lock;
    if (!m_bCreated)
        return false;
    m_bVisible = true;
    if (m_pWindow)
        m_pWindow->Redraw(&m_rect, immediate);
    return true;
}

bool CQelWindowLayer::Hide(bool immediate)
{
    UiLock lock;
    if (!m_bCreated)
        return false;
    m_bVisible = false;
    if (m_pWindow)
        m_pWindow->Redraw(&m_rect, immediate);
    return true;
}

bool CQelWindowLayer::AddControl(CQelControl* control, bool draw)
{
    if (!control)
        return false;
    // No duplicate check is made, and each RemoveControl erases one entry. Appending makes the
    // control the last one offered input and the first one GetControlAt finds.
    m_controls.push_back(control);
    control->SetLayer(this);
    control->SetDirty(true);
    if (draw)
        control->Update(true, true);
    return true;
}

bool CQelWindowLayer::RemoveControl(CQelControl* control)
{
    auto found = std::find(m_controls.begin(), m_controls.end(), control);
    if (found == m_controls.end())
        return false;
    // Focus is released both on the control and through the window before the control is detached
    // from this layer.
    control->ReleaseKeyFocus();
    ReleaseKeyFocus(control);  // also for a control no longer marked created
    control->DetachLayer();
    control->SetLayer(nullptr);
    m_controls.erase(std::find(m_controls.begin(), m_controls.end(), control));
    return true;
}

void CQelWindowLayer::RemoveAllControls()
{
    // Removing from the back erases one entry per call, so the loop ends even when a control is
    // listed more than once.
    while (!m_controls.empty())
        RemoveControl(m_controls.back());
}

void CQelWindowLayer::InvalidateAll()
{
    if (m_pWindow)
        m_pWindow->Invalidate(&m_rect);
}

void CQelWindowLayer::Invalidate(const QelRect* r)
{
    if (m_pWindow && r) {
        // r is in layer coordinates and is shifted by the layer's corner into client coordinates.
        const QelRect area = QelOffsetRect(*r, m_rect.left, m_rect.top);
        m_pWindow->Invalidate(&area);
    }
}

void CQelWindowLayer::OnRemovedFromWindow()
{
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(nullptr);
    m_pWindow = nullptr;
}

// ---- mouse ----

bool CQelWindowLayer::OwnMouse(Mouse kind, CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags)
{
    switch (kind) {
    case Mouse::LDown: return OnLButtonDown(mouse, x, y, flags);
    case Mouse::LDbl: return OnLButtonDblClk(mouse, x, y, flags);
    case Mouse::LUp: return OnLButtonUp(mouse, x, y, flags);
    case Mouse::RDown: return OnRButtonDown(mouse, x, y, flags);
    case Mouse::RDbl: return OnRButtonDblClk(mouse, x, y, flags);
    case Mouse::RUp: return OnRButtonUp(mouse, x, y, flags);
    case Mouse::MDown: return OnMButtonDown(mouse, x, y, flags);
    case Mouse::MDbl: return OnMButtonDblClk(mouse, x, y, flags);
    case Mouse::MUp: return OnMButtonUp(mouse, x, y, flags);
    case Mouse::Move: return OnMouseMove(mouse, x, y, flags);
    }
    return false;
}

bool CQelWindowLayer::LayerMouse(Mouse kind, CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags)
{
    // While this layer holds the mouse capture, its controls are skipped and every event goes to
    // the layer's own handler.
    const bool capturing = mouse && mouse->GetCaptureHolder() == static_cast<CQelMouseListener*>(this);
    if (!capturing) {
        // First added first; a copy, since a handler may change the list.
        for (CQelControl* control : std::vector<CQelControl*>(m_controls)) {
            // The list is walked on a copy. The first shown, enabled control under the point that
            // answers true ends routing, and the layer's handler is then not asked.
            if (!control->IsShown() || !control->IsEnabled() || !QelPtInRect(control->GetRect(), QelPoint{x, y}))
                continue;
            // A control gets layer coordinates less its corner, so point (50,40) over a control at
            // left 30, top 10 reaches it as (20,30).
            const int32_t cx = x - control->GetRect().left, cy = y - control->GetRect().top;
            bool taken = false;
            switch (kind) {
            case Mouse::LDown: taken = control->OnLButtonDown(mouse, cx, cy, flags); break;
            case Mouse::LDbl: taken = control->OnLButtonDblClk(mouse, cx, cy, flags); break;
            case Mouse::LUp: taken = control->OnLButtonUp(mouse, cx, cy, flags); break;
            case Mouse::RDown: taken = control->OnRButtonDown(mouse, cx, cy, flags); break;
            case Mouse::RDbl: taken = control->OnRButtonDblClk(mouse, cx, cy, flags); break;
            case Mouse::RUp: taken = control->OnRButtonUp(mouse, cx, cy, flags); break;
            case Mouse::MDown: taken = control->OnMButtonDown(mouse, cx, cy, flags); break;
            case Mouse::MDbl: taken = control->OnMButtonDblClk(mouse, cx, cy, flags); break;
            case Mouse::MUp: taken = control->OnMButtonUp(mouse, cx, cy, flags); break;
            case Mouse::Move: taken = control->OnMouseMove(mouse, cx, cy, flags); break;
            }
            if (taken)
                return true;
        }
    }
    return OwnMouse(kind, mouse, x, y, flags);
}

bool CQelWindowLayer::ScreenMouse(Mouse kind, CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags)
{
    QelPoint point{x, y};
    // On a layer that is not created, ScreenToLayer leaves the point unchanged, so raw screen
    // coordinates are routed.
    ScreenToLayer(&point);
    return LayerMouse(kind, mouse, point.x, point.y, flags);
}

// For each of the ten button and move kinds, this generates a screen entry that converts
// coordinates first and a layer entry that takes layer coordinates; both end in LayerMouse.
#define QEL_LAYER_MOUSE(Name, Kind)                                                                   \
    bool CQelWindowLayer::OnScreen##Name(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags)  \
    {                                                                                                 \
        return ScreenMouse(Mouse::Kind, mouse, x, y, flags);                                          \
    }                                                                                                 \
    bool CQelWindowLayer::OnLayer##Name(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags)   \
    {                                                                                                 \
        return LayerMouse(Mouse::Kind, mouse, x, y, flags);                                           \
    }
QEL_LAYER_MOUSE(LButtonDown, LDown)
QEL_LAYER_MOUSE(LButtonDblClk, LDbl)
QEL_LAYER_MOUSE(LButtonUp, LUp)
QEL_LAYER_MOUSE(RButtonDown, RDown)
QEL_LAYER_MOUSE(RButtonDblClk, RDbl)
QEL_LAYER_MOUSE(RButtonUp, RUp)
QEL_LAYER_MOUSE(MButtonDown, MDown)
QEL_LAYER_MOUSE(MButtonDblClk, MDbl)
QEL_LAYER_MOUSE(MButtonUp, MUp)
QEL_LAYER_MOUSE(MouseMove, Move)
#undef QEL_LAYER_MOUSE

bool CQelWindowLayer::OnScreenMouseWheel(CQelMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                                         QelCtrlFlags flags)
{
    QelPoint point{x, y};
    ScreenToLayer(&point);
    return OnLayerMouseWheel(mouse, point.x, point.y, axis, delta, flags);
}

bool CQelWindowLayer::OnLayerMouseWheel(CQelMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                                        QelCtrlFlags flags)
{
    // The wheel follows the button rules: capture skips the controls, hits are tested in add order
    // on a copy of the list, and coordinates are made relative to the hit control.
    const bool capturing = mouse && mouse->GetCaptureHolder() == static_cast<CQelMouseListener*>(this);
    if (!capturing)
        for (CQelControl* control : std::vector<CQelControl*>(m_controls))
            if (control->IsShown() && control->IsEnabled() && QelPtInRect(control->GetRect(), QelPoint{x, y}) &&
                control->OnMouseWheel(mouse, x - control->GetRect().left, y - control->GetRect().top, axis, delta,
                                      flags))
                return true;
    return OnMouseWheel(mouse, x, y, axis, delta, flags);
}

// ---- drag ----

bool CQelWindowLayer::OnScreenDragEnter(QelDragToken* token, QelDragData* data, int32_t x, int32_t y,
                                        QelCtrlFlags flags, int32_t* effect)
{
    QelPoint p{x, y};
    ScreenToLayer(&p);
    for (CQelControl* control : m_controls) {
        if (!control->IsShown() || !QelPtInRect(control->GetRect(), p))
            continue;
        // Each shown control under the point is marked before it is asked, enabled or not. A
        // control that declines keeps its mark, so later drag calls treat it as entered.
        control->SetDragOver(true);
        if (control->OnDragEnter(token, data, p.x - control->GetRect().left, p.y - control->GetRect().top, flags,
                                 effect))
            return true;
    }
    return OnDragEnter(token, data, p.x, p.y, flags, effect);
}

bool CQelWindowLayer::OnScreenDragOver(QelDragToken* token, QelDragData* data, int32_t x, int32_t y,
                                       QelCtrlFlags flags, int32_t* effect)
{
    QelPoint p{x, y};
    ScreenToLayer(&p);
    // taken records that a control answered true. After that, other controls under the point are
    // skipped but keep their marks, while marked controls the point has left still get
    // OnDragLeave.
    bool taken = false;
    for (CQelControl* control : m_controls) {
        if (!control->IsShown())
            continue;
        const int32_t cx = p.x - control->GetRect().left, cy = p.y - control->GetRect().top;
        if (QelPtInRect(control->GetRect(), p)) {
            if (taken)
                continue;
            // An unmarked control gets OnDragEnter instead of OnDragOver, so entry is reported the
            // first time the point reaches it. Hidden controls keep any mark they had.
            if (!control->IsDragOver()) {
                control->SetDragOver(true);
                taken = control->OnDragEnter(token, data, cx, cy, flags, effect);
            } else {
                taken = control->OnDragOver(token, data, cx, cy, flags, effect);
            }
        } else if (control->IsDragOver()) {
            control->OnDragLeave(token);
            control->SetDragOver(false);
        }
    }
    return taken || OnDragOver(token, data, p.x, p.y, flags, effect);
}

bool CQelWindowLayer::OnScreenDragLeave(QelDragToken* token)
{
    // Only shown, marked controls are told of the leave, but every mark is cleared, including
    // those on hidden controls.
    for (CQelControl* control : m_controls)
        if (control->IsShown() && control->IsDragOver())
            control->OnDragLeave(token);
    for (CQelControl* control : m_controls)
        control->SetDragOver(false);
    return OnDragLeave(token);
}

bool CQelWindowLayer::OnScreenDrop(QelDragToken* token, QelDragData* data, int32_t x, int32_t y, QelCtrlFlags flags,
                                   int32_t* effect)
{
    QelPoint p{x, y};
    ScreenToLayer(&p);
    bool taken = false;
    for (CQelControl* control : m_controls) {
        if (!control->IsShown() || !QelPtInRect(control->GetRect(), p))
            continue;
        // The first shown control under the point that accepts the drop ends the search and loses
        // its mark without an OnDragLeave.
        if (control->OnDrop(token, data, p.x - control->GetRect().left, p.y - control->GetRect().top, flags,
                            effect)) {
            control->SetDragOver(false);
            taken = true;
            break;
        }
    }
    // Every control still marked, including those that declined the drop, then gets OnDragLeave,
    // so each enter is matched.
    for (CQelControl* control : m_controls)
        if (control->IsDragOver()) {
            control->OnDragLeave(token);
            control->SetDragOver(false);
        }
    return taken || OnDrop(token, data, p.x, p.y, flags, effect);
}

// ---- non-virtual ----

void CQelWindowLayer::RedrawArea(int32_t x, int32_t y, int32_t width, int32_t height, bool immediate)
{
    if (!m_bCreated || !m_pWindow)
        return;
    // With the layer at (100,50), x 10, y 5, width 20 and height 8 redraw {110,55,130,63}. Nothing
    // is redrawn before Create or without a window.
    const QelRect area{x + m_rect.left, y + m_rect.top, x + width + m_rect.left, y + height + m_rect.top};
    m_pWindow->Redraw(&area, immediate);
}

void CQelWindowLayer::RedrawRect(const QelRect* r, bool immediate)
{
    if (r)
        RedrawArea(r->left, r->top, r->Width(), r->Height(), immediate);
}

void CQelWindowLayer::RedrawAll(bool immediate)
{
    if (m_pWindow)
        m_pWindow->Redraw(&m_rect, immediate);
}

CQelControl* CQelWindowLayer::GetControlAt(int32_t x, int32_t y, bool shownOnly) const
{
    // This walks from the last-added control back, the reverse of input order, so where controls
    // overlap the later one is answered. With shownOnly false, hidden controls are found too.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (QelPtInRect((*it)->GetRect(), QelPoint{x, y}) && (!shownOnly || (*it)->IsShown()))
            return *it;
    return nullptr;
}

int32_t CQelWindowLayer::GetWidth() const
{
    // The size comes from the bitmap, so it is 0 before Create and after DestroyContents.
    return m_pContext ? m_pContext->GetBitmap()->m_iWidth : 0;
}

int32_t CQelWindowLayer::GetHeight() const
{
    return m_pContext ? m_pContext->GetBitmap()->m_iHeight : 0;
}

bool CQelWindowLayer::ScreenToLayer(QelPoint* point) const
{
    if (!m_bCreated || !point)
        return false;
    // Without a window, the point is taken as already in client coordinates.
    if (m_pWindow)
        m_pWindow->ScreenToClient(point);
    // Client (130,70) on a layer at (100,50) gives layer (30,20); LayerToScreen adds the corner
    // back before mapping to the screen.
    point->x -= m_rect.left;
    point->y -= m_rect.top;
    return true;
}

bool CQelWindowLayer::LayerToScreen(QelPoint* point) const
{
    if (!m_bCreated || !point)
        return false;
    point->x += m_rect.left;
    point->y += m_rect.top;
    if (m_pWindow)
        m_pWindow->ClientToScreen(point);
    return true;
}

bool CQelWindowLayer::SetWindow(CQelWindow* window)
{
    UiLock lock;
    if (!window)
        return false;
    m_pWindow = window;
    return true;
}

bool CQelWindowLayer::HasKeyFocus(const CQelKeyFocusListener* listener) const
{
    // The window keeps the key focus; without a window the layer reports no focus, and set and
    // release do nothing.
    return m_pWindow && m_pWindow->HasKeyFocus(listener);
}

void CQelWindowLayer::SetKeyFocus(CQelKeyFocusListener* listener)
{
    if (m_pWindow)
        m_pWindow->SetKeyFocus(listener);
}

void CQelWindowLayer::ReleaseKeyFocus(const CQelKeyFocusListener* listener)
{
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(listener);
}
