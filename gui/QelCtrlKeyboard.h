#pragma once
// The on-screen keyboard: the whole keyboard drawn 8 times in a strip, frame
// f showing key combination f (3 bits) pressed; the keyboard is painted in
// vertical segments, each showing the combination of the (up to three) keys
// drawn in it. Notes are reported as the mouse presses them ((base + key) |
// 0x80000000) and releases them (base + key); a slide presses the new key
// before releasing the old one. Gestures are balanced: OnControlBeginEdit
// when the first key is reached, OnControlEndEdit once when the capture ends,
// none at all for a press that never reached a key. The owner lights keys
// with SetValue, from these reports and from incoming notes alike.

#include <cstdint>
#include <functional>
#include <vector>

#include "gui/QelControl.h"

class CQelBmp;

// Which segments show a key and which bit of their state it sets.
struct QelKeyMapEntry {
    int32_t segmentA = -1;
    int32_t segmentB = -1;  // -1: none
    int32_t bit = 1;        // 1, 2 or 4
    int32_t reserved = 0;
};

struct QelKeyboardParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the keys bitmap's width
    int32_t height = 0;  // 0: the keys bitmap's height / 8
    CQelBmp* background = nullptr;  // not used by the keyboard
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t reserved = 0;
    CQelBmp* keys = nullptr;  // 8 whole-keyboard frames, one under the other
    int32_t keyCount = 0;
    int32_t segmentCount = 0;
    const QelRect* segments = nullptr;  // left and right edges in control coordinates
    const QelKeyMapEntry* keyMap = nullptr;
    const uint8_t* hitMap = nullptr;  // width x height key indexes, 0xFF none; null: the hit-test function
    int32_t baseNote = 0;
};

class CQelCtrlKeyboard : public CQelControl {
public:
    static constexpr uint8_t kNoKey = 0xFF;
    using HitTest = std::function<uint8_t(int32_t x, int32_t y)>;

    CQelCtrlKeyboard() = default;
    ~CQelCtrlKeyboard() override;

    bool OnLButtonDown(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnLButtonDblClk(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnLButtonUp(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    bool OnMouseMove(CQelMouse* mouse, int32_t x, int32_t y, QelCtrlFlags flags) override;
    void OnCaptureLost(CQelMouse* mouse) override;
    void Destroy() override;
    // Repaints the segments that need it and asks the layer to redraw only
    // the changed extent.
    void Update(bool force, bool immediate) override;
    void Paint(CQelDrawContext* dc) override;
    // Lights (bit 31 set) or clears one note; notes outside the keyboard change nothing.
    void SetValue(int32_t value, bool redraw) override;

    // A null record or one without keys bitmap fails (the control stays uncreated).
    virtual bool Create(const QelKeyboardParam* param, int32_t tag, int32_t index);
    using CQelControl::Create;
    // The current key from a control point (kNoKey outside).
    virtual void UpdateKeyUnderPoint(int32_t x, int32_t y);
    virtual void SetKeyHitTest(HitTest hitTest);

    uint8_t KeyAt(int32_t x, int32_t y) const;
    uint32_t GetSegmentState(int32_t segment) const;
    // The layer-coordinate extent of the last paint.
    const QelRect& GetChangedExtent() const { return m_changed; }

protected:
    QelKeyboardParam m_param;
    uint8_t m_currentKey = kNoKey;
    uint8_t m_previousKey = kNoKey;
    std::vector<uint32_t> m_segmentStates;  // bits 0-2 combination, bit 31 needs drawing
    QelRect m_changed;
    HitTest m_hitTest;
};
