#include "gui/GuiKey.h"

#include "platform/Locks.h"
#include "gui/GuiSystem.h"
#include "platform/WindowBackend.h"

namespace {

GuiKey* g_key = nullptr;
int32_t g_keyUses = 0;

void GiveKeyboard(uint64_t window)
{
    if (window == 0)
        return;
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
        backend->TakeFocus(window);
}

void ReturnKeyboard(uint64_t window)
{
    if (window == 0)
        return;
    if (pelm::platform::WindowBackend* backend = pelm::platform::GetWindowBackend())
        backend->ReturnFocus(window);
}

}  // namespace

bool GuiAcquireKey()
{
    if (!g_key)
        g_key = new GuiKey();
    ++g_keyUses;
    return g_key != nullptr;
}

bool GuiReleaseKey()
{
    if (g_keyUses <= 0)
        return false;
    if (--g_keyUses == 0) {
        delete g_key;
        g_key = nullptr;
    }
    return true;
}

GuiKey* GuiGetKey()
{
    return g_key;
}

GuiKeySink* GuiGetKeySink(uint64_t window)
{
    return g_key ? g_key->GetSink(window) : nullptr;
}

bool GuiKey::KeyDown(int32_t code, int32_t extra)
{
    return m_pListener && m_pListener->OnKeyDown(this, code, extra);
}

bool GuiKey::KeyUp(int32_t code, int32_t extra)
{
    return m_pListener && m_pListener->OnKeyUp(this, code, extra);
}

bool GuiKey::Char(int32_t code, int32_t extra)
{
    return m_pListener && m_pListener->OnChar(this, code, extra);
}

void GuiKey::Release()
{
    GuiKeyListener* listener = m_pListener;
    m_pListener = nullptr;
    if (listener)
        listener->OnKeyFocusLost(this);
}

void GuiKey::SetFocus(GuiKeyListener* listener, uint64_t window, GuiKeySink* sink)
{
    if (listener == m_pListener)
        return;
    // The keyboard leaves a sink before the listener changes, so its notice
    // reaches the listener it belonged to.
    DropSinkFocus();
    m_pListener = listener;
    if (sink && window != 0) {
        m_pSink = sink;
        m_sinkWindow = window;
    }
    GiveKeyboard(window);
    if (listener)
        listener->OnKeyFocusGained(this);
}

GuiKeySink* GuiKey::GetSink(uint64_t window) const
{
    return m_pSink && window != 0 && window == m_sinkWindow ? m_pSink : nullptr;
}

void GuiKey::DropSinkFocus()
{
    GuiKeySink* sink = m_pSink;
    const uint64_t window = m_sinkWindow;
    m_pSink = nullptr;
    m_sinkWindow = 0;
    if (!sink)
        return;
    // Typing into the sink is over: the host's window gets its keys back
    // (whoever takes the keyboard next takes it again).
    ReturnKeyboard(window);
    sink->SendKeyFocusEnd();
}

void GuiKey::ForgetSink(const GuiKeySink* sink)
{
    if (sink && sink == m_pSink) {
        ReturnKeyboard(m_sinkWindow);
        m_pSink = nullptr;
        m_sinkWindow = 0;
    }
}

void GuiKey::ReleaseFocus()
{
    m_pListener = nullptr;
}

int32_t GuiKeyFocus::MapKeyCode(int32_t vk)
{
    switch (vk) {
    case 37: return 28;
    case 39: return 29;
    case 38: return 30;
    case 40: return 31;
    case 46: return 127;
    default: return vk;
    }
}

int32_t GuiKeyFocus::OnSetFocusMessage()
{
    m_bHasFocus = true;
    if (m_pListener)
        m_pListener->OnFocusGained(this);
    return 0;
}

int32_t GuiKeyFocus::OnKillFocusMessage()
{
    m_bHasFocus = false;
    // Nobody in the window types now: keys go to the host's window again,
    // unless SetFocus is only handing the keyboard to another listener.
    if (!m_bSwitching)
        ReturnKeyboard(m_parent);
    if (m_pListener)
        m_pListener->OnFocusLost(this);
    return 0;
}

int32_t GuiKeyFocus::OnKeyDownMessage(int32_t vk, GuiModifiers flags, bool repeat)
{
    if (!m_pListener)
        return -1;
    const int32_t code = MapKeyCode(vk);
    if (repeat)
        return m_pListener->OnKeyRepeat(this, code, 0, flags) ? 0 : -1;
    if (vk == 16 || vk == 17)
        return -1;
    return m_pListener->OnKeyDown(this, code, 0, flags) ? 0 : -1;
}

int32_t GuiKeyFocus::OnKeyUpMessage(int32_t vk, GuiModifiers flags)
{
    if (!m_pListener)
        return -1;
    return m_pListener->OnKeyUp(this, MapKeyCode(vk), 0, flags) ? 0 : -1;
}

int32_t GuiKeyFocus::OnCharMessage(int32_t character)
{
    if (!m_pListener || character < 32 || character > 127)
        return -1;
    return m_pListener->OnChar(this, character) ? 0 : -1;
}

bool GuiKeyFocus::SetFocus(GuiKeyFocusListener* listener, uint64_t parent)
{
    UiLock lock;
    if (!listener || parent == 0)
        return false;
    // A text field taking the keyboard takes it from a sink too.
    if (g_key)
        g_key->DropSinkFocus();
    if (listener == m_pListener) {
        if (!m_bHasFocus && m_parent != 0) {
            GiveKeyboard(m_parent);
            OnSetFocusMessage();
        }
        return true;
    }
    // The old listener loses the keyboard first, then the new one takes it.
    // The window keeps the keyboard meanwhile, even when the old listener
    // releases the key focus while it is told.
    m_bSwitching = true;
    if (m_bHasFocus)
        OnKillFocusMessage();
    m_bSwitching = false;
    m_pListener = listener;
    m_parent = parent;
    GiveKeyboard(parent);
    OnSetFocusMessage();
    return true;
}

void GuiKeyFocus::Release()
{
    UiLock lock;
    GuiKeyFocusListener* listener = m_pListener;
    if (!listener)
        return;
    const uint64_t window = m_parent;
    m_pListener = nullptr;
    m_parent = 0;
    m_bHasFocus = false;
    // Typing is over: the host's window gets its keyboard back.
    if (!m_bSwitching)
        ReturnKeyboard(window);
    listener->OnFocusLost(this);
}
