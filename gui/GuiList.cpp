/*
 * Implements a paged list control. Rows live in m_rows, and m_iTopLine picks which line of rows
 * starts the page; the virtual slot helpers map page positions to columns, rows and pixels. Mouse
 * and key handlers never change the selection themselves: they send select requests and
 * selection-changed notices through SendListEvent, and the listener applies them. List edits and
 * row setters mark rows and the control dirty. Update then calls Paint, which repaints only the
 * dirty rows on the page when there are few of them and otherwise redraws the whole area.
 */
#include "gui/GuiList.h"

#include <algorithm>
#include <cstdlib>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "platform/Locks.h"
#include "gui/GuiWindowLayer.h"

GuiList::~GuiList()
{
    // The rows are unique_ptr, so clearing the vector frees every GuiListItem; userData pointers
    // inside them are left alone.
    m_rows.clear();
}

bool GuiList::CreateList(const GuiListParam& param, float slotWidth, float slotHeight, int32_t tag,
                              int32_t index)
{
    // Rejecting zero columns or rows per page here keeps the divisions and modulos in the slot
    // helpers from working on a zero divisor.
    if (!param.glyphs || param.width < 1 || param.height < 1 || param.columns < 1 || param.rowsPerPage < 1)
        return false;
    m_param = param;
    SetMin(0, false);
    SetMax(param.rowLimit, false);
    m_iTopLine = 0;
    m_fSlotWidth = slotWidth;
    m_fSlotHeight = slotHeight;
    if (m_param.glyphWidth == 0)
        m_param.glyphWidth = param.glyphs->m_iWidth;
    if (m_param.glyphHeight == 0)
        m_param.glyphHeight = param.glyphs->m_iHeight / 128;
    // There is one flag per page slot, and each starts true. This makes the first paint of each
    // slot with no row clear it once.
    m_slotFlags.assign(static_cast<size_t>(GetItemsPerPage()), true);
    m_bPartialRepaint = false;
    m_bImmediate = true;
    FinishCreate(GuiRect{param.x, param.y, param.x + param.width, param.y + param.height}, tag, index);
    return true;
}

void GuiList::Destroy()
{
    ResetRows();
    m_slotFlags.clear();
    m_param = GuiListParam{};
    // The defaults in GuiListParam are 1, so columns and rowsPerPage are zeroed explicitly.
    // GetItemsPerPage then returns 0, and the paint and hit loops touch no slot after destruction.
    m_param.columns = 0;
    m_param.rowsPerPage = 0;
    GuiControl::Destroy();
}

void GuiList::ResetRows()
{
    UiLock lock;
    m_rows.clear();
    // shrink_to_fit returns the capacity, so an emptied list holds no pointer storage.
    m_rows.shrink_to_fit();
    m_iTopLine = 0;
}

// ---- lines and pages ----

int32_t GuiList::GetItemsPerLine() const
{
    // Filling by columns makes a line one column of rowsPerPage slots; otherwise a line is one row
    // of columns slots.
    return m_param.fillByColumns ? m_param.rowsPerPage : m_param.columns;
}

int32_t GuiList::GetLinesPerPage() const
{
    return m_param.fillByColumns ? m_param.columns : m_param.rowsPerPage;
}

int32_t GuiList::GetItemsPerPage() const
{
    // Negative counts are floored at 0, so a broken parameter set yields an empty page rather than
    // a negative loop bound.
    return std::max(m_param.columns, 0) * std::max(m_param.rowsPerPage, 0);
}

int32_t GuiList::GetLineCount() const
{
    const int32_t perLine = GetItemsPerLine();
    if (perLine < 1)
        return 0;
    // This rounds up, so 11 rows with 5 per line gives (11 + 4) / 5 = 3 lines, the last one partly
    // filled.
    return (GetItemCount() + perLine - 1) / perLine;
}

int32_t GuiList::GetLineOfItem(int32_t i) const
{
    const int32_t perLine = GetItemsPerLine();
    return perLine < 1 ? 0 : i / perLine;
}

