#pragma once
// A framework window: a stack of layers composed into the base layer's
// bitmap, input routed down the stack, deferred redraw. Every window-system
// call goes through the window back-end (platform/WindowBackend.h); the
// back-end's events enter through DispatchInputEvent and DispatchDragEvent.
//
// Mouse road: the capture holder's screen entry when there is one, else the
// window's; the window walks the visible layers from the top down; a layer
// offers the event to its shown and enabled controls, first added first, then
// takes it itself; the first true ends the road. A layer that holds the
// capture gets every event in its own coordinates, its controls none.
//
// A window does not own its layers (only the base layer) and a layer does not
// own its controls: each owner removes what it added before deleting it.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/GuiDrag.h"
#include "gui/GuiGeometry.h"
#include "gui/GuiListeners.h"
#include "platform/WindowBackend.h"

class GuiDrawContext;
class GuiKeyFocus;
class GuiWindowLayer;

// A run of columns of a band Redraw is composing: it starts at left and ends
// where the next one starts. bottomDue: the bottom layer is still to be put
// there; transparent: layers without ink there still to be applied.
struct GuiComposeRun {
    int32_t left = 0;
    uint32_t transparent = 0;
    bool bottomDue = false;
};

class GuiWindow : public GuiMouseListener, public GuiDragListener {
public:
    enum RedrawMode : uint32_t { kRedrawUnion = 0, kRedrawList = 1 };
    // MoveLayer modes.
    enum : int32_t { kLayerToTop = 0, kLayerToBottom = 1, kLayerUp = 2, kLayerDown = 3 };

    GuiWindow();
    ~GuiWindow() override;
    GuiWindow(const GuiWindow&) = delete;
    GuiWindow& operator=(const GuiWindow&) = delete;

    // Screen entries: button and move events are recorded in the mouse
    // object, converted to client coordinates and dispatched to the layers.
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
    // Client operations: the layers from the top down.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseWheel(GuiMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      GuiModifiers flags) override;
    // Screen drag entries: the visible layers from the bottom up, then the window's own.
    bool OnScreenDragEnter(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                           int32_t* effect) override;
    bool OnScreenDragOver(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                          int32_t* effect) override;
    bool OnScreenDragLeave(GuiDragToken* token) override;
    bool OnScreenDrop(GuiDragToken* token, GuiDragData* data, int32_t x, int32_t y, GuiModifiers flags,
                      int32_t* effect) override;

    // ---- virtual operations of the window, in slot order ----
    virtual bool Reserved1() { return false; }
    // Shows an area of the base bitmap (null: all) on the window.
    virtual void Invalidate(const GuiRect* r);
    virtual void QueueRedraw(const GuiRect* r);
    virtual void FlushRedraw();
    virtual void GetWindowRect(GuiRect* out);
    virtual void GetClientRect(GuiRect* out);
    virtual bool Resize(int32_t width, int32_t height, bool redraw);
    // Makes the base layer at the client size; false when there is one.
    virtual bool OnCreate();
    // Removes every layer without redrawing and deletes the base layer.
    virtual void OnDestroy();
    virtual void DeleteThis() { delete this; }
    virtual void Paint(GuiDrawContext* dc, const GuiRect* r);
    virtual void PaintTo(GuiDrawContext* dc, const GuiRect* r);
    virtual void Reserved13() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnSizing(int32_t*, int32_t*) {}
    virtual void OnSized(int32_t, int32_t) {}
    virtual void OnMoving(int32_t*, int32_t*) {}
    virtual void OnMoved(int32_t, int32_t) {}
    virtual bool Reserved20() { return true; }
    virtual bool Reserved21() { return true; }
    virtual bool CanClose() { return true; }
    virtual bool Reserved23() { return false; }
    virtual bool Reserved24() { return false; }
    virtual bool OnTimerMessage() { return true; }
    virtual int32_t Reserved26() { return 1; }
    virtual bool Reserved27() { return true; }
    // The back-end's input events of this window (what a window procedure
    // does with its messages). Mouse points are taken in screen coordinates.
    virtual void OnInputEvent(const pelm::platform::InputEvent& event);

