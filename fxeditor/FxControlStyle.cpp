/*
 * Builds the per-class key tables, resolves one key press against a table, and derives and paints
 * the four focus brackets. ResolveFxKey finds the key's rule, applies its step to the value in
 * 64-bit arithmetic, clamps into range and reports only a changed value, except for Current and
 * EndFocus, which return before the clamp. BracketRectsOf offsets the control rectangle by the
 * geometry and cuts eight bars from it. PaintBrackets fills those bars, and ShadeBoxOf returns the
 * same offset box without the bars.
 */
#include "fxeditor/FxControlStyle.h"

#include <algorithm>
#include <iterator>

#include "gui/GuiDrawContext.h"
#include "gui/GuiKey.h"

namespace pelm::synth::fx {

namespace {

// Thickness in pixels of every bracket bar; the far corners' origins x1 and y1 are pulled in by
// it.
constexpr int32_t kThickness = 4;

using S = FxKeyStep;
using R = FxKeyReport;

// Arrow keys take the coarse step and numpad plus and minus the fine one; Escape ends the focus
// but is left unconsumed.
constexpr FxKeyRule kKnobRules[] = {
    {kGuiKeyLeft, S::Coarse, -1, R::Value, true},
    {kGuiKeyDown, S::Coarse, -1, R::Value, true},
    {kGuiKeyRight, S::Coarse, +1, R::Value, true},
    {kGuiKeyUp, S::Coarse, +1, R::Value, true},
    {kGuiKeyNumPadPlus, S::Fine, +1, R::Value, true},
    {kGuiKeyNumPadMinus, S::Fine, -1, R::Value, true},
    {kGuiKeyEscape, S::EndFocus, 0, R::Value, false},
};

// Only the horizontal arrows step the fader, so Up and Down have no rule and are not consumed.
constexpr FxKeyRule kFaderRules[] = {
    {kGuiKeyLeft, S::Coarse, -1, R::Value, true},
    {kGuiKeyRight, S::Coarse, +1, R::Value, true},
    {kGuiKeyNumPadPlus, S::Fine, +1, R::Value, true},
    {kGuiKeyNumPadMinus, S::Fine, -1, R::Value, true},
    {kGuiKeyEscape, S::EndFocus, 0, R::Value, false},
};

// Up and Down move one frame and report as a press; Space re-reports the current value as a press
// without consuming the key.
constexpr FxKeyRule kLedRules[] = {
    {kGuiKeyUp, S::One, +1, R::Pressed, true},
    {kGuiKeyDown, S::One, -1, R::Pressed, true},
    {kGuiKeySpace, S::Current, 0, R::Pressed, false},
    {kGuiKeyEscape, S::EndFocus, 0, R::Value, false},
};

// Space toggles bit 0 of the value; every key here, Escape included, is consumed.
constexpr FxKeyRule kSlideSwitchRules[] = {
    {kGuiKeyUp, S::One, +1, R::Value, true},
    {kGuiKeyNumPadPlus, S::One, +1, R::Value, true},
    {kGuiKeyDown, S::One, -1, R::Value, true},
    {kGuiKeyNumPadMinus, S::One, -1, R::Value, true},
    {kGuiKeySpace, S::Toggle, 0, R::Value, true},
    {kGuiKeyEscape, S::EndFocus, 0, R::Value, true},
};

// Six keys step one position in the Switch form; Space reports the current position as a press.
constexpr FxKeyRule kSwitchRules[] = {
    {kGuiKeyRight, S::One, +1, R::Switch, true},
    {kGuiKeyUp, S::One, +1, R::Switch, true},
    {kGuiKeyNumPadPlus, S::One, +1, R::Switch, true},
    {kGuiKeyLeft, S::One, -1, R::Switch, true},
    {kGuiKeyDown, S::One, -1, R::Switch, true},
    {kGuiKeyNumPadMinus, S::One, -1, R::Switch, true},
    {kGuiKeySpace, S::Current, 0, R::Pressed, true},
    {kGuiKeyEscape, S::EndFocus, 0, R::Value, true},
};

}  // namespace

// Fields follow FxKeyTable: rules, count, repeats, chars, deafWhileDisabled; knob and fader keep
// stepping on auto-repeat and swallow typed characters.
const FxKeyTable kKnobKeys{kKnobRules, std::size(kKnobRules), true, FxCharRule::Swallow, false};
const FxKeyTable kFaderKeys{kFaderRules, std::size(kFaderRules), true, FxCharRule::Swallow, false};
const FxKeyTable kLedKeys{kLedRules, std::size(kLedRules), false, FxCharRule::Framework, false};
const FxKeyTable kSlideSwitchKeys{kSlideSwitchRules, std::size(kSlideSwitchRules), false, FxCharRule::Framework,
                                  false};
// The framework switch would report a typed space as a press; here the Space key does it.
const FxKeyTable kSwitchKeys{kSwitchRules, std::size(kSwitchRules), false, FxCharRule::Refuse, true};

// find_if stops at the first rule for the key, so a later duplicate is never reached; no rule
// leaves the default action: not consumed, no report.
FxKeyAction ResolveFxKey(const FxKeyTable& table, int32_t key, GuiModifiers flags, int32_t value, int32_t minimum,
                         int32_t maximum, int32_t coarseStep, int32_t fineStep)
{
    FxKeyAction action;
    const FxKeyRule* end = table.rules + table.count;
    const FxKeyRule* rule = std::find_if(table.rules, end, [key](const FxKeyRule& r) { return r.key == key; });
    if (rule == end)
        return action;
    action.consumed = rule->consumed;
    action.form = rule->report;
    // Widened so value plus a step cannot overflow int32 before the clamp brings it back into
    // range.
    int64_t next = value;
    switch (rule->step) {
    // Shift swaps in the fine step: value 10, coarse 5, fine 1, Right with Shift gives 11, without
    // Shift 15.
    case S::Coarse: next += static_cast<int64_t>(rule->sign) * ((flags & kGuiShiftKey) ? fineStep : coarseStep); break;
    case S::Fine: next += static_cast<int64_t>(rule->sign) * fineStep; break;
    case S::One: next += rule->sign; break;
    // Only bit 0 flips: 0 gives 1, 1 gives 0, 2 gives 3, which the clamp then limits to the range.
    case S::Toggle: next = value ^ 1; break;
    case S::Current:
        action.report = true;
        action.value = value;
        return action;
    case S::EndFocus: action.endFocus = true; return action;
    }
    // The upper bound is raised to at least minimum, so an inverted range such as 10..5 pins every
    // result to 10.
    next = std::clamp<int64_t>(next, minimum, std::max(minimum, maximum));
    // A step that the clamp cancels, such as Up at the maximum, is still consumed but reports
    // nothing.
    if (next != value) {
        action.report = true;
        action.value = static_cast<int32_t>(next);
    }
    return action;
}

// Corner bars: a horizontal bar length by 4, then a vertical bar 4 by length minus 4 just below or
// above it, so the two never overlap. Example: control 0,0,40,40, zero offsets, length 10 gives x1
// = 36 and top-right bars (26,0,10,4) and (32,4,4,6).
BracketRects BracketRectsOf(const GuiRect& control, const BracketGeometry& g)
{
    const int32_t x0 = control.left + g.dx, y0 = control.top + g.dy;
    const int32_t x1 = control.right + g.ex - kThickness, y1 = control.bottom + g.ey - kThickness;
    const int32_t l = g.length, t = kThickness;
    return BracketRects{{
        GuiMakeRect(x0, y0, l, t), GuiMakeRect(x0, y0 + t, t, l - t),           // top left
        GuiMakeRect(x1 - l, y0, l, t), GuiMakeRect(x1 - t, y0 + t, t, l - t),   // top right
        GuiMakeRect(x0, y1, l, t), GuiMakeRect(x0, y1 - l + t, t, l - t),       // bottom left
        GuiMakeRect(x1 - l, y1, l, t), GuiMakeRect(x1 - t, y1 - l + t, t, l - t)  // bottom right
    }};
}

void PaintBrackets(GuiDrawContext* dc, const GuiRect& control, const BracketGeometry& geometry, uint32_t argb)
{
    // A null context paints nothing.
    if (!dc)
        return;
    // One fill colour serves all eight bars.
    dc->SetFillColor(argb);
    for (const GuiRect& r : BracketRectsOf(control, geometry).rects)
        dc->FillRect(r.left, r.top, r.Width(), r.Height());
}

// The same offset box as the brackets, with no thickness taken off.
GuiRect ShadeBoxOf(const GuiRect& control, const BracketGeometry& g)
{
    return GuiRect{control.left + g.dx, control.top + g.dy, control.right + g.ex, control.bottom + g.ey};
}

}  // namespace pelm::synth::fx
