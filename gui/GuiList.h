#pragma once
// The list control: a page of equal slots (columns x rows per page) showing a
// window onto an ordered array of rows. It maps rows to page positions and
// pixels, repaints only what changed, and turns clicks, double clicks, drags,
// right clicks and keys into list events. It never changes the selection by
// itself: it sends select requests (kind 0) and the listener applies them.
//
// Lines: a line is a row of slots (or a column of slots when filling by
// columns). The line count is the ceiling of count / items per line, so a
// last line that is only partly filled is still a line that can be scrolled
// into view; scrolling works in lines throughout.
//
// A derived control fills the parameters and creates the list (CreateList).

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/GuiControl.h"
#include "gui/GuiListItem.h"

class GuiKey;

struct GuiListParam {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t backgroundX = 0, backgroundY = 0;
    GuiBitmap* background = nullptr;           // null: the area is cleared instead
    GuiBitmap* glyphs = nullptr;               // vertical strip of 128 glyphs; required
    GuiBitmap* selectedGlyphs = nullptr;       // null: glyphs
    GuiBitmap* unselectableGlyphs = nullptr;   // null: the font chosen so far
    int32_t glyphWidth = 0;                  // 0: the strip's width
    int32_t glyphHeight = 0;                 // 0: the strip's height / 128
    int32_t rowLimit = 0;                    // 0: no limit
    int32_t columns = 1;
    int32_t rowsPerPage = 1;
    int32_t insetX = 0, insetY = 0;
    int32_t textX = 0;                       // 0: centred
    int32_t textY = 0;
    bool fillByColumns = true;
    bool multipleSelection = false;
    bool drag = true;
    uint32_t selectedColor = 0;
};

// A drag start: the press row, the pointer on the screen, and the slot's
// left and top edges minus the pointer's control coordinates.
struct GuiListDragInfo {
    int32_t item = -1;
    int32_t screenX = 0, screenY = 0;
    int32_t dx = 0, dy = 0;
};

class GuiList : public GuiControl {
public:
    // Event kinds sent through OnListEvent.
    enum : int32_t {
        kEventSelectRequest = 0,  // value 1 select / 0 deselect, data the row
        kEventSelectionChanged = 1,
        kEventActivate = 2,       // value the row, data the row
        kEventScrollRequest = 4,  // value the row (base, keys) or the wanted top line (wheel)
        kEventDragStart = 5,      // data a GuiListDragInfo
        kEventContext = 6,        // value the row or -1, data a GuiPoint in layer coordinates
        kEventUnhandledKey = 7,   // value the first selected row, data two int32: key code and extra
    };
    // Gestures of a left press.
    enum : int32_t { kGestureNone = 0, kGesturePlain = 1, kGestureToggle = 2, kGestureRange = 3 };
    // The pointer travel (|dx| + |dy|) that turns a press into a drag.
    static constexpr int32_t kDragThreshold = 4;

    GuiList() = default;
    ~GuiList() override;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Destroy() override;
    void Paint(GuiDrawContext* dc) override;
    void Erase(GuiDrawContext* dc) override;
    void Update(bool force, bool immediate) override;
    // Keys of the key object: Enter 13, Left 37, Up 38, Right 39, Down 40.
    bool OnChar(GuiKey* key, int32_t code, int32_t extra) override;
    using GuiControl::OnChar;
    bool OnDragEnter(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                     int32_t* effect) override;
    bool OnDragOver(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                    int32_t* effect) override;
    bool OnDragLeave(GuiDragToken* token) override;
    bool OnDrop(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                int32_t* effect) override;

