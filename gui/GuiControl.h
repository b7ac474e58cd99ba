#pragma once
// The base of every control, and the interface through which controls report
// to their owner (a layer).
//
// A control is a rectangle in its layer's coordinates, identified by a
// four-character tag and an index. It never sets its own value from a
// gesture: it reports begin edit, value changes and end edit to its listener,
// and shows a new value only when the owner sets it.
//
// Protocols every derived control follows:
//  - Mouse: the layer offers client events to shown, enabled controls
//    containing the point, in control coordinates. A control that starts a
//    gesture on left button down takes the capture (BeginCapture) and applies
//    its cursor; the window then sends it screen events, which the base
//    converts (left-button events only while enabled, moves always). The
//    gesture ends with ReleaseCapture on button up; OnCaptureLost is called
//    whenever the capture ends. Before acting on an event, a control offers it
//    to the listener's pre-filter (OnControlMouseDown, ...); true consumes it.
//  - Gestures (balanced): BeginEdit sends OnControlBeginEdit once and marks
//    a gesture running; EndEdit sends OnControlEndEdit only while one runs,
//    once. Capture loss ends a running gesture through EndEdit.
//  - Key focus: SetKeyFocus(index) asks the layer's window for the keyboard;
//    keys go to the listener first (OnControlKeyDown, ...), then DoKeyDown...
//  - Repaint: setters mark the control dirty; Update(force, immediate) paints
//    a dirty (or forced) shown control into the layer's context, or erases a
//    hidden one once after Hide, then asks the layer to redraw its area (the
//    halo rectangle when a halo width is set).

#include <cstdint>

#include "gui/GuiGeometry.h"
#include "gui/GuiListeners.h"

class GuiBitmap;
class GuiControl;
class GuiDrawContext;
class GuiWindowLayer;

// Four-character tags, as in 'cknb'.
constexpr int32_t GuiTag(char a, char b, char c, char d)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint8_t>(d));
}

// Bit 31 of a reported value: the mouse is still held (switches, LEDs, keyboard).
constexpr uint32_t kGuiValuePressed = 0x80000000u;

// What a control reports. Every operation has a default, so a layer overrides
// only what it needs. x, y are control coordinates.
class GuiControlListener {
public:
    virtual ~GuiControlListener() = default;

