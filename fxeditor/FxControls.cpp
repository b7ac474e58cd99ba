/*
 * Gives each effect control its key table and bracket geometry in its constructor, its background
 * patch through Backdrop and its current frame through PaintImage, which draws through the mixin's
 * PutImage. The fader and the multi-position switch replace PaintArea so repaints cover the handle
 * or the brackets. The fader paints a shade box under its brackets. The tap editor converts x
 * between its stretched drawing and the framework's coordinates: Stretch when painting, Unstretch
 * before a press or drag reaches the framework.
 */
#include "fxeditor/FxControls.h"

#include <algorithm>
#include <cmath>

namespace pelm::synth::fx {

// ---- knobs ----

FxAmountKnob::FxAmountKnob() : FxControlMixin(kKnobKeys, BracketGeometry{3, -2, -2, 1, 1}) {}

FxBackdrop FxAmountKnob::Backdrop() const
{
    return FxBackdrop{m_param.background, m_param.backgroundX, m_param.backgroundY};
}

void FxAmountKnob::PaintImage(GuiDrawContext* dc)
{
    PaintAmount(dc);
    // The strip is stacked vertically, so the source row is the frame times the frame height.
    const int32_t frame = FrameOf(m_iValue, m_iMax, m_param.frames);
    // The knob frame sits at the ring margins inside the control, sized by the frame, not by the
    // control.
    PutImage(dc, GuiMakeRect(m_rect.left + m_iMarginX, m_rect.top + m_iMarginY, m_iFrameWidth, m_iFrameHeight),
             m_param.strip, 0, frame * m_iFrameHeight);
}

FxKnob::FxKnob() : FxControlMixin(kKnobKeys, BracketGeometry{3, -2, -2, 2, 2}) {}

FxBackdrop FxKnob::Backdrop() const
{
    return FxBackdrop{m_param.background, m_param.backgroundX, m_param.backgroundY};
}

void FxKnob::PaintImage(GuiDrawContext* dc)
{
    const int32_t frame = FrameOf(m_iValue, m_iMax, m_param.frames);
    // Here a frame fills the whole control, so the frame height is the control height.
    PutImage(dc, m_rect, m_param.strip, 0, frame * m_rect.Height());
}

// ---- fader ----

FxGainFader::FxGainFader()
    : FxControlMixin(kFaderKeys, BracketGeometry{3, -5, 0, 0, -1})
{
}

GuiRect FxGainFader::HandleRect() const
{
    const GuiBitmap* handle = m_param.handle;
    // Without a handle image the rectangle is empty and PaintArea keeps only the halo-widened box.
    if (!handle)
        return GuiRect{};
    return GuiMakeRect(m_rect.left + m_param.handleX + m_iHandlePosition, m_rect.top + m_param.handleY,
                       handle->m_iWidth, handle->m_iHeight);
}

GuiRect FxGainFader::PaintArea() const
{
    // The halo widens the area sideways only; top and bottom stay the control's.
    GuiRect area{m_rect.left - m_iHaloWidth, m_rect.top, m_rect.right + m_iHaloWidth, m_rect.bottom};
    const GuiRect handle = HandleRect();
    // An overhanging handle grows the area to the union of both boxes.
    if (handle.Width() > 0 && handle.Height() > 0)
        area = GuiRect{std::min(area.left, handle.left), std::min(area.top, handle.top),
                       std::max(area.right, handle.right), std::max(area.bottom, handle.bottom)};
    return area;
}

FxBackdrop FxGainFader::Backdrop() const
{
    return FxBackdrop{m_param.background, m_param.backgroundX, m_param.backgroundY};
}

void FxGainFader::PaintImage(GuiDrawContext* dc)
{
    PutImage(dc, HandleRect(), m_param.handle, 0, 0);
}

void FxGainFader::PaintHighlight(GuiDrawContext* dc)
{
    // A zero highlight colour skips the shade box as well as the brackets.
    if (!dc || !m_bCreated || !m_bShown || m_uHighlightColor == 0)
        return;
    const GuiRect shade = ShadeBoxOf(m_rect, GetBracketGeometry());
    // Shade is filled first so the brackets are drawn over it.
    dc->SetFillColor(m_uShadeColor);
    dc->FillRect(shade.left, shade.top, shade.Width(), shade.Height());
    PaintBrackets(dc, m_rect, GetBracketGeometry(), m_uHighlightColor);
}

// ---- LED ----

FxLed::FxLed() : FxControlMixin(kLedKeys, BracketGeometry{3, -3, -3, 3, 3}) {}

FxBackdrop FxLed::Backdrop() const
{
    return FxBackdrop{m_param.background, m_param.backgroundX, m_param.backgroundY};
}

void FxLed::PaintImage(GuiDrawContext* dc)
{
    // A value past the strip shows the last frame: value 5 with 3 frames gives frame 2; no frames
    // gives 0.
    const int32_t frame = std::clamp(m_iValue, 0, std::max(m_param.frames - 1, 0));
    PutImage(dc, m_rect, m_param.strip, 0, frame * m_rect.Height());
}

// ---- slide switches ----

int32_t FxHorizontalSlideSwitch::PositionAt(int32_t x, int32_t) const
{
    // Width 40 with 2 positions gives step 20 and maximum 1: x = 5 maps to 1, x = 25 to 0, and x =
    // 45 gives -1, clamped to 0.
    const int32_t step = std::max(m_param.width / std::max(m_param.positions, 1), 1);
    const int64_t position = static_cast<int64_t>(GetMax()) - x / step;
    return static_cast<int32_t>(std::clamp<int64_t>(position, 0, std::max(GetMax(), 0)));
}

// ---- switch ----

FxSwitch::FxSwitch() : FxControlMixin(kSwitchKeys, BracketGeometry{5, 0, 0, 0, 0})
{
    // Key steps go out as data reports until SetDataReportFlag clears this.
    m_bDataReport = true;
}

GuiRect FxSwitch::PaintArea() const
{
    // Union of the switch and its shade box only, so the wider halo is not included.
    const GuiRect brackets = ShadeBoxOf(m_rect, GetBracketGeometry());
    return GuiRect{std::min(m_rect.left, brackets.left), std::min(m_rect.top, brackets.top),
                   std::max(m_rect.right, brackets.right), std::max(m_rect.bottom, brackets.bottom)};
}

FxBackdrop FxSwitch::Backdrop() const
{
    return FxBackdrop{m_pBackground, m_iBackgroundX, m_iBackgroundY};
}

void FxSwitch::PaintImage(GuiDrawContext* dc)
{
    if (!m_pStrip)
        return;
    // The framework's frames: released and pressed per position, or one per
    // position; some strips end with a frame of their own for a disabled switch.
    const int32_t height = m_rect.Height();
    if (!m_bEnabled && m_bDisabledFrame) {
        // The disabled frame follows all normal frames: 3 positions at two frames each puts it at
        // frame 6.
        const int32_t frame = m_bOneFramePerPosition ? m_iPositions : 2 * m_iPositions;
        dc->PutBitmap(&m_rect, m_pStrip, 0, frame * height);
        return;
    }
    // Two frames per position: position 1 pressed is frame 3.
    const int32_t frame = m_bOneFramePerPosition ? m_iValue : 2 * m_iValue + (m_uPressed ? 1 : 0);
    PutImage(dc, m_rect, m_pStrip, 0, frame * height);
}

// ---- multi-tap ----

bool FxTapEditor::Create(const FxTapEditorParam* param, int32_t tag, int32_t index)
{
    // The scale divides every press and drag point.
    if (!param || !std::isfinite(param->horizontalScale) || !(param->horizontalScale > 0.0f))
        return false;
    // Stored before the framework create.
    m_fScale = param->horizontalScale;
    return GuiTapEditor::Create(param, tag, index);
}

float FxTapEditor::Stretch(float x) const
{
    // Centre 100, scale 1.5: x = 120 is drawn at 130.
    return m_param.centreX + (x - m_param.centreX) * m_fScale;
}

int32_t FxTapEditor::Unstretch(int32_t x) const
{
    // Inverse of Stretch with rounding: 130 maps back to 120.5, truncated to 120.
    const float back = (static_cast<float>(x) - m_param.centreX) / m_fScale + m_param.centreX + 0.5f;
    // The clamp keeps the float within int32 range before the conversion.
    return static_cast<int32_t>(std::clamp(back, -1.0e9f, 1.0e9f));
}

bool FxTapEditor::OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    // The press point is unstretched before the framework picks a tap.
    return GuiTapEditor::OnLButtonDown(mouse, Unstretch(x), y, flags);
}

bool FxTapEditor::OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags)
{
    return GuiTapEditor::OnMouseMove(mouse, Unstretch(x), y, flags);
}

void FxTapEditor::PaintTaps(GuiDrawContext* dc)
{
    if (!dc)
        return;
    for (int32_t i = 0; i < GetTapCount(); ++i) {
        const GuiPointF p = GetTapPosition(i);
        const bool picked = i == m_iHighlightedTap;
        // The highlighted tap is drawn smaller, at 0.3 of the tap size instead of 0.5, with a pen
        // as wide as the tap size.
        const float radius = (picked ? 0.3f : 0.5f) * m_param.tapSize;
        // Only x is stretched; y is used as stored.
        const float cx = static_cast<float>(m_rect.left) + Stretch(p.x);
        const float cy = static_cast<float>(m_rect.top) + p.y;
        dc->SetFillColor(picked ? m_param.highlightFill : m_param.normalFill);
        dc->FillCircle(cx, cy, radius);
        dc->SetPenWidth(picked ? m_param.tapSize : m_param.normalPenWidth);
        dc->SetPenColor(picked ? m_param.highlightPen : m_param.normalPen);
        dc->FrameCircle(cx, cy, radius);
    }
}

}  // namespace pelm::synth::fx
