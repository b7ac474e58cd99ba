#include "fxeditor/FxControlStyle.h"

#include <algorithm>
#include <iterator>

#include "gui/QelDrawContext.h"
#include "gui/QelKey.h"

namespace pelm::z4410::fx {

namespace {

constexpr int32_t kThickness = 4;

using S = FxKeyStep;
using R = FxKeyReport;

constexpr FxKeyRule kKnobRules[] = {
    {kQelKeyLeft, S::Coarse, -1, R::Value, true},
    {kQelKeyDown, S::Coarse, -1, R::Value, true},
    {kQelKeyRight, S::Coarse, +1, R::Value, true},
    {kQelKeyUp, S::Coarse, +1, R::Value, true},
    {kQelKeyNumPadPlus, S::Fine, +1, R::Value, true},
    {kQelKeyNumPadMinus, S::Fine, -1, R::Value, true},
    {kQelKeyEscape, S::EndFocus, 0, R::Value, false},
};

constexpr FxKeyRule kFaderRules[] = {
    {kQelKeyLeft, S::Coarse, -1, R::Value, true},
    {kQelKeyRight, S::Coarse, +1, R::Value, true},
    {kQelKeyNumPadPlus, S::Fine, +1, R::Value, true},
    {kQelKeyNumPadMinus, S::Fine, -1, R::Value, true},
    {kQelKeyEscape, S::EndFocus, 0, R::Value, false},
};

constexpr FxKeyRule kLedRules[] = {
    {kQelKeyUp, S::One, +1, R::Pressed, true},
    {kQelKeyDown, S::One, -1, R::Pressed, true},
    {kQelKeySpace, S::Current, 0, R::Pressed, false},
    {kQelKeyEscape, S::EndFocus, 0, R::Value, false},
};

constexpr FxKeyRule kSlideSwitchRules[] = {
    {kQelKeyUp, S::One, +1, R::Value, true},
    {kQelKeyNumPadPlus, S::One, +1, R::Value, true},
    {kQelKeyDown, S::One, -1, R::Value, true},
    {kQelKeyNumPadMinus, S::One, -1, R::Value, true},
    {kQelKeySpace, S::Toggle, 0, R::Value, true},
    {kQelKeyEscape, S::EndFocus, 0, R::Value, true},
};

constexpr FxKeyRule kSwitchRules[] = {
    {kQelKeyRight, S::One, +1, R::Switch, true},
    {kQelKeyUp, S::One, +1, R::Switch, true},
    {kQelKeyNumPadPlus, S::One, +1, R::Switch, true},
    {kQelKeyLeft, S::One, -1, R::Switch, true},
    {kQelKeyDown, S::One, -1, R::Switch, true},
    {kQelKeyNumPadMinus, S::One, -1, R::Switch, true},
    {kQelKeySpace, S::Current, 0, R::Pressed, true},
    {kQelKeyEscape, S::EndFocus, 0, R::Value, true},
};

}  // namespace

const FxKeyTable kKnobKeys{kKnobRules, std::size(kKnobRules), true, FxCharRule::Swallow, false};
const FxKeyTable kFaderKeys{kFaderRules, std::size(kFaderRules), true, FxCharRule::Swallow, false};
const FxKeyTable kLedKeys{kLedRules, std::size(kLedRules), false, FxCharRule::Framework, false};
const FxKeyTable kSlideSwitchKeys{kSlideSwitchRules, std::size(kSlideSwitchRules), false, FxCharRule::Framework,
                                  false};
// The framework switch would report a typed space as a press; here the Space key does it.
const FxKeyTable kSwitchKeys{kSwitchRules, std::size(kSwitchRules), false, FxCharRule::Refuse, true};

FxKeyAction ResolveFxKey(const FxKeyTable& table, int32_t key, QelCtrlFlags flags, int32_t value, int32_t minimum,
                         int32_t maximum, int32_t coarseStep, int32_t fineStep)
{
    FxKeyAction action;
    const FxKeyRule* end = table.rules + table.count;
    const FxKeyRule* rule = std::find_if(table.rules, end, [key](const FxKeyRule& r) { return r.key == key; });
    if (rule == end)
        return action;
    action.consumed = rule->consumed;
    action.form = rule->report;
    int64_t next = value;
    switch (rule->step) {
    case S::Coarse: next += static_cast<int64_t>(rule->sign) * ((flags & kQelCtrlShift) ? fineStep : coarseStep); break;
    case S::Fine: next += static_cast<int64_t>(rule->sign) * fineStep; break;
    case S::One: next += rule->sign; break;
    case S::Toggle: next = value ^ 1; break;
    case S::Current:
        action.report = true;
        action.value = value;
        return action;
    case S::EndFocus: action.endFocus = true; return action;
    }
    next = std::clamp<int64_t>(next, minimum, std::max(minimum, maximum));
    if (next != value) {
        action.report = true;
        action.value = static_cast<int32_t>(next);
    }
    return action;
}

BracketRects BracketRectsOf(const QelRect& control, const BracketGeometry& g)
{
    const int32_t x0 = control.left + g.dx, y0 = control.top + g.dy;
    const int32_t x1 = control.right + g.ex - kThickness, y1 = control.bottom + g.ey - kThickness;
    const int32_t l = g.length, t = kThickness;
    return BracketRects{{
        QelMakeRect(x0, y0, l, t), QelMakeRect(x0, y0 + t, t, l - t),           // top left
        QelMakeRect(x1 - l, y0, l, t), QelMakeRect(x1 - t, y0 + t, t, l - t),   // top right
        QelMakeRect(x0, y1, l, t), QelMakeRect(x0, y1 - l + t, t, l - t),       // bottom left
        QelMakeRect(x1 - l, y1, l, t), QelMakeRect(x1 - t, y1 - l + t, t, l - t)  // bottom right
    }};
}

void PaintBrackets(CQelDrawContext* dc, const QelRect& control, const BracketGeometry& geometry, uint32_t argb)
{
    if (!dc)
        return;
    dc->SetFillColor(argb);
    for (const QelRect& r : BracketRectsOf(control, geometry).rects)
        dc->FillRect(r.left, r.top, r.Width(), r.Height());
}

QelRect ShadeBoxOf(const QelRect& control, const BracketGeometry& g)
{
    return QelRect{control.left + g.dx, control.top + g.dy, control.right + g.ex, control.bottom + g.ey};
}

}  // namespace pelm::z4410::fx
