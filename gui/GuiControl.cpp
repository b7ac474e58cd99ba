/*
 * Shared behaviour of every control: conversion between screen, layer and control coordinates,
 * mouse capture for gestures, balanced begin and end edit reports, creation and teardown,
 * dirty-flag painting and key focus. Screen mouse events are converted through the layer and
 * handed to the derived OnLButton and OnMouseMove handlers. Setters only mark the control dirty;
 * Update later paints or erases it into the layer's context and asks the layer to redraw. Key
 * focus events go to the listener first and reach the Do hooks only when it does not consume them.
 */
#include "gui/GuiControl.h"

#include <algorithm>

#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"
#include "gui/GuiMouse.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"
#include "gui/GuiWindowLayer.h"

GuiControl::~GuiControl()
{
    // During destruction a derived Destroy can no longer run, so the base teardown detaches a
    // control that was never destroyed explicitly.
    if (m_bCreated)
        GuiControl::Destroy();
}

// ---- mouse ----

bool GuiControl::ScreenToControl(int32_t* x, int32_t* y) const
{
    if (!m_pLayer)
        return false;
    // Screen to layer first, then the control origin is subtracted: layer point (110, 45) with the
    // rectangle at (100, 40) gives (10, 5). On failure the inputs stay unchanged.
    GuiPoint point{*x, *y};
    if (!m_pLayer->ScreenToLayer(&point))
        return false;
    *x = point.x - m_rect.left;
    *y = point.y - m_rect.top;
    return true;
}

bool GuiControl::OnScreenLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return m_bEnabled && ScreenToControl(&x, &y) && OnLButtonDown(mouse, x, y, flags);
}

bool GuiControl::OnScreenLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return m_bEnabled && ScreenToControl(&x, &y) && OnLButtonDblClk(mouse, x, y, flags);
}

bool GuiControl::OnScreenLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return m_bEnabled && ScreenToControl(&x, &y) && OnLButtonUp(mouse, x, y, flags);
}

bool GuiControl::OnScreenMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // Moves are passed on even while disabled, so a gesture that already holds the capture keeps
    // receiving them.
    return ScreenToControl(&x, &y) && OnMouseMove(mouse, x, y, flags);
}

void GuiControl::BeginCapture()
{
    GuiMouse* mouse = GuiGetMouse();
    if (!mouse)
        return;
    mouse->SetCapture(this, m_pLayer ? m_pLayer->GetWindow() : nullptr);
    ApplyCursor();
}

void GuiControl::EndCapture()
{
    // Releasing only when this control is the holder leaves another control's capture alone.
    if (HoldsCapture())
        GuiGetMouse()->ReleaseCapture();
}

bool GuiControl::EndCaptureWithMouseUp(int32_t x, int32_t y, GuiModifiers flags)
{
    if (!HoldsCapture())
        return false;
    if (m_pListener)
        m_pListener->OnControlMouseUp(this, x, y, flags);
    EndCapture();
    return true;
}

bool GuiControl::HoldsCapture() const
{
    GuiMouse* mouse = GuiGetMouse();
    // The cast picks the mouse-listener base so both sides of the comparison are pointers of the
    // same base type.
    return mouse && mouse->GetCaptureHolder() == static_cast<const GuiMouseListener*>(this);
}

void GuiControl::BeginEdit()
{
    // The flag makes repeated calls send nothing, and it is set before the listener is told, so a
    // nested BeginEdit from OnControlBeginEdit is also silent.
    if (m_bGestureRunning)
        return;
    m_bGestureRunning = true;
    if (m_pListener)
        m_pListener->OnControlBeginEdit(this);
}

void GuiControl::EndEdit()
{
    if (!m_bGestureRunning)
        return;
    m_bGestureRunning = false;
    if (m_pListener)
        m_pListener->OnControlEndEdit(this);
}

void GuiControl::ReportValue(int32_t value)
{
    if (m_pListener)
        m_pListener->OnControlValueChanged(this, value);
}

// ---- lifecycle ----

void GuiControl::FinishCreate(const GuiRect& rect, int32_t tag, int32_t index)
{
    // Unlike Create, this also sets the index and enables the control, and leaves the shown flag
    // as it was.
    m_rect = m_haloRect = rect;
    m_iTag = tag;
    m_iIndex = index;
    m_bEnabled = true;
    m_bCreated = true;
    m_bDirty = true;
}

bool GuiControl::Create(int32_t x, int32_t y, int32_t width, int32_t height, int32_t tag)
{
    m_rect = m_haloRect = GuiRect{x, y, x + width, y + height};
    m_iTag = tag;
    m_bCreated = true;
    // The control stays hidden until Show; the enabled flag and index are not touched.
    m_bShown = false;
    m_bDirty = true;
    return true;
}

