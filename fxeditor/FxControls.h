#pragma once
// The controls of the effect panels and their common strip, each over one
// framework control (see FxControlMixin.h for what they share). Panels
// overwrite the bracket geometry, halo width, highlight colour and keyboard
// flag from their own tables right after creation; the defaults here are
// placeholders.

#include <algorithm>
#include <cstdint>

#include "fxeditor/FxControlMixin.h"
#include "gui/GuiFader.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiTapEditor.h"
#include "gui/GuiSlideSwitch.h"
#include "gui/GuiSwitch.h"

namespace pelm::synth::fx {

// Highlight colour the effect panels give their controls.
constexpr uint32_t kFxHighlightColor = 0xCFFFFFFFu;

// Dry/Wet knob of the strip and the panels' modulation amount knobs.
class FxAmountKnob : public FxControlMixin<GuiAmountKnob> {
public:
    FxAmountKnob();

    // A mark of the ring (kRangeStart, kAmountStart, kRangeEnd, kAmountEnd) in knob positions.
    int32_t GetMark(int32_t kind) const
    {
        switch (kind) {
        case kRangeStart: return m_iRangeStart;
        case kAmountStart: return m_iAmountStart;
        case kRangeEnd: return m_iRangeEnd;
        case kAmountEnd: return m_iAmountEnd;
        default: return 0;
        }
    }

protected:
    FxBackdrop Backdrop() const override;
    // The ring, then the knob frame inside the ring margins.
    void PaintImage(GuiDrawContext* dc) override;
};

class FxKnob : public FxControlMixin<GuiKnob> {
public:
    FxKnob();

protected:
    FxBackdrop Backdrop() const override;
    void PaintImage(GuiDrawContext* dc) override;
};

// Input and Output Gain faders of the strip. Its halo widens it sideways
// only, and its focus brackets stand on a shade box.
class FxGainFader : public FxControlMixin<GuiFader> {
public:
    FxGainFader();

    void PaintHighlight(GuiDrawContext* dc) override;
    void SetShadeColor(uint32_t argb) { m_uShadeColor = argb; }
    uint32_t GetShadeColor() const { return m_uShadeColor; }
    // Left - halo to right + halo, top to bottom, and the handle image wherever it overhangs.
    GuiRect PaintArea() const override;

protected:
    FxBackdrop Backdrop() const override;
    void PaintImage(GuiDrawContext* dc) override;

private:
    GuiRect HandleRect() const;
    uint32_t m_uShadeColor = 0x20000000u;
};

class FxLed : public FxControlMixin<GuiLed> {
public:
    FxLed();

protected:
    FxBackdrop Backdrop() const override;
    void PaintImage(GuiDrawContext* dc) override;
};

// What both slide switches share: a drag moves the switch while the drag
// flag is set, and the frame shown is the clamped position.
template <class Base>
class FxSlideSwitchOf : public FxControlMixin<Base> {
public:
    FxSlideSwitchOf() : FxControlMixin<Base>(kSlideSwitchKeys, BracketGeometry{5, 0, 0, 0, 0}) {}

    void SetDragFlag(bool on) { m_bDrag = on; }
    bool GetDragFlag() const { return m_bDrag; }

    // Consumed in every case; reports a position that differs from the shown one.
    bool OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers flags) override
    {
        if (this->m_pListener && this->m_pListener->OnControlMouseMove(this, x, y, flags))
            return true;
        if (m_bDrag && this->HoldsCapture()) {
            const int32_t position = this->PositionAt(x, y);
            if (position != this->m_iValue)
                this->ReportValue(position);
        }
        return true;
    }

protected:
    FxBackdrop Backdrop() const override
    {
        return FxBackdrop{this->m_param.background, this->m_param.backgroundX, this->m_param.backgroundY};
    }
    void PaintImage(GuiDrawContext* dc) override
    {
        const int32_t frame = std::clamp(this->m_iValue, 0, std::max(this->m_param.positions - 1, 0));
        const GuiPoint source = this->FrameOrigin(frame);
        this->PutImage(dc, this->m_rect, this->m_param.strip, source.x, source.y);
    }

private:
    bool m_bDrag = true;
};

// Vertical panel switches: the top band is the highest position.
class FxSlideSwitch : public FxSlideSwitchOf<GuiSlideSwitch> {};

// Horizontal panel switches: frames side by side in the strip, the left band
// the highest position.
class FxHorizontalSlideSwitch : public FxSlideSwitchOf<GuiHorizontalSlideSwitch> {
public:

    // step = width / positions (at least 1); maximum - x / step, within 0 .. maximum.
    int32_t PositionAt(int32_t x, int32_t y) const override;
};

// Multi-position panel switch; by default its key steps are reported as data.
class FxSwitch : public FxControlMixin<GuiSwitch> {
public:
    FxSwitch();

    void SetDataReportFlag(bool on) { m_bDataReport = on; }
    bool GetDataReportFlag() const { return m_bDataReport; }
    // The switch and its focus brackets only: its halo is wider than its
    // brackets and reaches into the neighbouring controls.
    GuiRect PaintArea() const override;

protected:
    FxBackdrop Backdrop() const override;
    void PaintImage(GuiDrawContext* dc) override;
};

// The multi-tap record followed by the horizontal stretch of the half ring.
struct FxTapEditorParam : GuiTapEditorParam {
    float horizontalScale = 1.0f;
};

// The tap editor stretched horizontally about its centre: taps are drawn at
// cx + (x - cx) x scale, and press and drag points are mapped back before
// the framework picks and moves a tap.
class FxTapEditor : public GuiTapEditor {
public:
    FxTapEditor() = default;

    // False for a null record, or a scale that is not a positive number.
    bool Create(const FxTapEditorParam* param, int32_t tag, int32_t index);
    using GuiTapEditor::Create;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    // Filled circles at the stretched places.
    void PaintTaps(GuiDrawContext* dc) override;

    // trunc((x - cx) / scale + cx + 0.5): a control point back on the framework's ring.
    int32_t Unstretch(int32_t x) const;
    float Stretch(float x) const;
    float GetHorizontalScale() const { return m_fScale; }

private:
    float m_fScale = 1.0f;
};

}  // namespace pelm::synth::fx
