#pragma once
// The small display the main panel puts beside each learnable control: the
// number of the MIDI controller assigned to its parameter, two characters in
// a framed box. Its value is the blink switch: while a parameter waits for a
// controller the box alternates between the blink colour (the first 250 ms of
// every 500 ms) and the steady colour, on the elapsed time the tick hands it.

#include <cstdint>
#include <memory>
#include <string>

#include "gui/GuiControl.h"

class GuiBitmap;

namespace pelm::synth {

struct ControllerNumberDisplayParam {
    int32_t x = 0, y = 0;
    int32_t width = 0;   // 0: columns x character width
    int32_t height = 0;  // 0: the character height
    GuiBitmap* m_pBmpChar = nullptr;  // required; gives the character size
    GuiBitmap* background = nullptr;  // drawn under the display when set
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t charWidth = 0;   // 0: the image's width
    int32_t charHeight = 0;  // 0: the image's height / 128
    int32_t m_iNumColumns = 1;
    int32_t spare1 = 0, spare2 = 0;
    uint32_t frameColor = 0;
    uint32_t steadyColor = 0;
    uint32_t blinkColor = 0;
};

class ControllerNumberDisplay : public GuiControl {
public:
    static constexpr uint32_t kBlinkPeriodMs = 500;
    static constexpr uint32_t kBlinkHalfMs = 250;

    ControllerNumberDisplay();
    ~ControllerNumberDisplay() override;

    // False (nothing kept) for a null record, no character image or fewer
    // than one column; the failure text goes to the trace hook only.
    bool Create(const ControllerNumberDisplayParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    void Destroy() override;
    void Paint(GuiDrawContext* dc) override;
    void Erase(GuiDrawContext* dc) override;
    // The base refresh, then the blink step.
    void Refresh(int32_t elapsedMs) override;
    // Not 0: blinking. Switching starts the period over with the blink colour;
    // the same state again changes nothing.
    void SetValue(int32_t value, bool redraw) override;
    // The text (const char*), cut to the columns.
    void SetData(const void* text, bool redraw) override;
    const void* GetData() const override { return m_text.get(); }

    const char* GetText() const { return m_text ? m_text.get() : ""; }
    uint32_t GetFillColor() const { return m_uFillColor; }
    uint32_t GetBlinkPhase() const { return m_uBlinkPhase; }
    const ControllerNumberDisplayParam& GetParam() const { return m_param; }

private:
    static ControllerNumberDisplayParam InitialParam();

    ControllerNumberDisplayParam m_param;
    std::unique_ptr<char[]> m_text;
    uint32_t m_uFillColor = 0;
    uint32_t m_uBlinkPhase = 0;
    std::string m_fontFamily = "Consolas";
    float m_fFontSize = 22.0f;
};

}  // namespace pelm::synth
