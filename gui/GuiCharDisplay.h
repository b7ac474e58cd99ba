#pragma once
// A one-line character display. Normally it shows its text in a monospaced
// font; its owner sets the text or lets it format a number. Dragged up or
// down it works as a value control: it reports begin edit, the pressed bit,
// the values of the drag and end edit, and never changes its own value.
//
// A double click opens an in-place editor over all columns: the characters
// are then drawn from a strip of 128 glyphs (glyph c at row c), glyph 0 is
// the blinking caret, typing overwrites, and Enter hands the edited text to
// the listener (OnControlDataChanged) while the editor stays open. The owner
// decides what the text becomes. While the editor is open the LCD holds its
// window's keyboard through a key sink (the stand-in for a hidden edit
// window) and takes the keys through the process-wide key object.

#include <cstdint>
#include <memory>

#include "gui/GuiControl.h"
#include "gui/GuiKey.h"

struct GuiCharDisplayParam {
    int32_t x = 0, y = 0;
    int32_t width = 1;
    int32_t height = 1;  // 0: the glyph height (strip height / 128)
    GuiBitmap* glyphs = nullptr;
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t reserved = 0;
    int32_t columns = 1;
    int32_t lines = 1;
    int32_t unused1 = 255, unused2 = 0;
    int32_t minimum = 0, maximum = 16383;
    int32_t step = 128;      // value change per pixel of vertical drag
    int32_t fineStep = 16;   // the same with Shift
    float floatMinimum = 0.0f, floatMaximum = 1.0f;
    float floatStep = 0.01f, fineFloatStep = 0.001f;  // not read
};

class GuiCharDisplay : public GuiControl, public GuiKeySink {
public:
    static constexpr int32_t kEditBufferSize = 1024;
    static constexpr int32_t kBlinkPeriodMs = 250;

    GuiCharDisplay() = default;
    ~GuiCharDisplay() override;

    // False for a null record, a record without glyph strip, or a text
    // buffer that cannot be made (fewer than one column or line).
    bool Create(const GuiCharDisplayParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    void SetTextColor(uint32_t argb, bool markDirty);

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    // The key object's listener operations (while the editor holds the keys).
    bool OnKeyDown(GuiKey* key, int32_t code, int32_t extra) override;
    bool OnChar(GuiKey* key, int32_t character, int32_t extra) override;
    void OnKeyFocusLost(GuiKey* key) override;
    using GuiControl::OnChar;
    using GuiControl::OnKeyDown;
    void Destroy() override;
    void Paint(GuiDrawContext* dc) override;
    // Drives the caret blink, then Update(false, true).
    void Refresh(int32_t elapsedMs) override;
    // The text becomes the value with six decimals, cut to the columns.
    void SetFloatValue(float value, bool markDirty);
    void SetFloatValue(float value) override { SetFloatValue(value, true); }
    // Stored unclamped; the text becomes the value in decimal, cut to the columns.
    void SetValue(int32_t value, bool markDirty) override;
    // A C string; at most `columns` characters are kept.
    void SetData(const void* text, bool markDirty) override;
    const void* GetData() const override { return m_text.get(); }
    // The key sink goes; the edit buffer stays.
    void DetachLayer() override;

    // The key sink: forwarded to the key object (characters 32..127 only); each answers 0.
    int32_t SendKeyFocusEnd() override;
    int32_t SendKeyDown(int32_t code, int32_t extra) override;
    int32_t SendKeyUp(int32_t code, int32_t extra) override;
    int32_t SendChar(int32_t character, int32_t extra) override;

    // State, for the owner and tests.
    const char* GetText() const { return m_text.get(); }
    bool IsEditing() const { return m_pEditBuffer != nullptr; }
    const char* GetEditText() const { return m_pEditBuffer.get(); }
    int32_t GetCaret() const { return m_iCaret; }
    bool HasSelection() const { return m_bSelectionActive; }
    int32_t GetSelectionStart() const { return m_iSelectionStart; }
    int32_t GetSelectionEnd() const { return m_iSelectionEnd; }
    bool IsCaretVisible() const { return m_iCaretVisible != 0; }
    bool HoldsKeySink() const { return m_bKeySink; }
    int32_t GetTextSize() const { return m_iTextSize; }

private:
    int32_t GlyphHeight() const;
    // The column whose left gap is nearest to a control x.
    int32_t ColumnAt(int32_t x) const;
    bool OpenKeySink();
    void CloseKeySink();
    void CloseEditor();
    void ShowCaret();
    void CaretRight();
    void MoveCaret(int32_t column);
    void DeleteSelection();
    void DeleteAt(int32_t index);
    void ReleaseKeyObject();

    GuiCharDisplayParam m_param;
    int32_t m_iGlyphWidth = 1;
    int32_t m_iTextSize = 1;
    std::unique_ptr<char[]> m_text;
    std::unique_ptr<char[]> m_pEditBuffer;
    int32_t m_iEditStart = 0, m_iEditEnd = 0;
    int32_t m_iSelectionStart = 0, m_iSelectionEnd = 0;
    bool m_bSelectionActive = false;
    int32_t m_iCaret = 0;
    int32_t m_iSelectionAnchor = 0;
    int32_t m_iBlinkCountdown = 0;
    int32_t m_iCaretVisible = 0;
    bool m_bOpenedByDoubleClick = false;
    int32_t m_iDragX = 0, m_iDragY = 0;
    int32_t m_iDragAccumulator = 0;
    int32_t m_iLastReported = 0;
    uint32_t m_uTextColor = 0xFFFFFFFFu;
    bool m_bKeySink = false;
};
