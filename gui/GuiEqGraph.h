#pragma once
// The equaliser graph: the summed frequency response of a few biquad bands
// on a logarithmic frequency axis and a linear gain axis, with a square
// handle per band. A press near a handle and the drag after it report the
// band's new frequency and gain ({0, band, Hz, dB}); with Alt the drag
// reports a width instead ({1, band, width}). The graph never moves a band
// itself: its owner sets the bands with SetData.

#include <cstdint>
#include <vector>

#include "gui/GuiControl.h"

struct GuiEqGraphParam {
    int32_t x = 0, y = 0, width = 120, height = 61;  // also the size of the plot
    GuiBitmap* bitmap = nullptr;                       // not used
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t reserved = 0;
    int32_t bandCount = 4;
    float displayLow = 16.0f, displayHigh = 24000.0f;  // Hz at the left and right edge
    float dragLow = 20.0f, dragHigh = 20000.0f;        // Hz limits of a handle drag
    float displayFloor = -18.0f, displayCeiling = 18.0f;  // dB at the bottom and top edge
    float dragFloor = -18.0f, dragCeiling = 18.0f;        // dB limits of a handle drag
    uint32_t curveColor = 0xFF7F7F7Fu;
    uint32_t highlightFill = 0xFFFF0000u, highlightPen = 0xFFFFFFFFu;
    uint32_t normalFill = 0xFF000000u, normalPen = 0xFFFFFFFFu;
};

// One band: its frequency, a width its owner defines, its gain, and the
// coefficients of its biquad (b0 b1 b2 over 1 a1 a2).
struct GuiEqBand {
    float frequency = 1000.0f;
    float width = 0.3f;
    float gain = 0.0f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// The graph's data record, both ways. SetData kinds: 0 frequency, 1 width,
// 2 gain (values[0]), 3 coefficients (b0 b1 b2 a1 a2), 4 the sample rate,
// 5 the highlighted band, each only for a band in range. Reports: kind 0
// {frequency, gain}, kind 1 {width}.
struct GuiEqGraphRecord {
    int32_t kind = 0;
    int32_t band = 0;
    float values[5] = {};
};

class GuiEqGraph : public GuiControl {
public:
    static constexpr float kHandleReach = 6.0f;

    GuiEqGraph() = default;
    ~GuiEqGraph() override;

    // False for a null record; every band starts flat at 1000 Hz.
    bool Create(const GuiEqGraphParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    // The x of a frequency (-1 outside the display range) and the frequency of an x.
    float FreqToX(float frequency) const;
    float XToFreq(float x) const;
    // The row of a gain; -1 outside the display range.
    float GainToY(float gain) const;
    // The summed response of the bands in dB, limited to the display range when asked.
    float GetResponse(float frequency, bool limited) const;
    // The band whose handle is nearest (the lower index of equally near
    // ones); -1 when it lies farther than 6 pixels.
    int32_t HitBand(float x, float y) const;
    void PaintCurve(GuiDrawContext* dc);
    void PaintHandles(GuiDrawContext* dc);

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Destroy() override;
    void Paint(GuiDrawContext* dc) override;
    // A GuiEqGraphRecord; see there.
    void SetData(const void* record, bool markDirty) override;

    int32_t GetBandCount() const { return static_cast<int32_t>(m_bands.size()); }
    const GuiEqBand& GetBand(int32_t band) const { return m_bands[static_cast<size_t>(band)]; }
    float GetSampleRate() const { return m_fSampleRate; }
    int32_t GetDraggedBand() const { return m_iDraggedBand; }
    int32_t GetHighlightedBand() const { return m_iHighlightedBand; }

protected:
    GuiEqGraphParam m_param;
    std::vector<GuiEqBand> m_bands;
    float m_fLogDisplayLow = 0.0f, m_fLogDisplayHigh = 0.0f;
    float m_fLogDragLow = 0.0f, m_fLogDragHigh = 0.0f;
    int32_t m_iPlotWidth = 0, m_iPlotHeight = 0;
    float m_fSampleRate = 44100.0f;
    int32_t m_iDraggedBand = -1;
    int32_t m_iHighlightedBand = -1;
    float m_fVirtualX = 0.0f, m_fVirtualY = 0.0f;
    float m_fWidthAccumulator = 0.0f;
    int32_t m_iLastX = 0, m_iLastY = 0;

private:
    // The gain of a row, kept within the drag limits.
    float DragGainAt(float y) const;
    float DragFrequencyAt(float x) const;
    void ReportPlace(float x, float y);
};
