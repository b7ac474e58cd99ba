#pragma once
// The behaviour all effect panel controls add to their framework control,
// over any base: a click settles the keyboard focus, a focused control steps
// by the keys of its class's table and shows four corner brackets, painting
// covers the halo margin so the brackets go when the focus moves, and a
// disabled control is drawn at its disabled opacity.
//
// The controls never set a parameter: every key and mouse change goes to the
// listener as a report, and the owner sets the value when it comes back.

#include <cstdint>

#include "fxeditor/FxControlStyle.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiControl.h"
#include "gui/GuiDrawContext.h"

namespace pelm::synth::fx {

// The bitmap a control draws under its image, and where in it the control's
// own rectangle starts.
struct FxBackdrop {
    GuiBitmap* bitmap = nullptr;
    int32_t x = 0, y = 0;
};

template <class Base>
class FxControlMixin : public Base {
public:
    FxControlMixin(const FxKeyTable& keys, const BracketGeometry& brackets) : m_keys(keys), m_brackets(brackets) {}

    void SetBracketGeometry(const BracketGeometry& geometry) { m_brackets = geometry; }
    const BracketGeometry& GetBracketGeometry() const { return m_brackets; }
    // The keyboard flag: a click gives the control the window's keyboard focus.
    void SetKeyboardFlag(bool on) { this->m_bFocusable = on; }
    bool GetKeyboardFlag() const { return this->m_bFocusable; }
    void SetSteps(int32_t coarse, int32_t fine)
    {
        m_iCoarseStep = coarse;
        m_iFineStep = fine;
    }
    int32_t GetCoarseStep() const { return m_iCoarseStep; }
    int32_t GetFineStep() const { return m_iFineStep; }
    uint32_t GetHighlightColor() const { return this->m_uHighlightColor; }
    int32_t GetHighlightWidth() const { return this->m_iHaloWidth; }
    void SetDisabledOpacity(float opacity) { this->m_fDisabledOpacity = opacity; }
    float GetDisabledOpacity() const { return this->m_fDisabledOpacity; }

    // The framework press first, then the focus: taken (index 0) with the
    // keyboard flag, else whichever control holds it loses it.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override
    {
        const bool consumed = Base::OnLButtonDown(mouse, x, y, flags);
        if (this->m_bEnabled)
            SettleKeyFocus();
        return consumed;
    }

    void Paint(GuiDrawContext* dc) override
    {
        if (!dc || !this->m_bCreated || !this->m_bShown)
            return;
        const GuiRect area = PaintArea();
        dc->ClearRect(&area);
        const FxBackdrop backdrop = Backdrop();
        if (backdrop.bitmap)
            dc->PutBitmap(area.left, area.top, area.Width(), area.Height(), backdrop.bitmap,
                          backdrop.x - (this->m_rect.left - area.left), backdrop.y - (this->m_rect.top - area.top));
        PaintImage(dc);
        if (this->HasKeyFocus())
            this->PaintHighlight(dc);
    }

    void PaintHighlight(GuiDrawContext* dc) override
    {
        if (dc && this->m_bCreated && this->m_bShown && this->m_uHighlightColor != 0)
            PaintBrackets(dc, this->m_rect, m_brackets, this->m_uHighlightColor);
    }

    bool DoKeyDown(int32_t key, int32_t, GuiModifiers flags) override { return StepByKey(key, flags); }
    // Classes whose table says no step on repeats ignore them.
    bool DoKeyRepeat(int32_t key, int32_t, GuiModifiers flags) override
    {
        return m_keys.repeats && StepByKey(key, flags);
    }
    bool DoChar(int32_t character) override
    {
        switch (m_keys.chars) {
        case FxCharRule::Swallow: return true;
        case FxCharRule::Refuse: return false;
        default: return Base::DoChar(character);
        }
    }

    // The area Paint clears and repaints: the control widened by the halo width.
    virtual GuiRect PaintArea() const
    {
        const int32_t h = this->m_iHaloWidth;
        const GuiRect& r = this->m_rect;
        return GuiRect{r.left - h, r.top - h, r.right + h, r.bottom + h};
    }

protected:
    virtual FxBackdrop Backdrop() const = 0;
    // The control's own image over its rectangle, through PutImage.
    virtual void PaintImage(GuiDrawContext* dc) = 0;

    // Opaque while enabled, at the disabled opacity otherwise.
    void PutImage(GuiDrawContext* dc, const GuiRect& at, GuiBitmap* bitmap, int32_t sourceX, int32_t sourceY) const
    {
        if (!bitmap)
            return;
        if (this->m_bEnabled)
            dc->PutBitmap(at.left, at.top, at.Width(), at.Height(), bitmap, sourceX, sourceY);
        else
            dc->PutBitmapAlpha(at.left, at.top, at.Width(), at.Height(), bitmap, this->m_fDisabledOpacity, sourceX,
                               sourceY);
    }

    void SettleKeyFocus()
    {
        if (this->m_bFocusable)
            this->SetKeyFocus(0);
        else
            this->ReleaseKeyFocusOf(nullptr);
    }

    // Data-report flag: key steps of the switch go out as OnControlDataChanged.
    bool m_bDataReport = false;

private:
    bool StepByKey(int32_t key, GuiModifiers flags)
    {
        // A control under the mouse ignores the keyboard until the release.
        if (this->HoldsCapture())
            return false;
        if (m_keys.deafWhileDisabled && !this->m_bEnabled)
            return false;
        const FxKeyAction action = ResolveFxKey(m_keys, key, flags, this->GetValue(), this->GetMin(),
                                                this->GetMax(), m_iCoarseStep, m_iFineStep);
        if (action.endFocus && this->m_bFocusable && this->HasKeyFocus())
            this->ReleaseKeyFocus();
        if (action.report && this->m_pListener) {
            int32_t value = action.value;
            if (action.form == FxKeyReport::Switch && m_bDataReport)
                this->m_pListener->OnControlDataChanged(this, &value);
            else if (action.form == FxKeyReport::Value)
                this->m_pListener->OnControlValueChanged(this, value);
            else
                this->m_pListener->OnControlValueChanged(
                    this, static_cast<int32_t>(static_cast<uint32_t>(value) | kGuiValuePressed));
        }
        return action.consumed;
    }

    const FxKeyTable& m_keys;
    BracketGeometry m_brackets;
    int32_t m_iCoarseStep = 10;
    int32_t m_iFineStep = 1;
};

}  // namespace pelm::synth::fx
