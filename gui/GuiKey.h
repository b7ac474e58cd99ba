#pragma once
// Keyboard routing: the process-wide key object (the current key listener,
// counted like the mouse object) and each window's key focus, which hands
// typed keys to one key-focus listener (text entry). There is no hidden edit
// window: the key focus records its listener, and the window back-end gives
// the window the keyboard.

#include <cstdint>

#include "gui/GuiListeners.h"

// The key codes a focused control receives (GuiKeyFocus::MapKeyCode): the
// arrows moved to 28..31, the other Windows virtual-key codes unchanged.
enum GuiKeyCode : int32_t {
    kGuiKeyEscape = 27,
    kGuiKeyLeft = 28,
    kGuiKeyRight = 29,
    kGuiKeyUp = 30,
    kGuiKeyDown = 31,
    kGuiKeySpace = 32,
    kGuiKeyDelete = 127,
    kGuiKeyNumPadPlus = 107,
    kGuiKeyNumPadMinus = 109,
};

// What stands in for a hidden edit window that holds the keyboard for a key
// listener (the character LCD's in-place editor): while it holds the
// keyboard of its window, that window hands it its keys, and it forwards
// them to the key object.
class GuiKeySink {
public:
    virtual ~GuiKeySink() = default;
    virtual int32_t SendKeyFocusEnd() = 0;
    virtual int32_t SendKeyDown(int32_t code, int32_t extra) = 0;
    virtual int32_t SendKeyUp(int32_t code, int32_t extra) = 0;
    virtual int32_t SendChar(int32_t character, int32_t extra) = 0;
};

class GuiKey {
public:
    GuiKey() = default;
    virtual ~GuiKey() = default;
    GuiKey(const GuiKey&) = delete;
    GuiKey& operator=(const GuiKey&) = delete;

    // Each forwards to the current listener; false without one.
    virtual bool KeyDown(int32_t code, int32_t extra);
    virtual bool KeyUp(int32_t code, int32_t extra);
    virtual bool Char(int32_t code, int32_t extra);
    // Tells the current listener OnKeyFocusLost and clears it.
    virtual void Release();

    // Nothing when the listener is current already; otherwise a sink that
    // holds the keyboard loses it (DropSinkFocus), the listener becomes
    // current, the window gets the keyboard (through the sink when one is
    // given), and the listener is told OnKeyFocusGained (the previous one is
    // not told).
    void SetFocus(GuiKeyListener* listener, uint64_t window, GuiKeySink* sink = nullptr);
    // Clears the current listener without telling it.
    void ReleaseFocus();
    GuiKeyListener* GetListener() const { return m_pListener; }

    // The sink holding the keyboard of that window; null when none does.
    GuiKeySink* GetSink(uint64_t window) const;
    // The keyboard went elsewhere: a sink holding it loses it and is told
    // (SendKeyFocusEnd, which releases the current listener with notice);
    // its window stops taking keys.
    void DropSinkFocus();
    // A sink going away is forgotten without notice; its window stops taking keys.
    void ForgetSink(const GuiKeySink* sink);

private:
    GuiKeyListener* m_pListener = nullptr;
    GuiKeySink* m_pSink = nullptr;
    uint64_t m_sinkWindow = 0;
};

bool GuiAcquireKey();
bool GuiReleaseKey();
GuiKey* GuiGetKey();
// The sink holding the keyboard of that window, through the key object; null without either.
GuiKeySink* GuiGetKeySink(uint64_t window);

// A window's key focus.
class GuiKeyFocus {
public:
    GuiKeyFocus() = default;
    virtual ~GuiKeyFocus() = default;
    GuiKeyFocus(const GuiKeyFocus&) = delete;
    GuiKeyFocus& operator=(const GuiKeyFocus&) = delete;

    // The window's keyboard events while a listener is set. Results are 0
    // when the listener took the key, -1 otherwise.
    virtual int32_t OnSetFocusMessage();
    // Also makes the window stop taking keys (they reach the host's window),
    // except while SetFocus hands the keyboard to another listener.
    virtual int32_t OnKillFocusMessage();
    // vk: the Windows virtual-key code; mapped Left 28, Right 29, Up 30,
    // Down 31, Delete 127. Shift (16) and Ctrl (17) alone are dropped on key
    // down (key up delivers them); auto-repeats go to OnKeyRepeat.
    virtual int32_t OnKeyDownMessage(int32_t vk, GuiModifiers flags, bool repeat);
    virtual int32_t OnKeyUpMessage(int32_t vk, GuiModifiers flags);
    // Characters 32..127 only.
    virtual int32_t OnCharMessage(int32_t character);

    // False when either is null. The same listener: takes the keyboard back
    // when it lost it, true. Another: the old listener loses the focus and is
    // cleared, the new one becomes current and gets the keyboard
    // (OnFocusGained).
    bool SetFocus(GuiKeyFocusListener* listener, uint64_t parent);
    // The listener (if any) is cleared and told OnFocusLost; the window hands
    // the keyboard back to its parent when it still holds it.
    void Release();
    GuiKeyFocusListener* GetListener() const { return m_pListener; }
    bool HasFocus() const { return m_bHasFocus; }

    static int32_t MapKeyCode(int32_t vk);

private:
    GuiKeyFocusListener* m_pListener = nullptr;
    bool m_bHasFocus = false;
    uint64_t m_parent = 0;  // the window that gets the keyboard; 0 while idle
    bool m_bSwitching = false;  // SetFocus is moving the focus to another listener
};