void GuiList::GetSlotOrigin(GuiPoint* out, int32_t column, int32_t row) const
{
    if (!out)
        return;
    // The offset is added after the float product is truncated. Slot origins are therefore
    // rect-relative multiples of the possibly fractional slot size.
    out->x = static_cast<int32_t>(static_cast<float>(column) * m_fSlotWidth) + m_rect.left;
    out->y = static_cast<int32_t>(static_cast<float>(row) * m_fSlotHeight) + m_rect.top;
}

void GuiList::GetSlotOfPagePosition(int32_t* column, int32_t* row, int32_t p) const
{
    int32_t c = 0, r = 0;
    // With rowsPerPage 5 and fillByColumns, position 12 lands in column 12 / 5 = 2 and row 12 % 5
    // = 2. Filling by rows with 4 columns gives column 0 and row 3.
    if (m_param.fillByColumns && m_param.rowsPerPage > 0) {
        c = p / m_param.rowsPerPage;
        r = p % m_param.rowsPerPage;
    } else if (!m_param.fillByColumns && m_param.columns > 0) {
        c = p % m_param.columns;
        r = p / m_param.columns;
    }
    if (column)
        *column = c;
    if (row)
        *row = r;
}

void GuiList::GetPagePositionOrigin(GuiPoint* out, int32_t p) const
{
    int32_t c = 0, r = 0;
    GetSlotOfPagePosition(&c, &r, p);
    GetSlotOrigin(out, c, r);
}

int32_t GuiList::HitTestPagePosition(int32_t x, int32_t y, int32_t* dx, int32_t* dy) const
{
    // A list that was never sized hits nothing instead of dividing by zero.
    if (m_fSlotWidth <= 0.0f || m_fSlotHeight <= 0.0f)
        return -1;
    const auto c = static_cast<int32_t>(static_cast<float>(x) / m_fSlotWidth);
    const auto r = static_cast<int32_t>(static_cast<float>(y) / m_fSlotHeight);
    // This is the inverse of GetSlotOfPagePosition. There is no range check here: callers such as
    // GetItemAt reject points outside the control first.
    const int32_t p = m_param.fillByColumns ? c * m_param.rowsPerPage + r : r * m_param.columns + c;
    // With 40x20 slots the point (90, 45) falls in column 2, row 2. With rowsPerPage 5 that is p =
    // 12, with dx = 80 - 90 = -10 and dy = 40 - 45 = -5.
    if (dx)
        *dx = static_cast<int32_t>(static_cast<float>(c) * m_fSlotWidth) - x;
    if (dy)
        *dy = static_cast<int32_t>(static_cast<float>(r) * m_fSlotHeight) - y;
    return p;
}

int32_t GuiList::GetItemAtPagePosition(int32_t p) const
{
    if (p < 0 || p >= GetItemsPerPage())
        return -1;
    const int32_t i = GetItemsPerLine() * m_iTopLine + p;
    return i < GetItemCount() ? i : -1;
}

int32_t GuiList::GetPagePositionOfItem(int32_t i) const
{
    if (i < 0 || i >= GetItemCount())
        return -1;
    // This inverts GetItemAtPagePosition. Rows above the top line or beyond the page give -1.
    const int32_t p = i - GetItemsPerLine() * m_iTopLine;
    return p >= 0 && p < GetItemsPerPage() ? p : -1;
}

int32_t GuiList::GetItemAt(int32_t x, int32_t y) const
{
    // A point outside the control (a release after the pointer left it) hits no row.
    if (x < 0 || y < 0 || x >= m_rect.Width() || y >= m_rect.Height())
        return -1;
    return GetItemAtPagePosition(HitTestPagePosition(x, y, nullptr, nullptr));
}

bool GuiList::IsItemOffPage(int32_t i) const
{
    const int32_t line = GetLineOfItem(i);
    // A row is on the page when its line lies in [top, top + lines per page).
    return line < m_iTopLine || line >= m_iTopLine + GetLinesPerPage();
}

