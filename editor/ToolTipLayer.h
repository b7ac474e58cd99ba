#pragma once
// The small layer over everything else that shows a two-line box: a
// parameter's name and value while a control moves, or the names of two
// jacks. It draws only what it is given; the editor decides what, where and
// when. It takes no mouse or key input.

#include <array>
#include <cstdint>
#include <string>

#include "gui/GuiWindowLayer.h"

namespace pelm::synth {

class ToolTipLayer : public GuiWindowLayer {
public:
    static constexpr int32_t kLineCapacity = 32;  // bytes of a line, terminator included
    static constexpr int32_t kMaxWidthInChars = 32;

    ToolTipLayer(std::string fontFamily, uint32_t backgroundColor, uint32_t textColor);

    // Both lines empty, a first redraw due.
    bool OnCreate() override;

    // Line 0 or 1 gets text, cut to 31 bytes; with redraw the box is marked
    // for the next tick. Other lines are ignored.
    virtual void SetLine(int32_t line, const char* text, bool redraw);
    virtual void SetDirty(bool dirty) { m_bDirty = dirty; }
    // Nothing while frozen; else a pending redraw or a dirty box is drawn once.
    virtual void Tick(int32_t elapsedMs);
    // The box: a two-pixel frame in the text colour round a box of the
    // background colour, with the two lines; a box that would come nearer
    // the picture's right edge than the scaled copy keeps whole moves the
    // layer left to end that far inside it.
    virtual void Draw();

    // The box width in characters, at most 32; a change marks the box.
    void SetWidthInChars(int32_t chars, bool redraw);
    // The box width the longer of the two texts gives, uncapped (null:
    // absent; both null: the present width in characters).
    int32_t MeasureWidth(const char* line1, const char* line2) const;
    int32_t GetBoxWidth() const;
    int32_t GetBoxHeight() const;
    void SetFrozen(bool frozen) { m_bFrozen = frozen; }
    // A redraw on the next tick, or at once.
    void RequestRedraw(bool now);

    const char* GetLine(int32_t line) const;
    int32_t GetWidthInChars() const { return m_iWidthInChars; }
    bool IsDirty() const { return m_bDirty; }
    bool IsRedrawPending() const { return m_bRedrawPending; }
    bool IsFrozen() const { return m_bFrozen; }
    const std::string& GetFontFamily() const { return m_fontFamily; }
    int32_t GetFontSize() const { return m_iFontSize; }

private:
    uint32_t m_uBackgroundColor;
    uint32_t m_uTextColor;
    std::string m_fontFamily;
    int32_t m_iFontSize = 22;
    int32_t m_iNarrowing = 4;  // a character advances font size - narrowing pixels
    std::array<std::array<char, kLineCapacity>, 2> m_lines{};
    int32_t m_iMarginLeft = 6, m_iMarginTop = 6, m_iMarginRight = 6, m_iMarginBottom = 6;
    bool m_bDirty = false;
    bool m_bRedrawPending = false;
    bool m_bFrozen = false;
    int32_t m_iWidthInChars = kMaxWidthInChars;
};

}  // namespace pelm::synth
