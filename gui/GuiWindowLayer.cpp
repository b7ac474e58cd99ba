/*
 * Implements a window layer: an offscreen bitmap context placed at m_rect in the window's client
 * area, together with a list of controls it does not own. Create builds the context and registers
 * the layer with its window. Destroy and the destructor give back key focus, keyboard focus and
 * mouse capture, then share DestroyContents to hide the layer, remove its controls and free the
 * context. Geometry and visibility changes hand the affected client-area rectangle to the window's
 * Redraw. Mouse and drag events arriving in screen coordinates are converted to layer coordinates
 * and offered to the controls before the layer's own handlers. The lifecycle and geometry entries
 * hold the UI lock while they run.
 */
#include "gui/GuiWindowLayer.h"

#include <algorithm>

#include "gui/GuiControl.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"
#include "platform/Locks.h"
#include "gui/GuiMouse.h"
#include "gui/GuiWindow.h"

GuiWindowLayer::GuiWindowLayer()
{
    UiLock lock;
}

GuiWindowLayer::~GuiWindowLayer()
{
    UiLock lock;
    // An owner that forgot RemoveLayer must not leave the window a dangling entry.
    if (m_pWindow && m_pWindow->GetLayerIndex(this) >= 0)
        m_pWindow->RemoveLayer(this, false);
    // An uncreated layer has no context, focus or capture to give back, so unlinking it from the
    // window is all the destructor does.
    if (m_bCreated) {
        // The same steps as Destroy, without asking OnDestroy (the object is going).
        if (m_pWindow)
            m_pWindow->ReleaseKeyFocus(this);
        // The keyboard object's focus is released only when this layer is its listener; focus held
        // by anything else stays where it is.
        if (GuiKey* key = GuiGetKey(); key && key->GetListener() == this)
            key->ReleaseFocus();
        if (GuiMouse* mouse = GuiGetMouse(); mouse && mouse->GetCaptureHolder() == this)
            mouse->ReleaseCapture();
        DestroyContents();
    }
}

// Shared teardown of Destroy and the destructor. Hide runs first, while m_pWindow and m_rect still
// hold, so the window gets a deferred redraw of the area the layer covered; only after that are
// the link and the rectangle cleared. Controls are removed, not deleted.
void GuiWindowLayer::DestroyContents()
{
    Hide(false);
    RemoveAllControls();
    delete m_pContext;
    m_pContext = nullptr;
    m_pWindow = nullptr;
    m_rect = GuiRect{};
    m_bCreated = false;
}

// The new context is built and checked before the old one is freed, so a failed Create leaves an
// earlier context untouched. For example, Create(10, 20, 100, 50, w) gives m_rect {10, 20, 110,
// 70}.
bool GuiWindowLayer::Create(int32_t x, int32_t y, int32_t width, int32_t height, GuiWindow* window)
{
    UiLock lock;
    auto* context = new GuiOffscreenContext(width, height);
    if (!context->IsValid()) {
        delete context;
        return false;
    }
    delete m_pContext;
    m_pContext = context;
    m_rect = GuiRect{x, y, x + width, y + height};
    m_pWindow = window;
    m_bCreated = true;
    // The layer is added to the window without a redraw, and before OnCreate so that OnCreate can
    // already use the window. OnCreate's result becomes Create's result, but the layer stays
    // created and added either way.
    if (window)
        window->AddLayer(this, false);
    return OnCreate();
}

bool GuiWindowLayer::Destroy()
{
    UiLock lock;
    if (!m_bCreated)
        return false;
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(this);
    if (GuiKey* key = GuiGetKey(); key && key->GetListener() == this)
        key->ReleaseFocus();
    if (GuiMouse* mouse = GuiGetMouse(); mouse && mouse->GetCaptureHolder() == this)
        mouse->ReleaseCapture();
    // Focus and capture are already gone by this point, so if OnDestroy refuses, the layer stays
    // created but no longer holds them.
    if (!OnDestroy())
        return false;
    DestroyContents();
    return true;
}

