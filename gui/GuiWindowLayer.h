#pragma once
// A layer of a window: a rectangle in client coordinates with an offscreen
// drawing context of its size and a list of controls (not owned) that paint
// into it. Invisible until Show; drawn and hit-tested only while visible.
// Created with Create (which puts it on top of its window's stack), taken off
// the stack by the owner (GuiWindow::RemoveLayer) before Destroy.

#include <cstdint>
#include <vector>

#include "gui/GuiGeometry.h"
#include "gui/GuiListeners.h"

class GuiControl;
class GuiOffscreenContext;
class GuiWindow;

class GuiWindowLayer : public GuiMouseListener,
                        public GuiKeyListener,
                        public GuiDragListener,
                        public GuiKeyFocusListener {
public:
    GuiWindowLayer();
    ~GuiWindowLayer() override;
    GuiWindowLayer(const GuiWindowLayer&) = delete;
    GuiWindowLayer& operator=(const GuiWindowLayer&) = delete;

    // Screen entries: converted to layer coordinates, then the dispatch entry.
    bool OnScreenLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenRButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenRButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenMButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenMButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenMButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenMouseWheel(GuiMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                            GuiModifiers flags) override;
    // Screen drag entries: the controls (with their drag-over flags), then the layer's own.
    bool OnScreenDragEnter(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                           int32_t* effect) override;
    bool OnScreenDragOver(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                          int32_t* effect) override;
    bool OnScreenDragLeave(GuiDragToken* token) override;
    bool OnScreenDrop(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                      int32_t* effect) override;

    // ---- virtual operations of the layer, in slot order ----
    // Makes the context; sets the rectangle and window and goes on top of the
    // window's stack (when one is given); answers OnCreate.
    virtual bool Create(int32_t x, int32_t y, int32_t width, int32_t height, GuiWindow* window);
    // Releases key focus and capture, asks OnDestroy (false keeps the layer),
    // then hides, removes the controls and deletes the context.
    virtual bool Destroy();
    // A new size (content lost); with redraw, the union of old and new areas.
    virtual bool Resize(int32_t width, int32_t height, bool redraw);
    virtual void MoveTo(int32_t x, int32_t y, bool redraw);
    virtual bool Show(bool immediate);
    virtual bool Hide(bool immediate);
    // Appends the control, sets its layer, marks it dirty (and paints it when draw).
    virtual bool AddControl(GuiControl* control, bool draw);
    virtual bool RemoveControl(GuiControl* control);
    virtual void RemoveAllControls();
    virtual void InvalidateAll();
    virtual void Invalidate(const GuiRect* r);
    // The first run [*left, *right) of columns from..to - 1 (layer
    // coordinates, inside the layer's bitmap) where rows top..bottom - 1 may
    // hold a pixel other than 0, with from <= *left < *right <= to; false
    // when every pixel there is 0. The window composes only those runs. The
    // default answers the whole range.
    virtual bool FindInkedColumns(int32_t top, int32_t bottom, int32_t from, int32_t to, int32_t* left,
                                  int32_t* right) const;
    virtual bool OnCreate() { return true; }
    // False refuses the destruction.
    virtual bool OnDestroy() { return true; }
    virtual void OnRemovedFromWindow();
    virtual void OnResizing(int32_t*, int32_t*) {}
    virtual void OnResized(int32_t, int32_t) {}
    virtual void OnMoving(int32_t*, int32_t*) {}
    virtual void OnMoved(int32_t, int32_t) {}
    // Dispatch entries (layer coordinates): the controls unless the layer
    // holds the capture, then the layer's own operation.
    virtual bool OnLayerLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerRButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerRButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerMButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerMButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerMButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    virtual bool OnLayerMouseWheel(GuiMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                                   GuiModifiers flags);

    // ---- non-virtual operations ----
    void RedrawArea(int32_t x, int32_t y, int32_t width, int32_t height, bool immediate);
    void RedrawRect(const GuiRect* r, bool immediate);
    void RedrawAll(bool immediate);
    // The last added control containing the point (shown ones only when asked).
    GuiControl* GetControlAt(int32_t x, int32_t y, bool shownOnly) const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    bool ScreenToLayer(GuiPoint* point) const;
    bool LayerToScreen(GuiPoint* point) const;
    bool SetWindow(GuiWindow* window);
    bool HasKeyFocus(const GuiKeyFocusListener* listener) const;
    void SetKeyFocus(GuiKeyFocusListener* listener);
    void ReleaseKeyFocus(const GuiKeyFocusListener* listener);

    bool IsCreated() const { return m_bCreated; }
    bool IsVisible() const { return m_bVisible; }
    const GuiRect& GetRect() const { return m_rect; }
    GuiWindow* GetWindow() const { return m_pWindow; }
    GuiOffscreenContext* GetContext() const { return m_pContext; }
    const std::vector<GuiControl*>& GetControls() const { return m_controls; }

protected:
    // The window's stack calls it when the layer is removed; clears the pointer only.
    friend class GuiWindow;

private:
    enum class Mouse { LDown, LDbl, LUp, RDown, RDbl, RUp, MDown, MDbl, MUp, Move };
    bool LayerMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    bool ScreenMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    bool OwnMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    void DestroyContents();

    bool m_bCreated = false;
    GuiRect m_rect;
    GuiWindow* m_pWindow = nullptr;
    GuiOffscreenContext* m_pContext = nullptr;
    bool m_bVisible = false;
    std::vector<GuiControl*> m_controls;
};
