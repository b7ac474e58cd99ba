#pragma once
// A layer that stands over others as a page or a pop-up: every press,
// double-click and release of the three buttons and every move that reaches
// it (none of its controls took it) ends there, so nothing under it reacts
// to a pointer it cannot see. The wheel is left to the layer that derives
// from it, which may also answer moves itself (a cursor, say).

#include "gui/GuiWindowLayer.h"

class GuiBlockingLayer : public GuiWindowLayer {
public:
    bool OnLButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnLButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnLButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnRButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnRButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnRButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnMButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnMButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnMButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnMouseMove(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
};