    virtual void Reserved2(GuiControl*) {}
    virtual void OnControlValueChanged(GuiControl*, int32_t) {}
    virtual void OnControlDataChanged(GuiControl*, const void*) {}
    virtual bool Reserved5(GuiControl*) { return false; }
    // True and a value: a Control-click resets the control to it.
    virtual bool GetControlDefaultValue(GuiControl*, int32_t*) { return false; }
    virtual bool Reserved7(GuiControl*) { return false; }
    virtual void OnControlBeginEdit(GuiControl*) {}
    virtual void OnControlEndEdit(GuiControl*) {}
    // Pre-filters: true consumes the event before the control acts on it.
    virtual bool OnControlMouseDown(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnControlDoubleClick(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnControlMouseUp(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool Reserved13(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool Reserved14(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool Reserved15(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool Reserved16(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool Reserved17(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnControlRightButtonDown(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool Reserved19(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnControlRightButtonUp(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool Reserved21(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnControlMouseMove(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    // After OnControlEndEdit where a gesture was running; the result is not used.
    virtual bool OnControlCaptureLost(GuiControl*) { return false; }
    virtual bool Reserved24(GuiControl*) { return false; }
    virtual bool OnControlDragEnter(GuiControl*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*)
    {
        return false;
    }
    virtual bool OnControlDragOver(GuiControl*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*)
    {
        return false;
    }
    virtual bool OnControlDragLeave(GuiControl*) { return false; }
    virtual bool OnControlDrop(GuiControl*, GuiDragData*, int32_t, int32_t, GuiModifiers, int32_t*) { return false; }
    virtual bool Reserved29(GuiControl*) { return false; }
    virtual void OnControlKeyFocusGained(GuiControl*) {}
    virtual void OnControlKeyFocusLost(GuiControl*) {}
    // Keys while the control holds the key focus; true consumes them.
    virtual bool OnControlKeyDown(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnControlKeyRepeat(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnControlKeyUp(GuiControl*, int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool OnControlChar(GuiControl*, int32_t) { return false; }
    // Every event of a list (kind, value, data); the result is not used.
    virtual bool OnListEvent(GuiControl*, int32_t, int32_t, void*) { return false; }
};

class GuiControl : public GuiMouseListener,
                    public GuiKeyListener,
                    public GuiKeyFocusListener,
                    public GuiDragListener {
public:
    GuiControl() = default;
    ~GuiControl() override;
    GuiControl(const GuiControl&) = delete;
    GuiControl& operator=(const GuiControl&) = delete;

    // Screen entries: converted to control coordinates; left-button ones only while enabled.
    bool OnScreenLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnScreenMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    // ---- virtual operations, in slot order ----
    virtual void ResetParams() {}
    virtual bool Create(int32_t x, int32_t y, int32_t width, int32_t height, int32_t tag);
    virtual void Destroy();
    // False when not created, or (after moving) without a layer.
    virtual bool MoveTo(int32_t x, int32_t y, bool redraw);
    virtual bool SetSize(int32_t width, int32_t height, bool redraw);
    // Base: clears the rectangle when shown.
    virtual void Paint(GuiDrawContext* dc);
    // Halo rings (alpha ramp, faintest inside) or corner brackets (halo width 0).
    virtual void PaintHighlight(GuiDrawContext* dc);
    virtual void Erase(GuiDrawContext*) {}
    virtual void Update(bool force, bool immediate);
    virtual void SetDirty(bool dirty) { m_bDirty = dirty; }
    virtual bool IsDirty() const { return m_bDirty; }
    virtual void Redraw() { Refresh(0); }
    virtual void Refresh(int32_t elapsedMs);
    virtual void SetBackBitmap(GuiBitmap*, bool) {}
    virtual void Show(bool redraw);
    virtual void Hide(bool redraw);
    virtual float GetFloatValue() const { return m_fValue; }
    virtual void SetFloatValue(float value) { m_fValue = value; }
    virtual float GetFloatMin() const { return m_fMin; }
    virtual void SetFloatMin(float value) { m_fMin = value; }
    virtual float GetFloatMax() const { return m_fMax; }
    virtual void SetFloatMax(float value) { m_fMax = value; }
    virtual int32_t GetValue() const { return m_iValue; }
    virtual void SetValue(int32_t value, bool) { m_iValue = value; }
    virtual int32_t GetMin() const { return m_iMin; }
    virtual void SetMin(int32_t value, bool) { m_iMin = value; }
    virtual int32_t GetMax() const { return m_iMax; }
    virtual void SetMax(int32_t value, bool) { m_iMax = value; }
    virtual const void* GetData() const { return nullptr; }
    virtual void SetData(const void*, bool) {}
    virtual int32_t GetProperty(int32_t) const { return 0; }
    virtual void SetProperty(int32_t, int32_t) {}
    virtual void DetachLayer() { m_pLayer = nullptr; }
    virtual void Reserved36a() {}
    virtual void Reserved36b() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Reserved39a() {}
    virtual void Reserved39b() {}
    virtual void DoKeyFocusGained() {}
    virtual void DoKeyFocusLost() {}
    virtual bool DoKeyDown(int32_t, int32_t, GuiModifiers) { return false; }
    // A held key repeats as if pressed again, unless a control says otherwise.
    virtual bool DoKeyRepeat(int32_t key, int32_t extra, GuiModifiers flags) { return DoKeyDown(key, extra, flags); }
    virtual bool DoKeyUp(int32_t, int32_t, GuiModifiers) { return false; }
    virtual bool DoChar(int32_t) { return false; }

    // Key-focus listener: the key-focus protocol.
    void OnFocusGained(GuiKeyFocus* focus) override;
    void OnFocusLost(GuiKeyFocus* focus) override;
    bool OnKeyDown(GuiKeyFocus* focus, int32_t key, int32_t extra, GuiModifiers flags) override;
    bool OnKeyRepeat(GuiKeyFocus* focus, int32_t key, int32_t extra, GuiModifiers flags) override;
    bool OnKeyUp(GuiKeyFocus* focus, int32_t key, int32_t extra, GuiModifiers flags) override;
    bool OnChar(GuiKeyFocus* focus, int32_t character) override;
    bool HitTest(int32_t screenX, int32_t screenY) override;
    using GuiKeyListener::OnChar;
    using GuiKeyListener::OnKeyDown;
    using GuiKeyListener::OnKeyUp;

    // ---- non-virtual operations ----
    void Enable(bool redraw);
    void Disable(bool redraw);
    bool HasKeyFocus() const;
    void SetKeyFocus(int32_t index);
    void ReleaseKeyFocus();
    void ReleaseKeyFocusOf(const GuiKeyFocusListener* holder);
    void SetHighlightWidth(int32_t width);
    void ApplyCursor();
    bool ControlToScreen(GuiPoint* point) const;
    // 1.0 within 100 ms of the previous call (or when the clock went back),
    // else 50 / min(elapsed, 1600).
    float GetDragSpeedFactor();

    // Owner-side accessors.
    void SetListener(GuiControlListener* listener) { m_pListener = listener; }
    GuiControlListener* GetListener() const { return m_pListener; }
    void SetLayer(GuiWindowLayer* layer) { m_pLayer = layer; }
    GuiWindowLayer* GetLayer() const { return m_pLayer; }
    const GuiRect& GetRect() const { return m_rect; }
    const GuiRect& GetHaloRect() const { return m_haloRect; }
    int32_t GetTag() const { return m_iTag; }
    int32_t GetIndex() const { return m_iIndex; }
    void SetIndex(int32_t index) { m_iIndex = index; }
    bool IsCreated() const { return m_bCreated; }
    bool IsShown() const { return m_bShown; }
    bool IsEnabled() const { return m_bEnabled; }
    int32_t GetCursor() const { return m_iCursor; }
    void SetCursor(int32_t index) { m_iCursor = index; }
    void SetHighlightColor(uint32_t argb) { m_uHighlightColor = argb; }
    bool IsDragOver() const { return m_bDragOver; }
    void SetDragOver(bool over) { m_bDragOver = over; }
    bool IsGestureRunning() const { return m_bGestureRunning; }

protected:
    // Screen to control coordinates through the layer; false without a layer.
    bool ScreenToControl(int32_t* x, int32_t* y) const;
    // Takes the capture for this control (its layer's window) and applies its cursor.
    void BeginCapture();
    // Releases the capture when this control holds it.
    void EndCapture();
    // A release that ends a drag: when this control holds the capture, the
    // listener's OnControlMouseUp (its answer unused), then the capture goes;
    // true. False when it does not hold it.
    bool EndCaptureWithMouseUp(int32_t x, int32_t y, GuiModifiers flags);
    bool HoldsCapture() const;
    // Balanced gestures: one OnControlEndEdit per OnControlBeginEdit.
    void BeginEdit();
    void EndEdit();
    void ReportValue(int32_t value);
    // The end of a derived Create: rectangle (and halo rectangle), tag and
    // index set; enabled, created and dirty.
    void FinishCreate(const GuiRect& rect, int32_t tag, int32_t index);

    GuiRect m_rect;
    GuiRect m_haloRect;
    int32_t m_iTag = 0;
    int32_t m_iIndex = 0;
    GuiControlListener* m_pListener = nullptr;
    GuiWindowLayer* m_pLayer = nullptr;
    float m_fValue = 0.0f;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    int32_t m_iValue = 0;
    int32_t m_iMin = 0;
    int32_t m_iMax = 1;
    bool m_bCreated = false;
    bool m_bShown = false;
    bool m_bEnabled = false;
    bool m_bFocusable = false;
    bool m_bDirty = true;
    bool m_bErasePending = false;
    int32_t m_iCursor = -1;
    uint32_t m_uHighlightColor = 0xFFBDFF00u;
    int32_t m_iKeyFocusIndex = -1;
    float m_fDisabledOpacity = 0.5f;
    uint32_t m_uLastDragTime = 0;
    int32_t m_iHaloWidth = 0;
    bool m_bDragOver = false;
    bool m_bGestureRunning = false;
};
