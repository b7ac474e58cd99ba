/*
 * Holds one list row's text and flags; each setter marks the row dirty only when the value really
 * changes. The list's partial repaint relies on that dirty mark. Text is stored cut to kTextLimit
 * characters, and GetText copies it out with a terminator. Every method except SetFlag50 takes
 * UiLock.
 */
#include "gui/GuiListItem.h"

#include <algorithm>
#include <cstring>

#include "platform/Locks.h"

void GuiListItem::SetText(const char* text)
{
    UiLock lock;
    // strnlen stops at the first null or at kTextLimit, so a longer or unterminated input is cut
    // to 256 characters. Null text becomes empty.
    const std::string next = text ? std::string(text, strnlen(text, kTextLimit)) : std::string();
    if (next == m_text)
        return;
    m_text = next;
    dirty = true;
}

char* GuiListItem::GetText(char* buffer, int32_t size) const
{
    UiLock lock;
    if (!buffer || size < 1)
        return nullptr;
    // With size 10 at most 9 characters are copied, leaving room for the terminator.
    const size_t n = std::min(m_text.size(), static_cast<size_t>(std::min(size - 1, kTextLimit)));
    std::memcpy(buffer, m_text.data(), n);
    buffer[n] = '\0';
    return buffer;
}

namespace {

// Equal values return early, so repeated setters leave dirty alone.
void Store(bool& field, bool value, bool& dirty)
{
    if (field == value)
        return;
    field = value;
    dirty = true;
}

}  // namespace

void GuiListItem::SetSelectable(bool value)
{
    UiLock lock;
    Store(selectable, value, dirty);
}

void GuiListItem::SetSelected(bool value)
{
    UiLock lock;
    Store(selected, value, dirty);
}

void GuiListItem::SetFlag1(bool value)
{
    UiLock lock;
    Store(drawn, value, dirty);
}

void GuiListItem::SetFlag50(bool value)
{
    Store(outline, value, dirty);
}
