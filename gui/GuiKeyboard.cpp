/*
 * Implements the on-screen keyboard control. Pointer presses and slides are turned into note
 * reports through KeyAt. SetValue folds lit notes into a 3-bit key combination per segment and
 * flags the segment with bit 31. Update and Paint then redraw only the flagged segments. Painting
 * joins adjacent flagged segments that show the same frame into one strip of the keys bitmap, and
 * it records the horizontal extent it touched so the layer redraws only that area.
 */
#include "gui/GuiKeyboard.h"

#include <algorithm>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindowLayer.h"

namespace {

// Bit 31 of a segment state means the segment must be painted again; bits 0-2 hold the combination
// that picks the frame.
constexpr uint32_t kNeedsDrawing = 0x80000000u;

}  // namespace

GuiKeyboard::~GuiKeyboard()
{
    if (m_bCreated)
        GuiKeyboard::Destroy();
}

bool GuiKeyboard::Create(const GuiKeyboardParam* param, int32_t tag, int32_t index)
{
    // Both checks throw a message so they share one trace and one Destroy; m_param stays as it was
    // when they fail.
    try {
        if (!param)
            throw "pParam = 0.";
        if (!param->keys)
            throw "m_pBmpKeys = 0.";
    } catch (const char* message) {
        GuiTrace("GuiKeyboard::Create() - %s", message);
        Destroy();
        return false;
    }
    m_param = *param;
    if (m_param.width == 0)
        m_param.width = m_param.keys->m_iWidth;
    if (m_param.height == 0)
        m_param.height = m_param.keys->m_iHeight / 8;
    m_rect = m_haloRect = GuiMakeRect(m_param.x, m_param.y, m_param.width, m_param.height);
    m_iTag = tag;
    m_iIndex = index;
    m_currentKey = m_previousKey = kNoKey;
    // A negative segment count gives no segments. Every segment starts flagged, so the first
    // Update paints the whole keyboard.
    m_segmentStates.assign(static_cast<size_t>(std::max(m_param.segmentCount, 0)), kNeedsDrawing);
    m_bEnabled = true;
    m_bCreated = true;
    m_bDirty = true;
    return true;
}

void GuiKeyboard::Destroy()
{
    m_segmentStates.clear();
    GuiControl::Destroy();
}

uint8_t GuiKeyboard::KeyAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_rect.Width() || y >= m_rect.Height())
        return kNoKey;
    uint8_t key = kNoKey;
    if (m_param.hitMap)
        key = m_param.hitMap[static_cast<size_t>(y) * m_rect.Width() + x];
    else if (m_hitTest)
        key = m_hitTest(x, y);
    // A map byte naming a key the keyboard does not have is no key.
    return key < m_param.keyCount ? key : kNoKey;
}

void GuiKeyboard::UpdateKeyUnderPoint(int32_t x, int32_t y)
{
    m_currentKey = KeyAt(x, y);
}

void GuiKeyboard::SetKeyHitTest(HitTest hitTest)
{
    m_hitTest = std::move(hitTest);
}

bool GuiKeyboard::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    BeginCapture();
    UpdateKeyUnderPoint(x, y);
    if (m_currentKey != kNoKey) {
        BeginEdit();
        // Example: base 36 and key 5 report 41 with bit 31 set.
        ReportValue(static_cast<int32_t>(static_cast<uint32_t>(m_param.baseNote + m_currentKey) | kGuiValuePressed));
    }
    // This is stored even when it is kNoKey, so a later move onto a key presses that key.
    m_previousKey = m_currentKey;
    return true;
}

bool GuiKeyboard::OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return OnLButtonDown(mouse, x, y, flags);
}

bool GuiKeyboard::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    if (!HoldsCapture())
        return false;
    UpdateKeyUnderPoint(x, y);
    // Nothing is reported while the pointer stays on one key, or stays off every key.
    if (m_currentKey == m_previousKey)
        return true;
    // The new key first, then the old one released.
    if (m_currentKey != kNoKey) {
        BeginEdit();  // a press outside every key begins here, at the first key reached
        ReportValue(static_cast<int32_t>(static_cast<uint32_t>(m_param.baseNote + m_currentKey) | kGuiValuePressed));
    }
    if (m_previousKey != kNoKey)
        ReportValue(m_param.baseNote + m_previousKey);
    m_previousKey = m_currentKey;
    return true;
}

bool GuiKeyboard::OnLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers)
{
    if (HoldsCapture())
        EndCapture();
    return true;
}