bool GuiWindowLayer::Resize(int32_t width, int32_t height, bool redraw)
{
    UiLock lock;
    if (!m_pContext)
        return false;
    // OnResizing may change the requested size through the pointers. The bitmap's actual size
    // after the resize is compared with that request, and on a mismatch false is returned with
    // m_rect unchanged.
    OnResizing(&width, &height);
    const int32_t oldWidth = GetWidth(), oldHeight = GetHeight();
    m_pContext->Resize(width, height);
    if (m_pContext->GetBitmap()->m_iWidth != width || m_pContext->GetBitmap()->m_iHeight != height)
        return false;
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
    OnResized(width, height);
    if (redraw && m_pWindow) {
        // The redraw covers the larger of the old and new extents from the top-left corner, so
        // shrinking also repaints the area left uncovered. For example, a 100x50 layer at (10, 20)
        // resized to 80x70 redraws {10, 20, 110, 90}.
        const GuiRect area{m_rect.left, m_rect.top, m_rect.left + std::max(width, oldWidth),
                           m_rect.top + std::max(height, oldHeight)};
        m_pWindow->Redraw(&area, true);
    }
    return true;
}

void GuiWindowLayer::MoveTo(int32_t x, int32_t y, bool redraw)
{
    UiLock lock;
    if (!m_bCreated)
        return;
    // OnMoving may change the target position. The size is kept from the bitmap.
    OnMoving(&x, &y);
    const GuiRect old = m_rect;
    m_rect = GuiRect{x, y, x + GetWidth(), y + GetHeight()};
    OnMoved(x, y);
    if (m_pWindow && m_bVisible) {
        GuiRect area;
        // The union covers both the vacated area and the newly covered one: moving {0, 0, 50, 50}
        // to (30, 10) redraws {0, 0, 80, 60}. Here redraw only chooses immediate or deferred; an
        // invisible layer gets no redraw at all.
        GuiUnionRect(&area, old, m_rect);
        m_pWindow->Redraw(&area, redraw);
    }
}

bool GuiWindowLayer::Show(bool immediate)
{
    UiLock lock;
    if (!m_bCreated)
        return false;
    m_bVisible = true;
    // The whole rectangle is recomposed, so the window's composition, which draws only visible
    // layers, picks up the new state.
    if (m_pWindow)
        m_pWindow->Redraw(&m_rect, immediate);
    return true;
}

bool GuiWindowLayer::Hide(bool immediate)
{
    UiLock lock;
    if (!m_bCreated)
        return false;
    m_bVisible = false;
    if (m_pWindow)
        m_pWindow->Redraw(&m_rect, immediate);
    return true;
}

bool GuiWindowLayer::AddControl(GuiControl* control, bool draw)
{
    if (!control)
        return false;
    // Appending puts the control last in the mouse offering order and first for GetControlAt.
    // Marking it dirty leaves it for a later update; with draw true it is updated at once.
    m_controls.push_back(control);
    control->SetLayer(this);
    control->SetDirty(true);
    if (draw)
        control->Update(true, true);
    return true;
}

bool GuiWindowLayer::RemoveControl(GuiControl* control)
{
    auto found = std::find(m_controls.begin(), m_controls.end(), control);
    if (found == m_controls.end())
        return false;
    // Focus is dropped both through the control and through the window, before DetachLayer, while
    // the control still has its layer.
    control->ReleaseKeyFocus();
    ReleaseKeyFocus(control);  // also for a control no longer marked created
    control->DetachLayer();
    control->SetLayer(nullptr);
    // The control is searched for again because the handlers called above may have changed the
    // list, which would leave the earlier iterator unusable.
    m_controls.erase(std::find(m_controls.begin(), m_controls.end(), control));
    return true;
}

void GuiWindowLayer::RemoveAllControls()
{
    // Removal runs from the back, so the last added control goes first.
    while (!m_controls.empty())
        RemoveControl(m_controls.back());
}

bool GuiWindowLayer::FindInkedColumns(int32_t top, int32_t bottom, int32_t from, int32_t to, int32_t* left,
                                      int32_t* right) const
{
    *left = from;
    *right = to;
    // The whole requested column span counts as inked. The answer is false only when the rows or
    // columns are empty; for example, top 5 and bottom 5 give false.
    return top < bottom && from < to;
}

void GuiWindowLayer::InvalidateAll()
{
    if (m_pWindow)
        m_pWindow->Invalidate(&m_rect);
}

void GuiWindowLayer::Invalidate(const GuiRect* r)
{
    if (m_pWindow && r) {
        // r is in layer coordinates. It is shifted by the layer's origin into client coordinates
        // and then shown from the base bitmap without recomposing.
        const GuiRect area = GuiOffsetRect(*r, m_rect.left, m_rect.top);
        m_pWindow->Invalidate(&area);
    }
}