GuiRect GuiList::SlotRect(int32_t p) const
{
    int32_t c = 0, r = 0;
    GetSlotOfPagePosition(&c, &r, p);
    GuiPoint origin;
    GetSlotOrigin(&origin, c, r);
    // The right and bottom edges come from the next slot's truncated origin, so neighbouring slots
    // meet without gaps. With width 33.5, column 1 spans 33 to 67.
    return GuiRect{origin.x, origin.y, static_cast<int32_t>(static_cast<float>(c + 1) * m_fSlotWidth) + m_rect.left,
                   static_cast<int32_t>(static_cast<float>(r + 1) * m_fSlotHeight) + m_rect.top};
}

// ---- rows ----

GuiListItem* GuiList::InsertItem(int32_t index)
{
    UiLock lock;
    // A rowLimit of 0 means no limit.
    if (index < 0 || (m_param.rowLimit != 0 && GetItemCount() >= m_param.rowLimit))
        return nullptr;
    index = std::min(index, GetItemCount());
    m_rows.insert(m_rows.begin() + index, std::make_unique<GuiListItem>());
    // Every row from the insertion point on shifts by one, so their stored indices are rewritten.
    // They are marked dirty because each now sits in a different slot.
    for (int32_t k = index; k < GetItemCount(); ++k) {
        m_rows[static_cast<size_t>(k)]->index = k;
        m_rows[static_cast<size_t>(k)]->dirty = true;
    }
    m_iTopLine = std::max(0, std::min(m_iTopLine, GetLineCount() - 1));
    SetDirty(true);
    return m_rows[static_cast<size_t>(index)].get();
}

bool GuiList::DeleteItem(int32_t index)
{
    UiLock lock;
    if (index < 0 || index >= GetItemCount())
        return false;
    m_rows.erase(m_rows.begin() + index);
    // The rows after the gap move up one, so their indices and their slots change.
    for (int32_t k = index; k < GetItemCount(); ++k) {
        m_rows[static_cast<size_t>(k)]->index = k;
        m_rows[static_cast<size_t>(k)]->dirty = true;
    }
    // The top line is kept at or before the last line. An emptied list (line count 0) clamps to 0.
    m_iTopLine = std::max(0, std::min(m_iTopLine, GetLineCount() - 1));
    if (m_rows.empty())
        m_rows.shrink_to_fit();
    SetDirty(true);
    return true;
}

void GuiList::DeleteAllItems()
{
    ResetRows();
    SetDirty(true);
}

GuiListItem* GuiList::GetItem(int32_t index) const
{
    UiLock lock;
    return index >= 0 && index < GetItemCount() ? m_rows[static_cast<size_t>(index)].get() : nullptr;
}

int32_t GuiList::GetFirstSelected() const
{
    UiLock lock;
    // This returns the stored index, which InsertItem and DeleteItem keep equal to the row's
    // position.
    for (const auto& row : m_rows)
        if (row->selected)
            return row->index;
    return -1;
}

void GuiList::SetItemSelected(int32_t index, bool selected)
{
    UiLock lock;
    GuiListItem* row = GetItem(index);
    if (!row)
        return;
    row->SetSelected(selected);
    SetDirty(true);
}

void GuiList::SetTopRow(int32_t line)
{
    UiLock lock;
    const int32_t top = std::max(0, std::min(std::max(line, 0), GetLineCount() - 1));
    if (top == m_iTopLine)
        return;
    // Scrolling moves every row to another slot, so all are dirty. The following Paint normally
    // sees many dirty rows and repaints the whole area.
    for (const auto& row : m_rows)
        row->dirty = true;
    m_iTopLine = top;
    SetDirty(true);
}

void GuiList::ScrollToItem(int32_t i, int32_t mode)
{
    UiLock lock;
    const int32_t lines = GetLinesPerPage();
    const int32_t line = GetLineOfItem(i);
    if (mode == 0) {
        if (line < m_iTopLine)
            SetTopRow(line);
        else if (line >= m_iTopLine + lines)
            SetTopRow(std::min(line - lines / 2, GetLineCount() - lines));
    } else if (mode == 1 && lines > 0) {
        SetTopRow(line - line % lines);
    }
    SetDirty(true);
}