    // ---- the list's own virtual operations, in slot order ----
    virtual int32_t GetLineOfItem(int32_t i) const;
    // Layer coordinates of a slot's top-left corner.
    virtual void GetSlotOrigin(GuiPoint* out, int32_t column, int32_t row) const;
    virtual void GetSlotOfPagePosition(int32_t* column, int32_t* row, int32_t p) const;
    virtual void GetPagePositionOrigin(GuiPoint* out, int32_t p) const;
    // The page position under a control point (no range check); dx, dy (when
    // given) receive the slot's left and top edges minus the point.
    virtual int32_t HitTestPagePosition(int32_t x, int32_t y, int32_t* dx, int32_t* dy) const;
    virtual int32_t GetItemAtPagePosition(int32_t p) const;
    virtual int32_t GetPagePositionOfItem(int32_t i) const;
    virtual void PaintSlots(GuiDrawContext* dc, bool full);
    virtual void PaintItemContent(GuiDrawContext* dc, GuiListItem* row, int32_t i, int32_t width, int32_t height);
    virtual void PaintItem(GuiDrawContext* dc, int32_t i, bool full);
    virtual void PaintEmptySlot(GuiDrawContext* dc, int32_t p, bool full);

    // ---- rows ----
    // Null for a negative index or at the row limit; an index at or past the end appends.
    GuiListItem* InsertItem(int32_t index);
    bool DeleteItem(int32_t index);
    void DeleteAllItems();
    GuiListItem* GetItem(int32_t index) const;
    int32_t GetItemCount() const { return static_cast<int32_t>(m_rows.size()); }
    int32_t GetFirstSelected() const;
    void SetItemSelected(int32_t index, bool selected);
    int32_t GetItemAt(int32_t x, int32_t y) const;
    bool IsItemOffPage(int32_t i) const;
    int32_t GetLineCount() const;
    int32_t GetItemsPerPage() const;
    int32_t GetLinesPerPage() const;
    int32_t GetItemsPerLine() const;
    int32_t GetTopRow() const { return m_iTopLine; }
    // Clamped to 0 .. line count - 1; a change marks every row dirty.
    void SetTopRow(int32_t line);
    // Mode 0 brings the row's line into view, mode 1 pages to it.
    void ScrollToItem(int32_t i, int32_t mode);
    // Mode 0 replace, 1 add, 2 toggle.
    void RequestSelect(int32_t i, int32_t mode);
    void NotifySelectionChanged();
    void SendListEvent(int32_t kind, int32_t value, void* data);

    void SetContextOnPress(bool onPress) { m_bContextOnPress = onPress; }
    const GuiListParam& GetParams() const { return m_param; }
    float GetSlotWidth() const { return m_fSlotWidth; }
    float GetSlotHeight() const { return m_fSlotHeight; }

protected:
    // The creator's work: false without glyphs or with a width or height
    // below 1. Copies the parameters, resolves the glyph size, sets the
    // slots (slot height 0: height / rows per page) and finishes the control.
    bool CreateList(const GuiListParam& param, float slotWidth, float slotHeight, int32_t tag, int32_t index);
    // A slot's rectangle in layer coordinates (the cell a row is drawn into).
    GuiRect SlotRect(int32_t p) const;
    void ResetRows();
    // The Shift range of a left press: the rows from the first selected (or 0) to i.
    void RequestRange(int32_t i);
    // Sends kind 6 for a control point.
    void SendContext(int32_t item, int32_t x, int32_t y);
    void SendDragStart(int32_t x, int32_t y);
    // A move while pressed: past the drag threshold the press ends and, with
    // drag on, a drag starts (true).
    bool MovePressed(int32_t x, int32_t y);
    // Moves the selection by a key (n already worked out), as Enter and the arrows do.
    void MoveSelectionTo(int32_t n);
    void Activate(int32_t s);
    bool SendUnhandledKey(int32_t s, int32_t code, int32_t extra);

    std::vector<std::unique_ptr<GuiListItem>> m_rows;
    std::vector<bool> m_slotFlags;
    int32_t m_iTopLine = 0;
    float m_fSlotWidth = 0.0f;
    float m_fSlotHeight = 0.0f;
    bool m_bPartialRepaint = false;
    bool m_bImmediate = true;
    bool m_bContextOnPress = false;
    int32_t m_iGesture = kGestureNone;
    int32_t m_iPressItem = -1;
    int32_t m_iPressed = 0;
    int32_t m_iPressX = 0, m_iPressY = 0;
    GuiListParam m_param;
};
