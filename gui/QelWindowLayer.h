#pragma once
// A layer of a window: a rectangle in client coordinates with an offscreen
// drawing context of its size and a list of controls (not owned) that paint
// into it. Invisible until Show; drawn and hit-tested only while visible.
// Created with Create (which puts it on top of its window's stack), taken off
// the stack by the owner (CQelWindow::RemoveLayer) before Destroy.

#include <cstdint>
#include <vector>

#include "gui/QelGeometry.h"
#include "gui/QelListeners.h"

class CQelControl;
class CQelOffscreenContext;
class CQelWindow;

class CQelWindowLayer : public CQelMouseListener,
                        public CQelKeyListener,
                        public CQelDragListener,
                        public CQelKeyFocusListener {
public:
    CQelWindowLayer();
    ~CQelWindowLayer() override;
    CQelWindowLayer(const CQelWindowLayer&) = delete;
    CQelWindowLayer& operator=(const CQelWindowLayer&) = delete;

    // Screen entries: converted to layer coordinates, then the dispatch entry.
    bool OnScreenLButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenLButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenLButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenRButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenRButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenRButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenMButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenMButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenMButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenMouseMove(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnScreenMouseWheel(CQelMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                            QelCtrlFlags flags) override;
    // Screen drag entries: the controls (with their drag-over flags), then the layer's own.
    bool OnScreenDragEnter(QelDragToken* token, QelDragData* data, int32_t x, int32_t y, QelCtrlFlags flags,
                           int32_t* effect) override;
    bool OnScreenDragOver(QelDragToken* token, QelDragData* data, int32_t x, int32_t y, QelCtrlFlags flags,
                          int32_t* effect) override;
    bool OnScreenDragLeave(QelDragToken* token) override;
    bool OnScreenDrop(QelDragToken* token, QelDragData* data, int32_t x, int32_t y, QelCtrlFlags flags,
                      int32_t* effect) override;

    // ---- virtual operations of the layer, in slot order ----
    // Makes the context; sets the rectangle and window and goes on top of the
    // window's stack (when one is given); answers OnCreate.
    virtual bool Create(int32_t x, int32_t y, int32_t width, int32_t height, CQelWindow* window);
    // Releases key focus and capture, asks OnDestroy (false keeps the layer),
    // then hides, removes the controls and deletes the context.
    virtual bool Destroy();
    // A new size (content lost); with redraw, the union of old and new areas.
    virtual bool Resize(int32_t width, int32_t height, bool redraw);
    virtual void MoveTo(int32_t x, int32_t y, bool redraw);
    virtual bool Show(bool immediate);
    virtual bool Hide(bool immediate);
    // Appends the control, sets its layer, marks it dirty (and paints it when draw).
    virtual bool AddControl(CQelControl* control, bool draw);
    virtual bool RemoveControl(CQelControl* control);
    virtual void RemoveAllControls();
    virtual void InvalidateAll();
    virtual void Invalidate(const QelRect* r);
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
    virtual bool OnLayerLButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerLButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerLButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerRButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerRButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerRButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerMButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerMButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerMButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerMouseMove(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    virtual bool OnLayerMouseWheel(CQelMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                                   QelCtrlFlags flags);

    // ---- non-virtual operations ----
    void RedrawArea(int32_t x, int32_t y, int32_t width, int32_t height, bool immediate);
    void RedrawRect(const QelRect* r, bool immediate);
    void RedrawAll(bool immediate);
    // The last added control containing the point (shown ones only when asked).
    CQelControl* GetControlAt(int32_t x, int32_t y, bool shownOnly) const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    bool ScreenToLayer(QelPoint* point) const;
    bool LayerToScreen(QelPoint* point) const;
    bool SetWindow(CQelWindow* window);
    bool HasKeyFocus(const CQelKeyFocusListener* listener) const;
    void SetKeyFocus(CQelKeyFocusListener* listener);
    void ReleaseKeyFocus(const CQelKeyFocusListener* listener);

    bool IsCreated() const { return m_bCreated; }
    bool IsVisible() const { return m_bVisible; }
    const QelRect& GetRect() const { return m_rect; }
    CQelWindow* GetWindow() const { return m_pWindow; }
    CQelOffscreenContext* GetContext() const { return m_pContext; }
    const std::vector<CQelControl*>& GetControls() const { return m_controls; }

protected:
    // The window's stack calls it when the layer is removed; clears the pointer only.
    friend class CQelWindow;

private:
    enum class Mouse { LDown, LDbl, LUp, RDown, RDbl, RUp, MDown, MDbl, MUp, Move };
    bool LayerMouse(Mouse kind, CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    bool ScreenMouse(Mouse kind, CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    bool OwnMouse(Mouse kind, CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags);
    void DestroyContents();

    bool m_bCreated = false;
    QelRect m_rect;
    CQelWindow* m_pWindow = nullptr;
    CQelOffscreenContext* m_pContext = nullptr;
    bool m_bVisible = false;
    std::vector<CQelControl*> m_controls;
};
