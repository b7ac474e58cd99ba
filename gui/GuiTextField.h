#pragma once
// A single-line text field. Not editing, it shows a text its owner sets and
// works as a value control: a vertical drag or the arrow keys change an
// integer value that it reports like a knob. Editing, it hands mouse and keys
// to its text engine and reports the entered text on Enter with
// OnControlDataChanged; Escape, the owner's EndEdit and (unless told
// otherwise) losing the key focus end editing without a report.
//
// Three kinds, by creation operation: Create makes a plain value field (step
// drags snapped to the step grid); CreateColored and CreateProportional make
// entry fields (drags scaled by coarse and fine factors and the drag speed,
// double-click to edit, halo 3, focusable), the latter with proportional
// glyph widths and an aligned text.
//
// Keys reach the field through its window's key focus: editing takes it (the
// window gets the keyboard), ending gives it back.

#include <cstdint>
#include <memory>
#include <string>

#include "gui/GuiControl.h"
#include "gui/GuiEditTextEngine.h"

class GuiBitmap;
class GuiOffscreenContext;

// The creation record of the three kinds; the plain one reads up to the back
// colour, the coloured one up to the reserved word after the drag factors.
struct GuiTextFieldParam {
    int32_t x = 0, y = 0;
    // 0: columns x glyph width (plain), + 1 (coloured); proportional: the
    // width of "W" x columns - 1 with a font record, else columns x glyph width + 1.
    int32_t width = 0;
    int32_t height = 0;  // 0: lines x glyph height
    GuiBitmap* glyphs = nullptr;      // 128-glyph strip; required
    GuiBitmap* background = nullptr;  // drawn behind the field when set
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t glyphWidth = 0;   // 0: the strip's width
    int32_t glyphHeight = 0;  // 0: a 128th of the strip's height
    int32_t lines = 1;
    int32_t columns = 1;
    int32_t minimum = 0, maximum = 0;
    int32_t dragStep = 0;
    int32_t reserved0 = 0;
    const void* reservedImage = nullptr;  // panels keep an inverted glyph strip here
    uint32_t selectionColor = 0;
    uint32_t backColor = 0;  // 0: none
    uint32_t caretColor = 0;
    float coarseDragFactor = 0.0f;
    float fineDragFactor = 0.0f;  // with Shift
    int32_t reserved1 = 0;
    int64_t proportional = 0;  // non-zero: the font record below is used
    GuiProportionalFont* font = nullptr;
    uint32_t textColor = 0;
};

class GuiTextField : public GuiControl, public GuiEditTextEngineListener {
public:
    GuiTextField();
    ~GuiTextField() override;

