#pragma once
// The VST editor bridge: a framework window living as a child of the host's
// window, drawn at one of the editor scales, with a refresh thread of its own.
//
// Threads: the host's UI thread calls getRect, open, close, idle and
// setKnobMode; the window back-end's events are dispatched under the UI lock
// (UiLock); the refresh thread runs OnTimer 16 ms after the previous tick
// ended, under the UI lock, and only when MayTickNow answers true (the
// synthesizer editor answers from its audio-block gate: the audio thread never
// waits, a tick looks again about 1 ms later). close stops and joins the
// thread before anything is torn down.
//
// Coordinates: the base layer is the unscaled editor (size); a window pixel
// c reaches the layers at trunc(c / scale). BlitScaled widens a dirty
// rectangle to multiples of the scale's denominator so partial copies line up
// with full ones.
//
// A derived editor adds its layers in OnCreate (after calling this class's)
// and calls close() in its own destructor, so no tick reaches a half-destroyed
// object.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "gui/GuiListeners.h"
#include "gui/GuiWindow.h"
#include "platform/vst2/AEffEditor.h"

class GuiVstEditor : public AEffEditor, public GuiWindow, public GuiKeyListener {
public:
    static constexpr int32_t kRefreshIntervalMs = 16;

    explicit GuiVstEditor(AudioEffect* effect);
    ~GuiVstEditor() override;

    // ---- AEffEditor ----
    // trunc(size x scale) in float arithmetic; false for a null pointer.
    bool getRect(ERect** rect) override;
    // A child window of the parent (a window-system id; the memory back-end
    // also takes null as its offscreen window) at the placement, the base
    // layer, the derived editor's layers. False, with nothing left behind,
    // when the window cannot be made. Open already: closed first.
    bool open(void* parent) override;
    void close() override;
    // Threaded: the first call starts the refresh thread; otherwise Update
    // at once. Pumps the back-end's pending events either way.
    void idle() override;
    // Stores the process-wide knob mode; always false.
    bool setKnobMode(VstInt32 mode) override;

    // ---- the editor's own slots, in order ----
    virtual void Hook12() {}
    // The periodic refresh from the plug-in's state: the derived editor's.
    virtual void Update() {}
    // size = placement = (0, 0, width, height); the scale as given (not snapped).
    virtual void SetSize(int32_t width, int32_t height, int32_t reserved, float scale);
    virtual void SetScaleEntry(float scale) { SetScale(scale); }
    // Snaps to the table, resizes through the host, reblits.
    virtual void SetScale(float scale);
    virtual float GetScale() const { return m_fScale; }
    virtual void Hook18() {}
    virtual int32_t RequestBlit();
    // Window-pixel mouse handlers (a point of the window itself).
    virtual int32_t OnLButtonDownMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnLButtonDblClkMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnLButtonUpMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnRButtonDownMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnRButtonDblClkMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnRButtonUpMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnMButtonDownMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnMButtonDblClkMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnMButtonUpMessage(int32_t x, int32_t y, GuiModifiers flags);
    virtual int32_t OnMouseMoveMessage(int32_t x, int32_t y, GuiModifiers flags);
    // The window system took the capture away.
    virtual int32_t OnCaptureChanged();
    virtual int32_t OnMouseWheelMessage(int32_t x, int32_t y, int32_t axis, int32_t delta, GuiModifiers flags);
    // One tick: the whole picture when a reblit is pending, then Update.
    virtual void OnTimer();
    // Whether a tick may start now (no audio block in progress); the
    // synthesizer editor answers from its gate.
    virtual bool MayTickNow() { return true; }

    // ---- window operations replaced ----
    void Invalidate(const GuiRect* r) override;
    // Resizes through the host (width and height already scaled).
    bool Resize(int32_t width, int32_t height, bool redraw) override;
    // The base layer at the unscaled size.
    bool OnCreate() override;
    void OnInputEvent(const pelm::platform::InputEvent& event) override;

    // The scaled copy of r (base-bitmap coordinates; null: all) to the window.
    void BlitScaled(const GuiRect* r);

    bool IsEditorOpen() const { return m_bOpen; }
    bool IsCreated() const { return m_bCreated; }
    bool IsThreaded() const { return m_bThreaded; }
    void SetThreaded(bool threaded) { m_bThreaded = threaded; }
    bool HasRefreshThread() const { return m_refreshThread.joinable(); }
    int32_t GetScaleDenominator() const { return m_iScaleDenominator; }
    const GuiRect& GetSize() const { return m_size; }
    const GuiRect& GetPlacement() const { return m_placement; }
    bool IsReblitPending() const { return m_bReblitPending.load(); }

protected:
    // The scale's denominator while the window shows a scaled copy.
    int32_t GetRedrawBandAlignment() const override;

    GuiRect m_size;
    GuiRect m_placement;
    float m_fScale = 1.0f;
    int32_t m_iScaleDenominator = 1;
    ERect m_hostRect{};
    bool m_bCreated = false;
    bool m_bThreaded = true;
    std::atomic<bool> m_bOpen{false};
    int32_t m_iRefreshInterval = kRefreshIntervalMs;

private:
    enum class MouseMessage { LDown, LDbl, LUp, RDown, RDbl, RUp, MDown, MDbl, MUp, Move };
    int32_t HandleMouse(MouseMessage kind, int32_t x, int32_t y, GuiModifiers flags);
    void RefreshThreadProc();
    void StopRefreshThread();
    // The scaled copy of r into the rows waiting to be shown (the margin
    // path and scale 1 show theirs at once).
    void CopyScaled(const GuiRect* r);
    // Shows the scaled rows waiting in m_scaled.
    void PresentScaledRows();

    std::atomic<bool> m_bReblitPending{false};
    std::vector<uint32_t> m_scaled;  // the scaled copy, kept between blits
    // Rows of m_scaled not shown yet: at (x, y) of the window, width wide.
    struct ScaledRows {
        int32_t x = 0, y = 0, width = 0, rows = 0;
    } m_pending;
    bool m_bAcquired = false;  // mouse and key objects taken by open
    std::thread m_refreshThread;
    std::mutex m_refreshMutex;
    std::condition_variable m_refreshWake;
    bool m_bStopRefresh = false;
};

// Number of live editors of the process.
int32_t GuiGetEditorCount();
// The editors' window class name, "QelVstEditorClass_%08x", made by the first editor.
const char* GuiGetEditorClassName();
