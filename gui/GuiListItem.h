#pragma once
// One row of a list control: a line of text with the flags the list paints
// and selects by. The list owns its rows; the owner's user value and user
// data ride along untouched.

#include <cstdint>
#include <string>

class GuiListItem {
public:
    static constexpr int32_t kTextLimit = 256;

    GuiListItem() = default;
    GuiListItem(const GuiListItem&) = delete;
    GuiListItem& operator=(const GuiListItem&) = delete;

    // Replaces the text (cut to 256 characters) when it differs; the row becomes dirty.
    void SetText(const char* text);
    // The text into buffer, cut to size - 1 characters (at most 256) and
    // always terminated; null without a buffer or room.
    char* GetText(char* buffer, int32_t size) const;
    const std::string& Text() const { return m_text; }

    // Each marks the row dirty only when the value changes.
    void SetSelectable(bool selectable);
    void SetSelected(bool selected);
    // The drawn flag: a row with it cleared leaves its slot empty.
    void SetFlag1(bool drawn);
    // The outline flag: the skinned lists frame such a row.
    void SetFlag50(bool outline);

    bool selectable = true;
    bool drawn = true;
    bool selected = false;
    int32_t userValue = 0;
    void* userData = nullptr;  // the owner's; never freed by the list
    bool dirty = true;
    int32_t index = 0;
    bool outline = false;

private:
    std::string m_text;
};
