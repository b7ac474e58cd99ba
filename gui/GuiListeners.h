#pragma once
// The four listener interfaces through which windows, layers and controls
// receive input. Operations are in their fixed slot order (derived product
// classes override them by slot); every default answers false or does nothing.
//
// Client operations (OnLButtonDown ... OnMouseWheel, OnDragEnter ... OnDrop)
// get coordinates of the listener's own kind (client, layer or control); the
// screen entries get screen coordinates and are what windows and the capture
// mechanism call. Returning true means handled: the routing stops there.

#include <cstdint>

#include "gui/GuiGeometry.h"

class GuiMouse;
class GuiKey;
class GuiKeyFocus;
struct GuiDragToken;
struct GuiDragData;

class GuiMouseListener {
public:
    virtual ~GuiMouseListener() = default;

    virtual bool OnLButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnLButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnRButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnRButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnRButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnMButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnMButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnMButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnMouseMove(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }

    // Ten pairs: a spare slot (nothing calls it), then the screen entry.
    virtual bool SpareMouse1(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenLButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse2(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenLButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse3(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse4(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenRButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse5(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenRButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse6(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenRButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse7(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenMButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse8(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenMButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse9(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenMButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse10(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenMouseMove(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool SpareMouse11(GuiMouse*, int32_t, int32_t, GuiModifiers) { return false; }

    // axis 1 vertical, 0 horizontal; delta 120 per notch, signed.
    virtual bool OnMouseWheel(GuiMouse*, int32_t, int32_t, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnScreenMouseWheel(GuiMouse*, int32_t, int32_t, int32_t, int32_t, GuiModifiers) { return false; }
    // The listener stopped being the mouse capture holder.
    virtual void OnCaptureLost(GuiMouse*) {}
};

// Drag events: the token of GuiOleInitialize, the dragged data, the point,
// the flags and the effect the listener writes (0 none, 1 move, 2 copy, 3
// link; it starts at 0 for every call).
class GuiDragListener {
public:
    virtual ~GuiDragListener() = default;

    virtual bool OnDragEnter(GuiDragToken*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*) { return false; }
    virtual bool OnDragOver(GuiDragToken*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*) { return false; }
    virtual bool OnDragLeave(GuiDragToken*) { return false; }
    virtual bool OnDrop(GuiDragToken*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*) { return false; }
    virtual bool OnScreenDragEnter(GuiDragToken*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*)
    {
        return false;
    }
    virtual bool OnScreenDragOver(GuiDragToken*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*)
    {
        return false;
    }
    virtual bool OnScreenDragLeave(GuiDragToken*) { return false; }
    virtual bool OnScreenDrop(GuiDragToken*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*) { return false; }
};

// The process-wide key object's listener (GuiKey).
class GuiKeyListener {
public:
    virtual ~GuiKeyListener() = default;

    virtual bool OnKeyDown(GuiKey*, int32_t, int32_t) { return false; }
    virtual bool OnKeyUp(GuiKey*, int32_t, int32_t) { return false; }
    virtual bool OnChar(GuiKey*, int32_t, int32_t) { return false; }
    virtual void OnKeyFocusGained(GuiKey*) {}
    virtual void OnKeyFocusLost(GuiKey*) {}
};

// A window's key focus listener: the receiver of typed keys (text entry).
// Codes are virtual-key codes with Left 28, Right 29, Up 30, Down 31 and
// Delete 127; characters 32..127; flags 1 Shift, 2 Ctrl, 4 Alt.
class GuiKeyFocusListener {
public:
    virtual ~GuiKeyFocusListener() = default;

    virtual void OnFocusGained(GuiKeyFocus*) {}
    virtual void OnFocusLost(GuiKeyFocus*) {}
    virtual bool OnKeyDown(GuiKeyFocus*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnKeyRepeat(GuiKeyFocus* focus, int32_t code, int32_t extra, GuiModifiers flags)
    {
        return OnKeyDown(focus, code, extra, flags);
    }
    virtual bool OnKeyUp(GuiKeyFocus*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnChar(GuiKeyFocus*, int32_t) { return false; }
    // Whether a screen point lies on the listener.
    virtual bool HitTest(int32_t, int32_t) { return false; }
};
