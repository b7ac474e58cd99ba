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

#include "gui/QelGeometry.h"

class CQelMouse;
class CQelKey;
class CQelKeyFocus;
struct QelDragToken;
struct QelDragData;

class CQelMouseListener {
public:
    virtual ~CQelMouseListener() = default;

    virtual bool OnLButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnLButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnLButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnRButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnRButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnRButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnMButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnMButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnMButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnMouseMove(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }

    // Ten pairs: a spare slot (nothing calls it), then the screen entry.
    virtual bool SpareMouse1(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenLButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse2(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenLButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse3(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenLButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse4(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenRButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse5(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenRButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse6(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenRButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse7(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenMButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse8(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenMButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse9(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenMButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse10(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenMouseMove(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool SpareMouse11(CQelMouse*, int32_t, int32_t, QelCtrlFlags) { return false; }

    // axis 1 vertical, 0 horizontal; delta 120 per notch, signed.
    virtual bool OnMouseWheel(CQelMouse*, int32_t, int32_t, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnScreenMouseWheel(CQelMouse*, int32_t, int32_t, int32_t, int32_t, QelCtrlFlags) { return false; }
    // The listener stopped being the mouse capture holder.
    virtual void OnCaptureLost(CQelMouse*) {}
};

// Drag events: the token of QelOleInitialize, the dragged data, the point,
// the flags and the effect the listener writes (0 none, 1 move, 2 copy, 3
// link; it starts at 0 for every call).
class CQelDragListener {
public:
    virtual ~CQelDragListener() = default;

    virtual bool OnDragEnter(QelDragToken*, QelDragData*, int32_t, int32_t, QelCtrlFlags, int32_t*) { return false; }
    virtual bool OnDragOver(QelDragToken*, QelDragData*, int32_t, int32_t, QelCtrlFlags, int32_t*) { return false; }
    virtual bool OnDragLeave(QelDragToken*) { return false; }
    virtual bool OnDrop(QelDragToken*, QelDragData*, int32_t, int32_t, QelCtrlFlags, int32_t*) { return false; }
    virtual bool OnScreenDragEnter(QelDragToken*, QelDragData*, int32_t, int32_t, QelCtrlFlags, int32_t*)
    {
        return false;
    }
    virtual bool OnScreenDragOver(QelDragToken*, QelDragData*, int32_t, int32_t, QelCtrlFlags, int32_t*)
    {
        return false;
    }
    virtual bool OnScreenDragLeave(QelDragToken*) { return false; }
    virtual bool OnScreenDrop(QelDragToken*, QelDragData*, int32_t, int32_t, QelCtrlFlags, int32_t*) { return false; }
};

// The process-wide key object's listener (CQelKey).
class CQelKeyListener {
public:
    virtual ~CQelKeyListener() = default;

    virtual bool OnKeyDown(CQelKey*, int32_t, int32_t) { return false; }
    virtual bool OnKeyUp(CQelKey*, int32_t, int32_t) { return false; }
    virtual bool OnChar(CQelKey*, int32_t, int32_t) { return false; }
    virtual void OnKeyFocusGained(CQelKey*) {}
    virtual void OnKeyFocusLost(CQelKey*) {}
};

// A window's key focus listener: the receiver of typed keys (text entry).
// Codes are virtual-key codes with Left 28, Right 29, Up 30, Down 31 and
// Delete 127; characters 32..127; flags 1 Shift, 2 Ctrl, 4 Alt.
class CQelKeyFocusListener {
public:
    virtual ~CQelKeyFocusListener() = default;

    virtual void OnFocusGained(CQelKeyFocus*) {}
    virtual void OnFocusLost(CQelKeyFocus*) {}
    virtual bool OnKeyDown(CQelKeyFocus*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnKeyRepeat(CQelKeyFocus* focus, int32_t code, int32_t extra, QelCtrlFlags flags)
    {
        return OnKeyDown(focus, code, extra, flags);
    }
    virtual bool OnKeyUp(CQelKeyFocus*, int32_t, int32_t, QelCtrlFlags) { return false; }
    virtual bool OnChar(CQelKeyFocus*, int32_t) { return false; }
    // Whether a screen point lies on the listener.
    virtual bool HitTest(int32_t, int32_t) { return false; }
};