    // False (and uncreated) for a null record, no glyph strip, or fewer than
    // one column or line.
    bool Create(const GuiTextFieldParam* param, int32_t tag, int32_t index);
    bool CreateColored(const GuiTextFieldParam* param, int32_t tag, int32_t index);
    bool CreateProportional(const GuiTextFieldParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    void Destroy() override;

    // The shown text (const char*); while editing the engine's text as well.
    void SetData(const void* text, bool redraw) override;
    // The engine's text while editing, else the shown text.
    const void* GetData() const override;
    // Takes the key focus; false when already editing. Starts with the given
    // text or, for null, the shown text; caret at the end, nothing selected.
    bool BeginEdit(const char* text);
    // Ends editing without a report and gives the keyboard back.
    void EndEdit();
    bool IsEditing() const { return m_bEditing; }

    // Mouse: value gestures, the entry gestures, or the engine while editing.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // A right press is the listener's to take (a menu on the control); untaken, it passes on.
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    // Editing: command keys to the engine; not editing: arrows step the value.
    bool DoKeyDown(int32_t key, int32_t extra, GuiModifiers flags) override;
    bool DoChar(int32_t character) override;
    void DoKeyFocusLost() override;

    void Paint(GuiDrawContext* dc) override;
    void Erase(GuiDrawContext* dc) override;
    // Advances the caret blink while editing, then repaints when dirty.
    void Refresh(int32_t elapsedMs) override;

    // Engine reports.
    void OnNeedsRedraw(GuiEditTextEngine*) override { SetDirty(true); }
    void OnEnter(GuiEditTextEngine*, GuiModifiers) override;
    void OnEscape(GuiEditTextEngine*, GuiModifiers) override;
    void OnCut(GuiEditTextEngine*, const std::string& selected) override;
    void OnCopy(GuiEditTextEngine*, const std::string& selected) override;
    void OnPaste(GuiEditTextEngine*, GuiModifiers) override;

    // Owner settings.
    void SetFontName(const std::string& family);
    const std::string& GetFontName() const { return m_fontFamily; }
    // The text size of the field and of its engine (0 for the field: the glyph height).
    void SetFontSize(int32_t size);
    // The line pitch (also the shown text's size).
    void SetLineHeight(int32_t height);
    void SetTextColor(uint32_t argb);
    uint32_t GetTextColor() const { return m_uTextColor; }
    void SetCaretColor(uint32_t argb);
    void SetAlignment(int32_t alignment) { m_engine->SetAlignment(alignment); SetDirty(true); }
    void SetLimitFlag(bool on) { m_engine->SetLimitFlag(on); }
    void SetAcceptedChars(const char* chars) { m_engine->SetAcceptedChars(chars); }
    void SetDiscardOnFocusLoss(bool on) { m_bDiscardOnFocusLoss = on; }
    void SetDoubleClickEdits(bool on) { m_bDoubleClickEdits = on; }
    bool GetDoubleClickEdits() const { return m_bDoubleClickEdits; }
    void SetTextYOffset(int32_t offset) { m_iTextYOffset = offset; SetDirty(true); }
    void SetFocusable(bool on) { m_bFocusable = on; }
    bool IsFocusable() const { return m_bFocusable; }
    void SetDisabledOpacity(float opacity) { m_fDisabledOpacity = opacity; }
    const std::string& GetText() const { return m_text; }
    GuiEditTextEngine* GetEngine() const { return m_engine.get(); }
    int32_t GetGlyphWidth() const { return m_iGlyphWidth; }
    int32_t GetGlyphHeight() const { return m_iGlyphHeight; }
    int32_t GetColumns() const { return m_iColumns; }
    bool IsEntryMode() const { return m_bEntryMode; }

    // DrawText's code for an alignment of meaning (0 left, 1 centre, 2 right).
    static int32_t DrawTextAlignment(int32_t alignment);

protected:
    enum class Kind { Plain, Colored, Proportional };
    bool CreateKind(const GuiTextFieldParam* param, int32_t tag, int32_t index, Kind kind);
    // Editing ends; the focus is released when held (which gives the keyboard back).
    void StopEditing();
    // The press, drag and double-click of editing.
    bool EditingPress(int32_t x);
    // A focusable field takes the key focus (index 0); any other releases the window's.
    void TakeOrDropKeyFocus();
    // Copies text to the clipboard of the layer's window; false when it cannot.
    bool PutOnClipboard(const std::string& text);
    int32_t TextSize() const;
    void PaintBackground(GuiDrawContext* dc);

    GuiBitmap* m_pBmpChar = nullptr;
    GuiBitmap* m_pBackground = nullptr;
    int32_t m_iBackgroundX = 0, m_iBackgroundY = 0;
    int32_t m_iGlyphWidth = 1;
    int32_t m_iGlyphHeight = 1;
    int32_t m_iLines = 1, m_iColumns = 1;
    int32_t m_iDragStep = 1;
    uint32_t m_uSelectionColor = 0;
    uint32_t m_uBackColor = 0;
    uint32_t m_uCaretColor = 0;
    float m_fCoarseDragFactor = 0.0f, m_fFineDragFactor = 0.0f;
    bool m_bProportional = false;
    GuiProportionalFont* m_pFont = nullptr;
    uint32_t m_uTextColor = 0xFF000000u;
    std::string m_fontFamily = "Consolas";
    int32_t m_iFontSize = 0;  // 0: the glyph height (the line pitch)
    std::string m_text;
    bool m_bEntryMode = false;
    bool m_bEditing = false;
    bool m_bPressed = false;
    bool m_bDoubleClickEdits = true;
    bool m_bDiscardOnFocusLoss = true;
    int32_t m_iTextYOffset = 0;
    GuiPoint m_dragPoint{};
    int32_t m_iDragAccumulator = 0;
    float m_fDragAccumulator = 0.0f;
    int32_t m_iLastReported = 0;
    std::unique_ptr<GuiOffscreenContext> m_pSurface;
    std::unique_ptr<GuiEditTextEngine> m_engine;
};