void GuiWindowLayer::OnRemovedFromWindow()
{
    // Passing null releases whichever listener holds the window's key focus, not only this layer
    // or its controls.
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(nullptr);
    m_pWindow = nullptr;
}

// ---- mouse ----

bool GuiWindowLayer::OwnMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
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

bool GuiWindowLayer::LayerMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // The comparison is made through the GuiMouseListener base, because the capture holder is
    // compared as that type.
    const bool capturing = mouse && mouse->GetCaptureHolder() == static_cast<GuiMouseListener*>(this);
    if (!capturing) {
        // First added first; a copy, since a handler may change the list.
        for (GuiControl* control : std::vector<GuiControl*>(m_controls)) {
            // The hit test uses layer coordinates, while the handler gets coordinates relative to
            // the control. For example, a control at {40, 10, ...} and a point at (45, 12) give
            // (5, 2).
            if (!control->IsShown() || !control->IsEnabled() || !GuiPtInRect(control->GetRect(), GuiPoint{x, y}))
                continue;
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
    // Reached while this layer holds the capture, or when no control took the event.
    return OwnMouse(kind, mouse, x, y, flags);
}

bool GuiWindowLayer::ScreenMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    GuiPoint point{x, y};
    // The point goes from screen to client through the window, then the layer's origin is
    // subtracted.
    ScreenToLayer(&point);
    return LayerMouse(kind, mouse, point.x, point.y, flags);
}

// Each mouse kind gets a screen entry, which converts the point first, and a layer entry, which
// takes layer coordinates as they are.
#define QEL_LAYER_MOUSE(Name, Kind)                                                                   \
    bool GuiWindowLayer::OnScreen##Name(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)  \
    {                                                                                                 \
        return ScreenMouse(Mouse::Kind, mouse, x, y, flags);                                          \
    }                                                                                                 \
    bool GuiWindowLayer::OnLayer##Name(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)   \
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

bool GuiWindowLayer::OnScreenMouseWheel(GuiMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                                         GuiModifiers flags)
{
    GuiPoint point{x, y};
    ScreenToLayer(&point);
    return OnLayerMouseWheel(mouse, point.x, point.y, axis, delta, flags);
}

bool GuiWindowLayer::OnLayerMouseWheel(GuiMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                                        GuiModifiers flags)
{
    const bool capturing = mouse && mouse->GetCaptureHolder() == static_cast<GuiMouseListener*>(this);
    if (!capturing)
        for (GuiControl* control : std::vector<GuiControl*>(m_controls))
            if (control->IsShown() && control->IsEnabled() && GuiPtInRect(control->GetRect(), GuiPoint{x, y}) &&
                control->OnMouseWheel(mouse, x - control->GetRect().left, y - control->GetRect().top, axis, delta,
                                      flags))
                return true;
    // The wheel follows the same order as LayerMouse but uses the OnMouseWheel handlers.
    return OnMouseWheel(mouse, x, y, axis, delta, flags);
}

// ---- drag ----

bool GuiWindowLayer::OnScreenDragEnter(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y,
                                        GuiModifiers flags, int32_t* effect)
{
    GuiPoint p{x, y};
    ScreenToLayer(&p);
    // Unlike mouse events, there is no capture or enabled check here. Each shown control under the
    // point is marked drag-over before it is asked, up to and including the first one that
    // accepts.
    for (GuiControl* control : m_controls) {
        if (!control->IsShown() || !GuiPtInRect(control->GetRect(), p))
            continue;
        control->SetDragOver(true);
        if (control->OnDragEnter(token, data, p.x - control->GetRect().left, p.y - control->GetRect().top, flags,
                                 effect))
            return true;
    }
    return OnDragEnter(token, data, p.x, p.y, flags, effect);
}

