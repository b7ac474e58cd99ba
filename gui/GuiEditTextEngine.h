#pragma once
// The text entry engine of a single-line field: the text being typed, the
// caret, the selection, the key table, mouse selection, the blinking caret,
// and its own drawing. It reports everything through its listener (the field
// that owns it) and never touches the clipboard or the key focus itself.
//
// Positions are character indexes 0 .. length; the selection is start ..
// end - 1 and there is none while end <= start (it then sits collapsed at the
// caret). Key codes are those of the key focus: Backspace 8, Enter 13,
// Escape 27, Left 28, Right 29, Up 30 (to the start), Down 31 (to the end),
// Delete 127, letters as upper-case ASCII; flags 1 Shift, 2 Ctrl, 4 Alt.

#include <cstdint>
#include <memory>
#include <string>

#include "gui/GuiGeometry.h"

class GuiBitmap;
class GuiDrawContext;
class GuiEditTextEngine;
class GuiOffscreenContext;

// A proportional font: a glyph strip (the field writes its own strip into
// it), 128 values the field does not read, then the width of each character
// code 0..127.
struct GuiProportionalFont {
    GuiBitmap* glyphs = nullptr;
    int32_t values[128] = {};
    int32_t widths[128] = {};
};

// A glyph-width table shared by text fields, lists and text buttons: the
// proportional font, then the glyph height, the font size a text button draws
// its label at, and a font family (empty until a list names one).
struct GuiGlyphWidthTable : GuiProportionalFont {
    int32_t glyphHeight = 0;
    int32_t fontSize = 0;
    std::string fontFamily;
};

// What the engine reports; every operation does nothing by default.
class GuiEditTextEngineListener {
public:
    virtual ~GuiEditTextEngineListener() = default;

    virtual void OnTextChanged(GuiEditTextEngine*) {}
    virtual void OnCaretMoved(GuiEditTextEngine*, int32_t) {}
    virtual void OnSelectionChanged(GuiEditTextEngine*, int32_t, int32_t) {}
    virtual void OnNeedsRedraw(GuiEditTextEngine*) {}
    virtual void OnEnter(GuiEditTextEngine*, GuiModifiers) {}
    virtual void OnEscape(GuiEditTextEngine*, GuiModifiers) {}
    virtual void OnCut(GuiEditTextEngine*, const std::string&) {}
    virtual void OnCopy(GuiEditTextEngine*, const std::string&) {}
    virtual void OnPaste(GuiEditTextEngine*, GuiModifiers) {}
};

class GuiEditTextEngine {
public:
    static constexpr uint32_t kDefaultSelectionColor = 0xFF3F3F7Fu;
    static constexpr uint32_t kDefaultCaretColor = 0xFFFFFFFFu;

    // capacity: room reserved for the text (nothing limits it but the limit flag).
    GuiEditTextEngine(GuiEditTextEngineListener* listener, int32_t capacity);
    virtual ~GuiEditTextEngine();
    GuiEditTextEngine(const GuiEditTextEngine&) = delete;
    GuiEditTextEngine& operator=(const GuiEditTextEngine&) = delete;

    // A typed character: codes 32..126 only, and only accepted ones; replaces
    // the selection; stops at the limit while the limit flag is set.
    virtual void InsertChar(int32_t c);

    // The key table; keys outside 8..127 are ignored.
    void HandleKey(int32_t key, GuiModifiers flags);
    // The whole text; caret and a collapsed selection at its end.
    void SetText(const char* text);
    // 0 <= p <= length, else ignored.
    void SetCaret(int32_t p);
    // Ignored when unchanged or unless 0 <= start < length and start < end <= length.
    void SetSelection(int32_t start, int32_t end);
    // Null or empty accepts every character.
    void SetAcceptedChars(const char* chars);
    void SetGlyphFont(GuiBitmap* strip, uint32_t selectionColor, uint32_t caretColor, int32_t glyphWidth,
                      int32_t glyphHeight, int32_t limit);
    void SetFont(int32_t boxWidth, int32_t boxHeight, uint32_t selectionColor, uint32_t caretColor,
                 const std::string& family, int32_t size);