void GuiList::RequestSelect(int32_t i, int32_t mode)
{
    GuiListItem* target = GetItem(i);
    if (!target || !target->selectable)
        return;
    switch (mode) {
    case 0:
        // Replacing asks to deselect every selected row, the target included, then asks to select
        // the target. The listener sees the deselects first.
        for (int32_t k = 0; k < GetItemCount(); ++k)
            if (GuiListItem* row = GetItem(k); row && row->selected)
                SendListEvent(kEventSelectRequest, 0, row);
        SetDirty(true);
        SendListEvent(kEventSelectRequest, 1, target);
        break;
    case 1:
        if (!target->selected)
            SendListEvent(kEventSelectRequest, 1, target);
        break;
    case 2: SendListEvent(kEventSelectRequest, target->selected ? 0 : 1, target); break;
    default: break;
    }
}

void GuiList::NotifySelectionChanged()
{
    SetDirty(true);
    SendListEvent(kEventSelectionChanged, 0, nullptr);
}

void GuiList::SendListEvent(int32_t kind, int32_t value, void* data)
{
    if (m_pListener)
        m_pListener->OnListEvent(this, kind, value, data);
}

// ---- mouse ----

void GuiList::RequestRange(int32_t i)
{
    const int32_t first = GetFirstSelected();
    const int32_t from = first < 0 ? 0 : std::min(first, i);
    const int32_t to = std::max(first, i);
    for (int32_t k = from; k <= to; ++k)
        if (GuiListItem* row = GetItem(k); row && row->selectable && !row->selected)
            SendListEvent(kEventSelectRequest, 1, row);
    NotifySelectionChanged();
}

bool GuiList::OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // A listener that handles the press swallows it, and the gesture and press state are left as
    // they were.
    if (m_pListener && m_pListener->OnControlMouseDown(this, x, y, flags))
        return true;
    const int32_t i = GetItemAt(x, y);
    m_iGesture = kGestureNone;
    GuiListItem* row = GetItem(i);
    if (!row || !row->selectable)
        return true;
    const bool control = (flags & kGuiControlKey) != 0, shift = (flags & kGuiShiftKey) != 0;
    if (m_param.multipleSelection && control) {
        // The toggle is deferred to the release, so a Control-press that turns into a drag toggles
        // nothing.
        m_iGesture = kGestureToggle;
    } else if (m_param.multipleSelection && shift) {
        RequestRange(i);
        m_iGesture = kGestureRange;
    } else {
        // A press on an already selected row leaves the selection alone until release. Dragging
        // several selected rows therefore does not collapse them to one.
        if (!row->selected) {
            RequestSelect(i, 0);
            NotifySelectionChanged();
        }
        m_iGesture = kGesturePlain;
    }
    m_iPressItem = i;
    m_iPressed = 1;
    m_iPressX = x;
    m_iPressY = y;
    return true;
}

bool GuiList::OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    // Capture ends before the listener is asked, and the press state below is reset even when the
    // listener handles the release.
    EndCapture();
    if (!(m_pListener && m_pListener->OnControlMouseUp(this, x, y, flags))) {
        const int32_t j = GetItemAt(x, y);
        // A plain press released over any row replaces the selection with that row. This finishes
        // the deferred case of pressing an already selected row.
        if (m_iGesture == kGesturePlain && j != -1) {
            RequestSelect(j, 0);
            NotifySelectionChanged();
        } else if (m_iGesture == kGestureToggle) {
            if (GuiListItem* row = GetItem(j); row && row->selectable)
                SendListEvent(kEventSelectRequest, row->selected ? 0 : 1, row);
            NotifySelectionChanged();
        }
    }
    m_iPressItem = -1;
    m_iPressed = 0;
    m_iGesture = kGestureNone;
    return true;
}

bool GuiList::OnLButtonDblClk(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlDoubleClick(this, x, y, flags))
        return true;
    const int32_t i = GetItemAt(x, y);
    // A double click off every row reports it as not handled.
    if (i == -1)
        return false;
    RequestSelect(i, 0);
    if (GuiListItem* row = GetItem(i); row && row->selectable)
        SendListEvent(kEventActivate, i, row);
    return true;
}

