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

#include "gui/GuiControl.h"

class GuiBitmap;

// Which segments show a key and which bit of their state it sets.
struct GuiKeyMapEntry {
    int32_t segmentA = -1;
    int32_t segmentB = -1;  // -1: none
    int32_t bit = 1;        // 1, 2 or 4
    int32_t reserved = 0;
};

struct GuiKeyboardParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: the keys bitmap's width
    int32_t height = 0;  // 0: the keys bitmap's height / 8
    GuiBitmap* background = nullptr;  // not used by the keyboard
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t reserved = 0;
    GuiBitmap* keys = nullptr;  // 8 whole-keyboard frames, one under the other
    int32_t keyCount = 0;
    int32_t segmentCount = 0;
    const GuiRect* segments = nullptr;  // left and right edges in control coordinates
    const GuiKeyMapEntry* keyMap = nullptr;
    const uint8_t* hitMap = nullptr;  // width x height key indexes, 0xFF none; null: the hit-test function
    int32_t baseNote = 0;
};

class GuiKeyboard : public GuiControl {
public:
    static constexpr uint8_t kNoKey = 0xFF;
    using HitTest = std::function<uint8_t(int32_t x, int32_t y)>;

    GuiKeyboard() = default;
    ~GuiKeyboard() override;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Destroy() override;
    // Repaints the segments that need it and asks the layer to redraw only
    // the changed extent.
    void Update(bool force, bool immediate) override;
    void Paint(GuiDrawContext* dc) override;
    // Lights (bit 31 set) or clears one note; notes outside the keyboard change nothing.
    void SetValue(int32_t value, bool redraw) override;

    // A null record or one without keys bitmap fails (the control stays uncreated).
    virtual bool Create(const GuiKeyboardParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    // The current key from a control point (kNoKey outside).
    virtual void UpdateKeyUnderPoint(int32_t x, int32_t y);
    virtual void SetKeyHitTest(HitTest hitTest);

    uint8_t KeyAt(int32_t x, int32_t y) const;
    uint32_t GetSegmentState(int32_t segment) const;
    // The layer-coordinate extent of the last paint.
    const GuiRect& GetChangedExtent() const { return m_changed; }

protected:
    GuiKeyboardParam m_param;
    uint8_t m_currentKey = kNoKey;
    uint8_t m_previousKey = kNoKey;
    std::vector<uint32_t> m_segmentStates;  // bits 0-2 combination, bit 31 needs drawing
    GuiRect m_changed;
    HitTest m_hitTest;
};