    // Mouse selection; x in the engine's box.
    void MouseDown(int32_t x);
    void MouseDrag(int32_t x);
    void MouseUp() { m_iDragAnchor = -1; }
    // Advances the caret blink by the clock's time since the previous tick.
    void Tick();
    // Draws text, selection and caret into the box at (x, y) of the context.
    void Draw(GuiDrawContext* dc, int32_t x, int32_t y, int32_t width, int32_t height);

    const std::string& GetText() const { return m_text; }
    int32_t GetLength() const { return static_cast<int32_t>(m_text.size()); }
    int32_t GetCaret() const { return m_iCaret; }
    int32_t GetSelectionStart() const { return m_iSelStart; }
    int32_t GetSelectionEnd() const { return m_iSelEnd; }
    bool HasSelection() const { return m_iSelEnd > m_iSelStart; }
    std::string GetSelectedText() const;
    bool IsCaretVisible() const { return m_iBlink >= 500; }
    int32_t GetBlink() const { return m_iBlink; }
    int32_t GetLimit() const { return m_iLimit; }
    bool GetLimitFlag() const { return m_bLimit; }
    void SetLimitFlag(bool on) { m_bLimit = on; }
    void SetLimit(int32_t limit) { m_iLimit = limit; }
    // 0 left, 1 centre, 2 right; used with a proportional font record.
    void SetAlignment(int32_t alignment) { m_iAlignment = alignment; }
    int32_t GetAlignment() const { return m_iAlignment; }
    void SetProportional(bool on, const GuiProportionalFont* font);
    void SetTextColor(uint32_t argb) { m_uTextColor = argb; }
    uint32_t GetTextColor() const { return m_uTextColor; }
    void SetCaretColor(uint32_t argb) { m_uCaretColor = argb; }
    uint32_t GetCaretColor() const { return m_uCaretColor; }
    void SetSelectionColor(uint32_t argb) { m_uSelectionColor = argb; }
    void SetFontSize(int32_t size);
    int32_t GetFontSize() const { return m_iFontSize; }
    const std::string& GetFontFamily() const { return m_fontFamily; }
    bool IsMeasured() const { return m_bMeasured; }
    int32_t GetPitch() const { return m_iPitch; }
    int32_t GetTextStart() const { return m_iTextStart; }
    // Sum of the proportional widths of the text; 0 without a font record.
    int32_t TextWidth() const;

private:
    int32_t PositionOf(int32_t x) const;
    void DeleteSelection();
    // Sets the selection fields, reporting when they change.
    void ApplySelection(int32_t start, int32_t end);
    void MoveCaret(int32_t p);
    void Measure(GuiDrawContext* dc, float size);
    void DrawSelectedTextInverted(GuiOffscreenContext* surface, int32_t width, int32_t height, float size);
    void Redraw();
    void KeyLeftRight(bool right, bool shift);

    GuiEditTextEngineListener* m_pListener = nullptr;
    std::string m_text;
    std::string m_accepted;  // empty: every character
    int32_t m_iCaret = 0;
    int32_t m_iSelStart = 0;
    int32_t m_iSelEnd = 0;
    int32_t m_iDragAnchor = -1;
    int32_t m_iLimit = 0;
    int32_t m_iBlink = 0;
    uint32_t m_uLastTick = 0;
    bool m_bTicked = false;
    uint32_t m_uSelectionColor = kDefaultSelectionColor;
    uint32_t m_uCaretColor = kDefaultCaretColor;
    uint32_t m_uTextColor = 0xFFFFFFFFu;
    bool m_bProportional = false;
    const GuiProportionalFont* m_pFont = nullptr;
    int32_t m_iAlignment = 0;
    bool m_bLimit = false;
    std::unique_ptr<GuiOffscreenContext> m_pSurface;
    // The selection drawn apart, for a field whose selection has its text's colour.
    std::unique_ptr<GuiOffscreenContext> m_pSelectionSurface;
    int32_t m_iBoxWidth = 0;
    int32_t m_iBoxHeight = 0;
    std::string m_fontFamily;
    int32_t m_iFontSize = 8;
    bool m_bMeasured = false;
    float m_fMeasuredSize = 0.0f;
    int32_t m_iTextStart = 0;
    int32_t m_iPitch = 0;
    int32_t m_iDrawShift = 0;  // how far the last drawing moved the text right (alignment)
};