void GuiKeyboard::OnCaptureLost(GuiMouse*)
{
    // The key held at the end is released, so every press report gets a matching release.
    if (m_currentKey != kNoKey)
        ReportValue(m_param.baseNote + m_currentKey);
    m_currentKey = m_previousKey = kNoKey;
    EndEdit();
}

void GuiKeyboard::SetValue(int32_t value, bool redraw)
{
    // Bit 31 is stripped before the key index is taken: 0x80000029 with base 36 gives key 5.
    const int32_t key = static_cast<int32_t>(static_cast<uint32_t>(value) & ~kGuiValuePressed) - m_param.baseNote;
    if (key < 0 || key >= m_param.keyCount || !m_param.keyMap)
        return;
    const GuiKeyMapEntry& entry = m_param.keyMap[key];
    const bool press = (static_cast<uint32_t>(value) & kGuiValuePressed) != 0;
    // A -1 segment fails the range check and is skipped.
    for (int32_t segment : {entry.segmentA, entry.segmentB}) {
        if (segment < 0 || segment >= static_cast<int32_t>(m_segmentStates.size()))
            continue;
        uint32_t& state = m_segmentStates[segment];
        // Pressed: the key's bit joins the combination; released: only the
        // other two bits stay.
        const uint32_t combination = press ? (state | static_cast<uint32_t>(entry.bit)) & 7u
                                           : state & static_cast<uint32_t>(entry.bit ^ 7) & 7u;
        // Bit 31 is set even when the combination did not change, so the segment is always
        // repainted.
        state = combination | kNeedsDrawing;
    }
    if (redraw)
        SetDirty(true);
}

uint32_t GuiKeyboard::GetSegmentState(int32_t segment) const
{
    return segment >= 0 && segment < static_cast<int32_t>(m_segmentStates.size()) ? m_segmentStates[segment] : 0;
}

void GuiKeyboard::Update(bool force, bool immediate)
{
    // This starts as an empty extent, with left at the width and right at 0. Paint widens it; if
    // nothing is painted, right stays at or below left and no redraw is asked for.
    m_changed = GuiRect{m_rect.Width(), 0, 0, m_rect.Height()};
    if (force)
        for (uint32_t& state : m_segmentStates)
            state |= kNeedsDrawing;
    if (!m_pLayer)
        return;
    if (m_bShown) {
        if (!m_bDirty && !force)
            return;
        m_bDirty = false;
        Paint(m_pLayer->GetContext());
        if (m_changed.right > m_changed.left) {
            // m_changed holds segment edges in control coordinates; the offset moves them into
            // layer coordinates.
            const GuiRect area = GuiOffsetRect(m_changed, m_rect.left, m_rect.top);
            m_pLayer->RedrawRect(&area, immediate);
        }
        return;
    }
    // A hidden control is erased once, on the first Update after it was hidden.
    if (m_bErasePending) {
        m_bErasePending = false;
        Erase(m_pLayer->GetContext());
        m_pLayer->RedrawRect(&m_rect, immediate);
    }
}

void GuiKeyboard::Paint(GuiDrawContext* dc)
{
    if (!m_bShown || !dc || !m_param.keys || !m_param.segments)
        return;
    const int32_t height = m_rect.Height();
    const size_t count = m_segmentStates.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t& state = m_segmentStates[i];
        if (!(state & kNeedsDrawing))
            continue;
        state &= ~kNeedsDrawing;
        const uint32_t frame = state & 7;
        // Neighbouring segments due for the same frame are one strip of the
        // frame's image: put together, as a whole keyboard is after a full
        // redraw, instead of a short row per segment and line.
        const int32_t left = m_param.segments[i].left;
        int32_t right = m_param.segments[i].right;
        while (i + 1 < count && (m_segmentStates[i + 1] & kNeedsDrawing) && (m_segmentStates[i + 1] & 7) == frame &&
               m_param.segments[i + 1].left == right) {
            // Example: segments 0..20 and 20..35, both flagged at frame 2, become one put 35 wide
            // from x 0, read from source row 2 x height.
            m_segmentStates[++i] &= ~kNeedsDrawing;
            right = m_param.segments[i].right;
        }
        dc->PutBitmap(m_rect.left + left, m_rect.top, right - left, height, m_param.keys, left,
                      static_cast<int32_t>(frame) * height);
        m_changed.left = std::min(m_changed.left, left);
        m_changed.right = std::max(m_changed.right, right);
    }
}
