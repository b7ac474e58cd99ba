#pragma once
// What every effect panel control adds to its framework control, written
// once: the geometry and painting of the four focus brackets, and the
// keyboard steps as one table per control class.

#include <cstddef>
#include <cstdint>

#include "fxeditor/FxPanelRow.h"
#include "gui/GuiGeometry.h"

class GuiDrawContext;

namespace pelm::synth::fx {

// The eight bracket rectangles (x, y, width, height), four corners of two
// bars 4 pixels thick, filled in the highlight colour.
struct BracketRects {
    GuiRect rects[8];
};
BracketRects BracketRectsOf(const GuiRect& control, const BracketGeometry& geometry);
void PaintBrackets(GuiDrawContext* dc, const GuiRect& control, const BracketGeometry& geometry, uint32_t argb);
// The fader's shade box under its brackets: (left + dx, top + dy) to (right + ex, bottom + ey).
GuiRect ShadeBoxOf(const GuiRect& control, const BracketGeometry& geometry);

// What a key does to a focused control's value.
enum class FxKeyStep : uint8_t {
    Coarse,    // the coarse step; the fine one with Shift
    Fine,      // the fine step
    One,       // one position
    Toggle,    // value XOR 1
    Current,   // no step: the current value is reported as it stands
    EndFocus,  // no report; a control with its keyboard flag gives up the focus
};

// How a new value reaches the listener.
enum class FxKeyReport : uint8_t {
    Value,    // OnControlValueChanged with the value
    Pressed,  // OnControlValueChanged with bit 31 set
    Switch,   // data-report flag set: OnControlDataChanged with the value; else as Pressed
};

struct FxKeyRule {
    int32_t key;  // GuiKeyCode
    FxKeyStep step;
    int32_t sign;  // direction of the step
    FxKeyReport report;
    bool consumed;
};

enum class FxCharRule : uint8_t {
    Framework,  // the framework control decides
    Swallow,    // consumed, nothing else happens
    Refuse,     // not consumed, nothing happens
};

// One control class's keyboard: its rules, whether an auto-repeat steps like
// a new press, what typed characters do, and whether a disabled control
// still hears keys.
struct FxKeyTable {
    const FxKeyRule* rules;
    size_t count;
    bool repeats;
    FxCharRule chars;
    bool deafWhileDisabled;
};

extern const FxKeyTable kKnobKeys;         // knob and amount knob
extern const FxKeyTable kFaderKeys;        // horizontal fader
extern const FxKeyTable kLedKeys;          // LED
extern const FxKeyTable kSlideSwitchKeys;  // both slide switches
extern const FxKeyTable kSwitchKeys;       // multi-position switch

// The outcome of one key on a control with that value and range.
struct FxKeyAction {
    bool consumed = false;
    bool report = false;
    int32_t value = 0;  // the value to report, without bit 31
    FxKeyReport form = FxKeyReport::Value;
    bool endFocus = false;
};

// The step is clamped to minimum..maximum before the "report only when
// changed" rule; Current reports whatever the value is. Keys without a rule
// are not consumed.
FxKeyAction ResolveFxKey(const FxKeyTable& table, int32_t key, GuiModifiers flags, int32_t value, int32_t minimum,
                         int32_t maximum, int32_t coarseStep, int32_t fineStep);

}  // namespace pelm::synth::fx
