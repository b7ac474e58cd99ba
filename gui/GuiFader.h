#pragma once
// A handle sliding along a horizontal track. A press in the handle's row
// begins an edit: on the handle it keeps the value, on the track it jumps the
// handle's centre to the pointer. Dragging adds `step` per pixel (`fine step`
// with Shift) and reports the clamped value on every move, changed or not. A
// press above or below the handle's row only holds the pointer until the
// release, beginning and ending nothing. Every begun edit ends once, also
// when the capture is taken away mid-drag.

#include <cstdint>

#include "gui/GuiControl.h"

struct GuiFaderParam {
    int32_t x = 40, y = 40;
    int32_t width = 100;  // area covered, before the handle correction
    int32_t height = 30;
    GuiBitmap* handle = nullptr;  // required
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 100, backgroundY = 30;
    int32_t reserved = 0;
    int32_t handleX = 0, handleY = 0;            // the handle's travel origin in the control
    int32_t handleWidth = 23, handleHeight = 10;  // grab area; 0: the handle bitmap's size
    int32_t travel = 78;                          // track length the handle's left edge moves in
    int32_t minimum = 0, maximum = 48;
    int32_t initialValue = 0;
    int32_t step = 128;     // value per pixel of horizontal drag
    int32_t fineStep = 16;  // with Shift
};

class GuiFader : public GuiControl {
public:
    GuiFader() = default;
    ~GuiFader() override;

    // False for a null record or a record without its handle bitmap.
    // Rectangle: the area grown by the handle bitmap's overhang past the grab area.
    bool Create(const GuiFaderParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    // The record back to its defaults, then the base teardown.
    void Destroy() override;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Paint(GuiDrawContext* dc) override;
    // Clamped; a changed value moves the handle to
    // (travel - handle width + 1) x (value - minimum) / (maximum - minimum + 1).
    void SetValue(int32_t value, bool markDirty) override;

    int32_t GetHandlePosition() const { return m_iHandlePosition; }
    bool IsDragging() const { return m_bDragging; }
    const GuiFaderParam& GetParam() const { return m_param; }

protected:
    void PlaceHandle();

    GuiFaderParam m_param;
    int32_t m_iHandlePosition = 0;
    int32_t m_iAccumulator = 0;
    int32_t m_iReferenceX = 0;
    bool m_bDragging = false;
};