void GuiList::SendDragStart(int32_t x, int32_t y)
{
    GuiListDragInfo info;
    info.item = m_iPressItem;
    GuiPoint screen{x, y};
    ControlToScreen(&screen);
    info.screenX = screen.x;
    info.screenY = screen.y;
    // The offsets are taken at the current pointer, not the press point. They tell the receiver
    // where the pointer sits within the slot under it.
    HitTestPagePosition(x, y, &info.dx, &info.dy);
    SendListEvent(kEventDragStart, m_iPressItem, &info);
}

bool GuiList::OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlMouseMove(this, x, y, flags))
        return true;
    return MovePressed(x, y);
}

bool GuiList::MovePressed(int32_t x, int32_t y)
{
    // The distance is Manhattan: a press at (10, 10) moved to (12, 12) travels 4 and reaches the
    // threshold.
    if (!m_iPressed || std::abs(x - m_iPressX) + std::abs(y - m_iPressY) < kDragThreshold)
        return false;
    // Past the threshold the press no longer acts on release, also without drag.
    m_iPressed = 0;
    m_iGesture = kGestureNone;
    if (!m_param.drag)
        return false;
    SendDragStart(x, y);
    return true;
}

void GuiList::SendContext(int32_t item, int32_t x, int32_t y)
{
    GuiPoint point{x, y};
    // The point goes from control to screen coordinates, then to layer coordinates when a layer is
    // set, as kEventContext data expects.
    ControlToScreen(&point);
    if (m_pLayer)
        m_pLayer->ScreenToLayer(&point);
    SendListEvent(kEventContext, item, &point);
}

bool GuiList::OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlRightButtonDown(this, x, y, flags))
        return true;
    const int32_t i = GetItemAt(x, y);
    // In press mode the context event fires only over a row, and false lets the press continue to
    // other handling.
    if (i != -1 && m_bContextOnPress)
        SendContext(i, x, y);
    return false;
}

bool GuiList::OnRButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags)
{
    if (m_pListener && m_pListener->OnControlRightButtonUp(this, x, y, flags))
        return true;
    // In release mode the event is sent even off every row, with item -1.
    if (!m_bContextOnPress)
        SendContext(GetItemAt(x, y), x, y);
    return true;
}

void GuiList::OnCaptureLost(GuiMouse*)
{
    if (m_pListener)
        m_pListener->OnControlCaptureLost(this);
}

// ---- keys ----

void GuiList::Activate(int32_t s)
{
    RequestSelect(s, 0);
    if (GuiListItem* row = GetItem(s); row && row->selectable)
        SendListEvent(kEventActivate, s, row);
}

void GuiList::MoveSelectionTo(int32_t n)
{
    RequestSelect(n, 0);
    // The list does not scroll itself here; it asks the listener through kEventScrollRequest when
    // the new row is off the page.
    if (GetItem(n) && IsItemOffPage(n))
        SendListEvent(kEventScrollRequest, n, nullptr);
    NotifySelectionChanged();
}

bool GuiList::SendUnhandledKey(int32_t s, int32_t code, int32_t extra)
{
    // The pair lives on the stack, so a listener may read it only during the call. False reports
    // the key as unhandled.
    int32_t pair[2] = {code, extra};
    SendListEvent(kEventUnhandledKey, s, pair);
    return false;
}

bool GuiList::OnChar(GuiKey*, int32_t code, int32_t extra)
{
    enum { kEnter = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40 };
    const bool arrow = code >= kLeft && code <= kDown;
    const int32_t s = GetFirstSelected();
    // With nothing selected, any arrow selects row 0 and other keys pass on unhandled.
    if (s == -1) {
        if (!arrow)
            return SendUnhandledKey(s, code, extra);
        MoveSelectionTo(0);
        return true;
    }
    if (code == kEnter) {
        Activate(s);
        return true;
    }
    if (!arrow)
        return SendUnhandledKey(s, code, extra);
    const int32_t count = GetItemCount();
    // Across a line or along it, depending on how the page fills.
    const int32_t across = m_param.fillByColumns ? m_param.rowsPerPage : 1;
    const int32_t along = m_param.fillByColumns ? 1 : m_param.columns;
    int32_t n = s;
    switch (code) {
    // A step that would leave 0 .. count - 1 keeps the current row, so the edge rows do not wrap.
    case kLeft: n = s - across >= 0 ? s - across : s; break;
    case kRight: n = s + across < count ? s + across : s; break;
    case kUp: n = s - along >= 0 ? s - along : s; break;
    default: n = s + along < count ? s + along : s; break;
    }
    MoveSelectionTo(n);
    return true;
}