bool GuiWindowLayer::OnScreenDragOver(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y,
                                       GuiModifiers flags, int32_t* effect)
{
    GuiPoint p{x, y};
    ScreenToLayer(&p);
    bool taken = false;
    // Every shown control is visited on each event. Under the point, a newly entered control gets
    // OnDragEnter and an already marked one gets OnDragOver; after one accepts, later controls
    // under the point are skipped and keep their mark. A control the point has left gets
    // OnDragLeave and loses its mark.
    for (GuiControl* control : m_controls) {
        if (!control->IsShown())
            continue;
        const int32_t cx = p.x - control->GetRect().left, cy = p.y - control->GetRect().top;
        if (GuiPtInRect(control->GetRect(), p)) {
            if (taken)
                continue;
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

bool GuiWindowLayer::OnScreenDragLeave(GuiDragToken* token)
{
    for (GuiControl* control : m_controls)
        if (control->IsShown() && control->IsDragOver())
            control->OnDragLeave(token);
    // Marks are cleared on all controls, including hidden ones, which did not get OnDragLeave.
    for (GuiControl* control : m_controls)
        control->SetDragOver(false);
    return OnDragLeave(token);
}

bool GuiWindowLayer::OnScreenDrop(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                                   int32_t* effect)
{
    GuiPoint p{x, y};
    ScreenToLayer(&p);
    bool taken = false;
    for (GuiControl* control : m_controls) {
        if (!control->IsShown() || !GuiPtInRect(control->GetRect(), p))
            continue;
        if (control->OnDrop(token, data, p.x - control->GetRect().left, p.y - control->GetRect().top, flags,
                            effect)) {
            // The accepting control's mark is cleared here so the loop below does not send it
            // OnDragLeave. Every other control still marked gets OnDragLeave.
            control->SetDragOver(false);
            taken = true;
            break;
        }
    }
    for (GuiControl* control : m_controls)
        if (control->IsDragOver()) {
            control->OnDragLeave(token);
            control->SetDragOver(false);
        }
    return taken || OnDrop(token, data, p.x, p.y, flags, effect);
}

// ---- non-virtual ----

void GuiWindowLayer::RedrawArea(int32_t x, int32_t y, int32_t width, int32_t height, bool immediate)
{
    if (!m_bCreated || !m_pWindow)
        return;
    // The area is offset by the origin into client coordinates: a layer at (10, 20) with
    // RedrawArea(5, 5, 30, 40) redraws {15, 25, 45, 65}.
    const GuiRect area{x + m_rect.left, y + m_rect.top, x + width + m_rect.left, y + height + m_rect.top};
    m_pWindow->Redraw(&area, immediate);
}

void GuiWindowLayer::RedrawRect(const GuiRect* r, bool immediate)
{
    // A null r does nothing.
    if (r)
        RedrawArea(r->left, r->top, r->Width(), r->Height(), immediate);
}

void GuiWindowLayer::RedrawAll(bool immediate)
{
    if (m_pWindow)
        m_pWindow->Redraw(&m_rect, immediate);
}

GuiControl* GuiWindowLayer::GetControlAt(int32_t x, int32_t y, bool shownOnly) const
{
    // The search runs last added first, the reverse of the mouse offering order, so where
    // rectangles overlap the control added last is returned.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (GuiPtInRect((*it)->GetRect(), GuiPoint{x, y}) && (!shownOnly || (*it)->IsShown()))
            return *it;
    return nullptr;
}

int32_t GuiWindowLayer::GetWidth() const
{
    // 0 when there is no context, that is before Create or after teardown.
    return m_pContext ? m_pContext->GetBitmap()->m_iWidth : 0;
}

int32_t GuiWindowLayer::GetHeight() const
{
    return m_pContext ? m_pContext->GetBitmap()->m_iHeight : 0;
}

bool GuiWindowLayer::ScreenToLayer(GuiPoint* point) const
{
    if (!m_bCreated || !point)
        return false;
    // Without a window link, the point is treated as already being in client coordinates.
    if (m_pWindow)
        m_pWindow->ScreenToClient(point);
    point->x -= m_rect.left;
    point->y -= m_rect.top;
    return true;
}

bool GuiWindowLayer::LayerToScreen(GuiPoint* point) const
{
    if (!m_bCreated || !point)
        return false;
    point->x += m_rect.left;
    point->y += m_rect.top;
    if (m_pWindow)
        m_pWindow->ClientToScreen(point);
    return true;
}

bool GuiWindowLayer::SetWindow(GuiWindow* window)
{
    UiLock lock;
    if (!window)
        return false;
    // Only the link is set; unlike Create, the layer is not added to the window's list.
    m_pWindow = window;
    return true;
}

bool GuiWindowLayer::HasKeyFocus(const GuiKeyFocusListener* listener) const
{
    return m_pWindow && m_pWindow->HasKeyFocus(listener);
}

void GuiWindowLayer::SetKeyFocus(GuiKeyFocusListener* listener)
{
    if (m_pWindow)
        m_pWindow->SetKeyFocus(listener);
}

void GuiWindowLayer::ReleaseKeyFocus(const GuiKeyFocusListener* listener)
{
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(listener);
}
