#pragma once
// The tap editor of a multi-tap effect: each tap is a point on an upper half
// ring, placed by an angle fraction (0 left of the centre, 0.5 straight
// above, 1 right) and a radius fraction (0 on the inner radius, 1 on the
// outer). A press near a tap and the drag after it report the tap's new
// place through OnControlDataChanged ({2, tap, angle, radius}); the control
// never moves a tap itself: its owner sets the taps with SetData.

#include <cstdint>
#include <vector>

#include "gui/GuiControl.h"

struct GuiTapEditorParam {
    int32_t x = 0, y = 0, width = 100, height = 50;
    GuiBitmap* bitmap = nullptr;  // not used
    GuiBitmap* background = nullptr;
    int32_t backgroundX = 0, backgroundY = 0;
    int32_t tapCount = 1;
    float centreX = 50.0f, centreY = 47.0f;  // control coordinates
    float innerRadius = 10.0f, outerRadius = 45.0f;
    float tapSize = 2.5f;        // HitTap's reach; also the size of the drawn taps
    float pressDistance = 5.0f;  // a press's reach
    uint32_t highlightFill = 0xFFFFFFFFu, highlightPen = 0xFFFFFFFFu;
    float unused = 2.0f;
    uint32_t normalFill = 0x00000000u, normalPen = 0xFFFFFFFFu;
    float normalPenWidth = 2.0f;
};

// The tap editor's data record, both ways. SetData kinds: 0 angle (a),
// 1 radius (a), 2 both (a, b), 3 the highlighted tap; reports are kind 2.
struct GuiTapEditorRecord {
    int32_t kind = 0;
    int32_t tap = 0;
    float a = 0.0f;
    float b = 0.0f;
};

struct GuiTapPoint {
    float angle = 0.5f;   // fraction of the half turn, from the left
    float radius = 0.5f;  // fraction from the inner to the outer radius
};

struct GuiPointF {
    float x = 0.0f, y = 0.0f;
};

class GuiTapEditor : public GuiControl {
public:
    static constexpr float kPi = 3.1415927f;

    GuiTapEditor() = default;
    ~GuiTapEditor() override;

    // False for a null record; every tap starts at (0.5, 0.5).
    bool Create(const GuiTapEditorParam* param, int32_t tag, int32_t index);
    using GuiControl::Create;
    // Control coordinates of a tap; the centre for a tap out of range.
    GuiPointF GetTapPosition(int32_t tap) const;
    // The place a point stands for, both fractions limited to 0..1; points
    // below the centre line fall onto it.
    GuiTapPoint PointToTap(float x, float y) const;
    // The nearest tap (the lower index of equally near ones); -1 when it lies farther than the tap size.
    int32_t HitTap(float x, float y) const;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonUp(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    void OnCaptureLost(GuiMouse* mouse) override;
    void Destroy() override;
    void Paint(GuiDrawContext* dc) override;
    // A GuiTapEditorRecord; records of other kinds or taps out of range change nothing.
    void SetData(const void* record, bool markDirty) override;
    // Outlines of the taps; a derived editor draws its own.
    virtual void PaintTaps(GuiDrawContext* dc);

    int32_t GetTapCount() const { return static_cast<int32_t>(m_taps.size()); }
    const GuiTapPoint& GetTap(int32_t tap) const { return m_taps[static_cast<size_t>(tap)]; }
    int32_t GetDraggedTap() const { return m_iDraggedTap; }
    int32_t GetHighlightedTap() const { return m_iHighlightedTap; }
    const GuiTapEditorParam& GetParam() const { return m_param; }

protected:
    GuiTapEditorParam m_param;
    std::vector<GuiTapPoint> m_taps;
    int32_t m_iDraggedTap = -1;
    int32_t m_iHighlightedTap = -1;
    float m_fVirtualX = 0.0f, m_fVirtualY = 0.0f;
    float m_fLastX = 0.0f, m_fLastY = 0.0f;

private:
    // The nearest tap nearer than `reach` (the lower index of equally near
    // ones) and its distance; -1 when none is.
    int32_t NearestTap(float x, float y, float reach, float* distance) const;
    void Report(int32_t tap, float x, float y);
};