// ---- drag and drop ----

bool GuiList::OnDragEnter(GuiDragToken*, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                               int32_t* effect)
{
    return m_pListener && m_pListener->OnControlDragEnter(this, data, x, y, flags, effect);
}

bool GuiList::OnDragOver(GuiDragToken*, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                              int32_t* effect)
{
    return m_pListener && m_pListener->OnControlDragOver(this, data, x, y, flags, effect);
}

bool GuiList::OnDragLeave(GuiDragToken*)
{
    return m_pListener && m_pListener->OnControlDragLeave(this);
}

bool GuiList::OnDrop(GuiDragToken*, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                          int32_t* effect)
{
    return m_pListener && m_pListener->OnControlDrop(this, data, x, y, flags, effect);
}

// ---- painting ----

void GuiList::Update(bool force, bool immediate)
{
    if (!m_pLayer)
        return;
    // A shown control paints only when forced or dirty. A hidden one erases once after
    // m_bErasePending is set, and redraws the halo rectangle when a halo is configured.
    if (m_bShown) {
        if (!force && !m_bDirty)
            return;
        m_bDirty = false;
        m_bImmediate = immediate;
        Paint(m_pLayer->GetContext());
    } else if (m_bErasePending) {
        m_bErasePending = false;
        Erase(m_pLayer->GetContext());
        const GuiRect area = m_iHaloWidth != 0 ? m_haloRect : m_rect;
        m_pLayer->RedrawRect(&area, immediate);
    }
}

void GuiList::Paint(GuiDrawContext* dc)
{
    if (!dc || !m_bShown || !m_bCreated)
        return;
    UiLock lock;
    int32_t dirtyOnPage = 0;
    for (const auto& row : m_rows)
        if (row->dirty && GetPagePositionOfItem(row->index) != -1)
            ++dirtyOnPage;
    // Up to 4 dirty rows on the page repaint slot by slot. Five or more redraw the background,
    // every slot, and then the whole rect once.
    m_bPartialRepaint = dirtyOnPage < 5;
    if (m_bPartialRepaint) {
        PaintSlots(dc, false);
        return;
    }
    const int32_t w = m_rect.Width(), h = m_rect.Height();
    // The background bitmap is drawn from its own offset (backgroundX, backgroundY) across the
    // full control rect.
    if (m_param.background)
        dc->PutBitmap(m_rect.left, m_rect.top, w, h, m_param.background, m_param.backgroundX, m_param.backgroundY);
    else
        dc->ClearRect(m_rect.left, m_rect.top, w, h);
    PaintSlots(dc, true);
    if (m_pLayer)
        m_pLayer->RedrawRect(&m_rect, m_bImmediate);
}

void GuiList::PaintSlots(GuiDrawContext* dc, bool full)
{
    for (int32_t p = 0; p < GetItemsPerPage(); ++p) {
        const int32_t i = GetItemAtPagePosition(p);
        if (i != -1) {
            PaintItem(dc, i, full);
            // m_slotFlags remembers that a slot last showed a row. An empty slot is repainted only
            // on the first paint after it empties, not on every paint.
            m_slotFlags[static_cast<size_t>(p)] = true;
        } else if (m_slotFlags[static_cast<size_t>(p)]) {
            m_slotFlags[static_cast<size_t>(p)] = false;
            PaintEmptySlot(dc, p, full);
        }
    }
}