void GuiControl::Destroy()
{
    // Also when a derived Destroy cleared created first: a window must never
    // keep a destroyed control as its key-focus holder.
    if (m_pLayer) {
        m_pLayer->ReleaseKeyFocus(this);
        m_iKeyFocusIndex = -1;
        m_bDirty = true;
    }
    // Dropping the key object's listener keeps keys from reaching a destroyed control.
    if (GuiKey* key = GuiGetKey(); key && key->GetListener() == static_cast<GuiKeyListener*>(this))
        key->ReleaseFocus();
    EndCapture();
    if (m_pLayer) {
        // Area and layer are taken before RemoveControl, so the redraw still covers the old
        // rectangle, halo included.
        const GuiRect area = m_iHaloWidth ? m_haloRect : m_rect;
        GuiWindowLayer* layer = m_pLayer;
        layer->RemoveControl(this);
        layer->RedrawRect(&area, false);
    }
    // With zeroed rectangles HitTest answers false for every point.
    m_rect = m_haloRect = GuiRect{};
    m_bCreated = false;
}

bool GuiControl::MoveTo(int32_t x, int32_t y, bool redraw)
{
    if (!m_bCreated)
        return false;
    // The size is kept and the halo follows the new position; the rectangle moves even without a
    // layer, only the answer is false then.
    m_rect = GuiMakeRect(x, y, m_rect.Width(), m_rect.Height());
    m_haloRect = GuiInflateRect(m_rect, m_iHaloWidth, m_iHaloWidth);
    if (!m_pLayer)
        return false;
    if (redraw)
        SetDirty(true);
    return true;
}

bool GuiControl::SetSize(int32_t width, int32_t height, bool redraw)
{
    if (!m_bCreated)
        return false;
    m_rect = GuiMakeRect(m_rect.left, m_rect.top, width, height);
    m_haloRect = GuiInflateRect(m_rect, m_iHaloWidth, m_iHaloWidth);
    if (!m_pLayer)
        return false;
    if (redraw)
        SetDirty(true);
    return true;
}

// ---- painting ----

void GuiControl::Paint(GuiDrawContext* dc)
{
    if (m_bShown && dc)
        dc->ClearRect(&m_rect);
}

void GuiControl::PaintHighlight(GuiDrawContext* dc)
{
    if (!dc || !m_bCreated || !m_bShown || m_uHighlightColor == 0)
        return;
    const int32_t left = m_rect.left, top = m_rect.top, right = m_rect.right, bottom = m_rect.bottom;
    // A halo width draws that many one-pixel rings just outside the rectangle, each one pixel
    // larger on every side than the last.
    if (m_iHaloWidth > 0) {
        const int32_t n = m_iHaloWidth;
        const float alpha = static_cast<float>(m_uHighlightColor >> 24);
        int32_t x = left, y = top, w = right - left, h = bottom - top;
        for (int32_t i = 1; i <= n; ++i) {
            x -= 1;
            y -= 1;
            w += 2;
            h += 2;
            // Single precision, in this order: the innermost ring is the faintest.
            const float step = static_cast<float>(i) * (alpha * 0.003921569f);
            // Ring i gets about alpha * i / n: with alpha 255 and width 2 the inner ring is near
            // 127 and the outer near 255, while the RGB part stays the highlight colour's.
            const auto ringAlpha = static_cast<uint32_t>(step * (1.0f / static_cast<float>(n)) * 255.0f);
            dc->SetPenWidth(1.0f);
            dc->SetPenColor((ringAlpha << 24) | (m_uHighlightColor & 0x00FFFFFFu));
            dc->FrameRect(x, y, w, h);
        }
        return;
    }
    // Without a halo, eight fills draw L-shaped brackets of a 12x4 and a 4x8 bar at the four
    // corners.
    dc->SetFillColor(m_uHighlightColor);
    dc->FillRect(left, top, 12, 4);
    dc->FillRect(left, top + 4, 4, 8);
    dc->FillRect(right - 16, top, 12, 4);
    dc->FillRect(right - 8, top + 4, 4, 8);
    dc->FillRect(left, bottom - 4, 12, 4);
    dc->FillRect(left, bottom - 12, 4, 8);
    dc->FillRect(right - 16, bottom - 4, 12, 4);
    dc->FillRect(right - 8, bottom - 12, 4, 8);
}

void GuiControl::Update(bool force, bool immediate)
{
    const GuiRect area = m_iHaloWidth != 0 ? m_haloRect : m_rect;
    if (!m_pLayer)
        return;
    // A shown control paints only when dirty or forced; a hidden one erases once, because Hide
    // sets the erase flag and this clears it. The dirty flag is cleared before Paint, so a repaint
    // requested during Paint survives.
    if (m_bShown) {
        if (!m_bDirty && !force)
            return;
        m_bDirty = false;
        Paint(m_pLayer->GetContext());
    } else {
        if (!m_bErasePending)
            return;
        m_bErasePending = false;
        Erase(m_pLayer->GetContext());
    }
    m_pLayer->RedrawRect(&area, immediate);
}

void GuiControl::Refresh(int32_t)
{
    Update(false, false);
}

void GuiControl::Show(bool redraw)
{
    if (!m_bCreated)
        return;
    m_bShown = true;
    if (redraw)
        SetDirty(true);
}

void GuiControl::Hide(bool redraw)
{
    // Hiding an already hidden control does nothing, so each Hide leads to one erase.
    if (!m_bCreated || !m_bShown)
        return;
    m_bShown = false;
    m_bErasePending = true;
    if (redraw)
        SetDirty(true);
}

