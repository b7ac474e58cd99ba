#pragma once
// A layer that stands over others as a page or a pop-up: every press,
// double-click and release of the three buttons and every move that reaches
// it (none of its controls took it) ends there, so nothing under it reacts
// to a pointer it cannot see. The wheel is left to the layer that derives
// from it, which may also answer moves itself (a cursor, say).

#include "gui/QelWindowLayer.h"

class CQelMouseBlockingLayer : public CQelWindowLayer {
public:
    bool OnLButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnLButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnLButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnRButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnRButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnRButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnMButtonDown(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnMButtonDblClk(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnMButtonUp(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
    bool OnMouseMove(CQelMouse*, int32_t, int32_t, QelCtrlFlags) override { return true; }
};