void GuiList::PaintItem(GuiDrawContext* dc, int32_t i, bool full)
{
    const int32_t p = GetPagePositionOfItem(i);
    GuiListItem* row = GetItem(i);
    // In a partial repaint only dirty rows are drawn. A row with drawn cleared is skipped before
    // its dirty mark is cleared.
    if (p == -1 || !row || (!full && !row->dirty) || !row->drawn)
        return;
    row->dirty = false;
    const GuiRect slot = SlotRect(p);
    const int32_t w = slot.Width(), h = slot.Height();
    if (w < 1 || h < 1)
        return;
    GuiOffscreenContext cell(w, h);
    if (m_bPartialRepaint) {
        if (m_param.background) {
            // The background source is offset by the slot's position within the control. The cell
            // then shows the same background pixels a full repaint puts there.
            cell.PutBitmap(0, 0, w, h, m_param.background, m_param.backgroundX - m_rect.left + slot.left,
                           m_param.backgroundY - m_rect.top + slot.top);
        } else {
            // The cell is composited: without a background the old row must go first.
            dc->ClearRect(slot.left, slot.top, w, h);
        }
    }
    PaintItemContent(&cell, row, i, w, h);
    cell.CopyTo(dc, slot.left, slot.top, w, h, 0, 0);
    // In a full repaint the whole rect is redrawn once by Paint, so single slots are redrawn only
    // in partial mode.
    if (m_bPartialRepaint && m_pLayer)
        m_pLayer->RedrawRect(&slot, m_bImmediate);
}

void GuiList::PaintItemContent(GuiDrawContext* dc, GuiListItem* row, int32_t, int32_t width, int32_t height)
{
    const int32_t ix = m_param.insetX, iy = m_param.insetY;
    const int32_t areaW = width - 2 * ix, areaH = height - 2 * iy;
    GuiBitmap* font = m_param.glyphs;
    if (row->selected) {
        dc->SetFillColor(m_param.selectedColor);
        dc->FillRect(ix, iy, areaW, areaH);
        if (m_param.selectedGlyphs)
            font = m_param.selectedGlyphs;
    }
    // The unselectable font is chosen after the selected one, so a selected but unselectable row
    // uses the unselectable glyphs.
    if (!row->selectable && m_param.unselectableGlyphs)
        font = m_param.unselectableGlyphs;
    const std::string& text = row->Text();
    const int32_t gw = std::max(m_param.glyphWidth, 1);
    // Only whole glyphs that fit are drawn. With an area 100 wide and 8-pixel glyphs, at most 12
    // characters show, and a centred 12-glyph text starts at ix + 50 - 48 = ix + 2.
    const int32_t k = std::min(static_cast<int32_t>(text.size()), std::max(areaW, 0) / gw);
    const int32_t left = m_param.textX != 0 ? ix + m_param.textX : ix + (areaW / 2 - (gw * k) / 2);
    dc->DrawBitmapText(left, iy + m_param.textY, text.c_str(), k, font, m_param.glyphWidth, m_param.glyphHeight);
}

void GuiList::PaintEmptySlot(GuiDrawContext* dc, int32_t p, bool)
{
    // A full repaint has already drawn the whole background in Paint, so empty slots need work
    // only in partial mode.
    if (!m_bPartialRepaint)
        return;
    const GuiRect slot = SlotRect(p);
    const int32_t x = slot.left + m_param.insetX, y = slot.top + m_param.insetY;
    const int32_t w = slot.Width() - 2 * m_param.insetX, h = slot.Height() - 2 * m_param.insetY;
    // Only the inset area is restored, with the background offset by the area's position in the
    // control as in PaintItem.
    if (m_param.background)
        dc->PutBitmap(x, y, w, h, m_param.background, m_param.backgroundX - m_rect.left + x,
                      m_param.backgroundY - m_rect.top + y);
    else
        dc->ClearRect(x, y, w, h);
    if (m_pLayer)
        m_pLayer->RedrawArea(x, y, w, h, m_bImmediate);
}

void GuiList::Erase(GuiDrawContext* dc)
{
    // Erase uses the creation width and height and does nothing without a background bitmap.
    if (dc && m_param.background)
        dc->PutBitmap(m_rect.left, m_rect.top, m_param.width, m_param.height, m_param.background,
                      m_param.backgroundX, m_param.backgroundY);
}