    // ---- the platform side ----
    // Makes the back-end window as a child of parent at the rectangle (client
    // size = its size), then OnCreate; false (and no window) when either fails.
    bool CreateIn(uintptr_t parent, const GuiRect& placement);
    // A top-level window of a modal dialog over the window owner (0: none).
    bool CreateDialog(uint64_t owner, int32_t width, int32_t height, const char* title);
    // OnDestroy, then the back-end window goes.
    void DestroyHandle();
    uint64_t GetHandle() const { return m_hWindow; }
    // Entry of the back-end's events (and of tests): under the UI lock.
    void DispatchInputEvent(const pelm::platform::InputEvent& event);
    // A drag event of the window system; answers the effect to report.
    GuiDragEffect DispatchDragEvent(const GuiDragEvent& event);

    // ---- non-virtual operations ----
    bool AddLayer(GuiWindowLayer* layer, bool redraw);
    bool RemoveLayer(GuiWindowLayer* layer, bool redraw);
    void RemoveAllLayers(bool redraw);
    bool MoveLayer(GuiWindowLayer* layer, int32_t mode, bool redraw);
    int32_t GetLayerIndex(const GuiWindowLayer* layer) const;
    int32_t GetLayerCount() const { return static_cast<int32_t>(m_layers.size()); }
    GuiWindowLayer* GetLayer(int32_t index) const;
    GuiWindowLayer* GetBaseLayer() const { return m_pBaseLayer; }
    // Composition of r (clamped at 0): cleared, every visible layer drawn
    // over it bottom-up, then shown; deferred when not immediate.
    void Redraw(const GuiRect* r, bool immediate);
    void RedrawAll(bool immediate);
    void SetRedrawMode(uint32_t mode);
    bool ScreenToClient(GuiPoint* point) const;
    bool ClientToScreen(GuiPoint* point) const;
    void SetKeyFocus(GuiKeyFocusListener* listener);
    bool HasKeyFocus(const GuiKeyFocusListener* listener) const;
    // Releases the key focus when the listener holds it (any holder for null).
    void ReleaseKeyFocus(const GuiKeyFocusListener* listener);
    GuiKeyFocus* GetKeyFocus() const { return m_pKeyFocus.get(); }
    void EnableDrop();
    void DisableDrop();
    bool IsDropEnabled() const { return m_bDropEnabled; }
    void RecordMouseEvent(GuiMouse* mouse, int32_t screenX, int32_t screenY, GuiModifiers flags);

    // The queued area (union mode) and rectangles (list mode), for inspection.
    const GuiRect& GetDirtyUnion() const { return m_dirtyUnion; }
    const std::vector<GuiRect>& GetDirtyList() const { return m_dirtyList; }

protected:
    // Rows of the blocks a window's picture is shown in, counted from its
    // top: Redraw then hands the composed area to Invalidate band by band,
    // each band ending on a block boundary, with IsRedrawContinuing() true
    // until the last. 0 (a plain window): the whole area once, at the end.
    virtual int32_t GetRedrawBandAlignment() const { return 0; }
    bool IsRedrawContinuing() const { return m_bRedrawContinues; }

    // Client size used for the base layer and GetClientRect.
    int32_t m_iClientWidth = 0;
    int32_t m_iClientHeight = 0;
    GuiWindowLayer* m_pBaseLayer = nullptr;
    uint64_t m_hWindow = 0;

private:
    // The back-end window made (0: failed), the window's client size and its base layer.
    bool FinishWindow(uint64_t window, int32_t width, int32_t height);
    struct Sink : pelm::platform::WindowEventSink {
        GuiWindow* owner = nullptr;
        void OnWindowEvent(const pelm::platform::InputEvent& event) override { owner->DispatchInputEvent(event); }
    };
    enum class Mouse { LDown, LDbl, LUp, RDown, RDbl, RUp, MDown, MDbl, MUp, Move };
    bool ScreenMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    bool ClientMouse(Mouse kind, GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    void HandleKey(const pelm::platform::InputEvent& event);

    GuiWindow* m_pParentWindow = nullptr;
    std::vector<GuiWindowLayer*> m_layers;
    GuiRect m_dirtyUnion;
    std::vector<GuiRect> m_dirtyList;
    uint32_t m_uRedrawMode = kRedrawUnion;
    std::unique_ptr<GuiKeyFocus> m_pKeyFocus;
    bool m_bDropEnabled = false;
    bool m_bRedrawContinues = false;
    std::vector<GuiComposeRun> m_composeRuns;  // Redraw's, kept between calls
    Sink m_sink;
};