// ---- key focus ----

void GuiControl::OnFocusGained(GuiKeyFocus*)
{
    SetDirty(true);
    if (m_pListener)
        m_pListener->OnControlKeyFocusGained(this);
    DoKeyFocusGained();
}

void GuiControl::OnFocusLost(GuiKeyFocus*)
{
    m_iKeyFocusIndex = -1;
    SetDirty(true);
    if (m_pListener)
        m_pListener->OnControlKeyFocusLost(this);
    DoKeyFocusLost();
}

bool GuiControl::OnKeyDown(GuiKeyFocus*, int32_t key, int32_t extra, GuiModifiers flags)
{
    // A listener that answers true consumes the key and the Do hook never sees it.
    if (m_pListener && m_pListener->OnControlKeyDown(this, key, extra, flags))
        return true;
    return DoKeyDown(key, extra, flags);
}

bool GuiControl::OnKeyRepeat(GuiKeyFocus*, int32_t key, int32_t extra, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlKeyRepeat(this, key, extra, flags))
        return true;
    return DoKeyRepeat(key, extra, flags);
}

bool GuiControl::OnKeyUp(GuiKeyFocus*, int32_t key, int32_t extra, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlKeyUp(this, key, extra, flags))
        return true;
    return DoKeyUp(key, extra, flags);
}

bool GuiControl::OnChar(GuiKeyFocus*, int32_t character)
{
    if (m_pListener && m_pListener->OnControlChar(this, character))
        return true;
    return DoChar(character);
}

bool GuiControl::HitTest(int32_t screenX, int32_t screenY)
{
    int32_t x = screenX, y = screenY;
    if (!ScreenToControl(&x, &y))
        return false;
    // Half-open test in control coordinates: a 20-pixel-wide control accepts x from 0 to 19.
    return x >= 0 && x < m_rect.Width() && y >= 0 && y < m_rect.Height();
}

// ---- non-virtual ----

void GuiControl::Enable(bool redraw)
{
    if (!m_bCreated || m_bEnabled)
        return;
    m_bEnabled = true;
    OnEnable();
    if (redraw)
        SetDirty(true);
}

void GuiControl::Disable(bool redraw)
{
    if (!m_bCreated || !m_bEnabled)
        return;
    m_bEnabled = false;
    OnDisable();
    if (redraw)
        SetDirty(true);
}

bool GuiControl::HasKeyFocus() const
{
    return m_pLayer && m_pLayer->HasKeyFocus(this);
}

void GuiControl::SetKeyFocus(int32_t index)
{
    if (!m_bCreated || !m_pLayer)
        return;
    // Index -1 releases the window's keyboard instead of taking it; either way the index is
    // stored.
    if (index == -1)
        m_pLayer->ReleaseKeyFocus(this);
    else
        m_pLayer->SetKeyFocus(this);
    m_iKeyFocusIndex = index;
    SetDirty(true);
}

void GuiControl::ReleaseKeyFocus()
{
    if (!m_bCreated || !m_pLayer)
        return;
    m_pLayer->ReleaseKeyFocus(this);
    m_iKeyFocusIndex = -1;
    SetDirty(true);
}

void GuiControl::ReleaseKeyFocusOf(const GuiKeyFocusListener* holder)
{
    if (!m_bCreated || !m_pLayer)
        return;
    m_pLayer->ReleaseKeyFocus(holder);
    m_iKeyFocusIndex = -1;
    SetDirty(true);
}

void GuiControl::SetHighlightWidth(int32_t width)
{
    // Negative widths become 0, which selects corner brackets in PaintHighlight; the halo is
    // rebuilt from the current rectangle.
    m_iHaloWidth = std::max(width, 0);
    m_haloRect = GuiInflateRect(m_rect, m_iHaloWidth, m_iHaloWidth);
}

void GuiControl::ApplyCursor()
{
    if (m_iCursor >= 0)
        if (GuiMouse* mouse = GuiGetMouse())
            mouse->SetCursor(m_iCursor);
}

bool GuiControl::ControlToScreen(GuiPoint* point) const
{
    if (!point)
        return false;
    point->x += m_rect.left;
    point->y += m_rect.top;
    // Without a layer only the control offset is added, so the point ends in layer coordinates
    // while the answer is still true.
    if (m_pLayer)
        m_pLayer->LayerToScreen(point);
    return true;
}

float GuiControl::GetDragSpeedFactor()
{
    const uint32_t now = timeGetTime();
    const uint32_t previous = m_uLastDragTime;
    const uint32_t elapsed = now - previous;
    // The timestamp is stored on every call, so each factor measures the gap since the previous
    // call.
    m_uLastDragTime = now;
    // The first branch covers a clock that did not advance, wraparound included, and calls within
    // 100 ms. Otherwise 500 ms gives 50 / 500 = 0.1, and anything from 1600 ms up gives 50 / 1600
    // = 0.03125.
    if (now <= previous || elapsed <= 100)
        return 1.0f;
    return 50.0f / static_cast<float>(std::min<uint32_t>(elapsed, 1600));
}
