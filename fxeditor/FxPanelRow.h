#pragma once
// Effect panel controls as rows of plain constant data: what a control is
// (kind and index, class), where it sits, which shared images it draws, its
// range and key steps, its keyboard-focus row, the unit parameter it is bound
// to, how its value maps onto that parameter, and the name the panel's
// background prints beside it. The panel code makes its controls from these
// rows (fxeditor/FxControlTable.h, FxPanelRules.h) and the skin generator
// draws each panel's background from the same rows, so this header and the
// tables built on it (fxeditor/tables) depend on nothing but constants.

#include <cstdint>

#include "gui/GuiControl.h"  // GuiTag: declarations only, nothing to link

namespace pelm::synth::fx {

// The focus brackets: bracket length, then offsets added to the control's
// left and top (dx, dy) and to its right and bottom (ex, ey).
struct BracketGeometry {
    int32_t length = 0;
    int32_t dx = 0, dy = 0;
    int32_t ex = 0, ey = 0;
};

enum class FxControlClass : uint8_t {
    AmtKnob,
    Knob,
    HorizontalFader,
    Led,
    VuMeter,
    EditText,
    Button,
    SlideSwitch,            // the switch's frames stacked, one position each
    HorizontalSlideSwitch,  // click-only: its drag flag is cleared
    CharLcd,                // black text on the panel, one line
    Switch,                 // multi-position: positions 0 .. maximum
};

// A control's keyboard-focus row: keyboard flag, highlight colour (0: the
// panels' default), halo width and bracket geometry.
struct EffectControlFocusRow {
    bool keyboard = false;
    uint32_t color = 0;
    int32_t halo = 0;
    BracketGeometry brackets{};
};

// Where the panel background prints a control's name.
enum class FxLabelPlace : uint8_t { Below, Above, Left, Right };

struct FxControlRow {
    int32_t kind = 0;  // GuiTag
    int32_t index = 0;
    FxControlClass controlClass = FxControlClass::Knob;
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;  // 0: as the class takes it from its image
    int32_t image = -1;             // EffectSkinTable entry
    int32_t secondImage = -1;       // the meter's unlit image, the text's inverted glyphs
    int32_t backgroundX = 0, backgroundY = 0;  // where in the panel background the patch comes from
    int32_t minimum = 0, maximum = 0;  // switches: positions 0 .. maximum
    int32_t frames = 1;            // knob frames, LED frames, button values, switch positions, text columns
    int32_t coarseStep = 0;        // knob drag step; key steps below
    int32_t keyCoarse = 0, keyFine = 0;
    int32_t param = -1;            // bound unit parameter, -1 none
    const EffectControlFocusRow* focus = nullptr;
    uint32_t shadeColor = 0;       // faders
    float disabledOpacity = 0.0f;  // 0: the class's own
    int32_t glyphHeight = 0;       // texts: character cell height
    bool editable = false;         // texts
    // Thrown when the control cannot be allocated / created; null: the class's texts.
    const char* outOfMemoryText = nullptr;
    const char* failureText = nullptr;
    // The name the panel background prints beside the control (null: none).
    const char* label = nullptr;
    FxLabelPlace labelPlace = FxLabelPlace::Below;
};

// A knob of positions 0..1000 whose travel is logarithmic over a..b while its
// parameter is linear in a..b (the logarithms are taken where it is used).
struct LogKnobRange {
    float a = 1.0f, b = 1.0f;
};
constexpr LogKnobRange MakeLogKnobRange(float a, float b) { return LogKnobRange{a, b}; }

// How a control's integer value and its unit parameter map onto each other.
enum class FxValueMap : uint8_t {
    Linear,          // positions 0..maximum: p = k / maximum, k = NormToStep(p, maximum + 1)
    Log,             // LogKnobRange over positions 0..1000
    Toggle,          // LED lit while NormToBool(p); a press toggles p between 0 and 1
    InvertedToggle,  // LED lit while NormToBool(p) is false; a press toggles p
    InvertedSwitch,  // two-position switch: position 1 - NormToBool(p); position k writes 1 - k
    TempoSync,       // the row's TempoSyncKnob decides the parameter and the mapping at every use
    Switch,          // two-position switch: position NormToBool(p); position k writes k
    // Character displays of a tempo-synchronised parameter; a press opens the
    // menu of its values (TrackLcdMenu) at the display's point.
    NoteName,      // TempoSyncNoteNames[NormToIndex(p, 8, 2)], base notes 2 .. 9
    NoteNameStep,  // TempoSyncNoteNames[NormToStep(p, 8, 2)]
    TimesName,     // TempoSyncTimesNames[NormToIndex(p, 16, 1) - 1], times 1 .. 16
    // One LED of a radio group over a stepped parameter (the row's radio):
    // lit while NormToStep(p, steps) is its step; its press and its release
    // alike write StepToNorm(step, steps) and ask for a full refresh, which
    // lights the chosen LED and darkens the others.
    RadioStep,
};

// A knob whose unit parameter follows the effect's Tempo Sync switch (the
// rules that use it: fxeditor/TempoSyncKnob.h).
struct TempoSyncKnob {
    int32_t kind = 0, index = 0;  // the knob
    int32_t syncParam = -1;       // Tempo Sync
    int32_t freeParam = -1;       // edited while Sync is off
    int32_t syncedParam = -1;     // edited while Sync is on
    int32_t positions = 1001;     // knob positions 0 .. positions - 1
    // Synchronised, step k edits 1 - k / (positions - 1): the knob's left end
    // is the most times (the slowest rate), like the free rate's left end.
    bool reversedWhenSynced = false;

    constexpr bool Is(int32_t k, int32_t i) const { return k == kind && i == index; }
};

// Where an amount knob's double-click opens the modulation layer: the slot's
// source, amount and value parameters, and the layer at panel point (x, y),
// side 0 left of x, 1 right of x.
struct FxDModPlacement {
    int32_t source = -1, amount = -1, value = -1;
    int32_t x = 0, y = 4, side = 0;
};

struct FxPanelControl {
    FxControlRow row;
    FxValueMap map = FxValueMap::Linear;
    const LogKnobRange* range = nullptr;  // Log
    const TempoSyncKnob* tempoSync = nullptr;  // TempoSync; the row's param is the free-running one
    // Amount knobs: the modulation slot whose ring the knob shows (parameters
    // 16 + 4s, 17 + 4s, 18 + 4s), -1 none, and the double-click's layer.
    int32_t ringSlot = -1;
    FxDModPlacement dmod;
    // RadioStep: the LED's step among the parameter's steps.
    struct {
        int32_t step = 0, steps = 0;
    } radio;

    // The row of a knob whose travel is logarithmic over the range.
    constexpr FxPanelControl Logarithmic(const LogKnobRange& logRange) const
    {
        FxPanelControl c = *this;
        c.map = FxValueMap::Log;
        c.range = &logRange;
        return c;
    }

    // The row with the name its panel's background prints for it.
    constexpr FxPanelControl Named(const char* text, FxLabelPlace place = FxLabelPlace::Below) const
    {
        FxPanelControl c = *this;
        c.row.label = text;
        c.row.labelPlace = place;
        return c;
    }
};

// The focus rows most panels use.
inline constexpr EffectControlFocusRow kPanelKnobFocus{true, 0, 4, BracketGeometry{12, -4, -3, 3, 2}};
inline constexpr EffectControlFocusRow kPanelAmtKnobFocus{true, 0, 3, BracketGeometry{12, -2, -2, 1, 0}};
inline constexpr EffectControlFocusRow kPanelLedFocus{true, 0, 3, BracketGeometry{12, -2, -2, 1, 1}};
inline constexpr EffectControlFocusRow kPanelSwitchFocus{true, 0, 3, BracketGeometry{12, -2, -1, 1, 1}};
inline constexpr EffectControlFocusRow kPanelMultiSwitchFocus{true, 0, 12, BracketGeometry{12, -4, -4, 8, 4}};
inline constexpr EffectControlFocusRow kPanelKnobSquareFocus{true, 0, 4, BracketGeometry{12, -4, -4, 3, 2}};
inline constexpr EffectControlFocusRow kPanelRadioLedFocus{false, 0, 0, BracketGeometry{0, 0, 0, 0, 0}};
// The modulation and delay panels' LEDs and slide switches.
inline constexpr EffectControlFocusRow kModPanelLedFocus{true, 0, 3, BracketGeometry{12, -2, -2, 1, 0}};
inline constexpr EffectControlFocusRow kModPanelSwitchFocus{true, 0, 0, BracketGeometry{12, 0, 0, 0, 0}};

namespace panel {
constexpr int32_t kKnob = GuiTag('k', 'n', 'o', 'b');
constexpr int32_t kAmtKnob = GuiTag('a', 'k', 'n', 'o');
constexpr int32_t kLed = GuiTag('l', 'e', 'd', ' ');
constexpr int32_t kSlideSwitch = GuiTag('s', 'l', 's', 'w');
constexpr int32_t kSwitch = GuiTag('s', 'w', 'i', 't');
constexpr int32_t kLcd = GuiTag('l', 'c', 'd', ' ');
}  // namespace panel

// Row builders with the shared focus rows, the knob image (44, 99 frames,
// drag step 10) and the LED image (53, 2 frames); background patches come
// from the panel background at the control's own position.
constexpr FxControlRow PanelRow(int32_t kind, int32_t index, FxControlClass controlClass, int32_t x, int32_t y,
                                int32_t image, int32_t param, const EffectControlFocusRow* focus,
                                const char* outOfMemoryText, const char* failureText)
{
    FxControlRow r;
    r.kind = kind, r.index = index, r.controlClass = controlClass;
    r.x = x, r.y = y, r.image = image, r.backgroundX = x, r.backgroundY = y;
    r.param = param, r.focus = focus;
    r.outOfMemoryText = outOfMemoryText, r.failureText = failureText;
    return r;
}

constexpr FxControlRow PanelKnobRow(int32_t kind, int32_t index, int32_t x, int32_t y, int32_t maximum,
                                    int32_t keyCoarse, int32_t keyFine, int32_t param)
{
    FxControlRow r = PanelRow(kind, index, FxControlClass::Knob, x, y, 44, param, &kPanelKnobFocus,
                              "Out of memory for a knob.", "Failed to create a knob.");
    r.maximum = maximum, r.frames = 99, r.coarseStep = 10, r.keyCoarse = keyCoarse, r.keyFine = keyFine;
    return r;
}

constexpr FxPanelControl PanelKnob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t keyCoarse,
                                   int32_t keyFine, int32_t param)
{
    FxPanelControl c;
    c.row = PanelKnobRow(panel::kKnob, index, x, y, maximum, keyCoarse, keyFine, param);
    return c;
}

constexpr FxPanelControl PanelAmtKnob(int32_t index, int32_t x, int32_t y, int32_t maximum, int32_t keyCoarse,
                                      int32_t keyFine, int32_t param, int32_t ringSlot, FxDModPlacement dmod)
{
    FxPanelControl c;
    c.row = PanelKnobRow(panel::kAmtKnob, index, x, y, maximum, keyCoarse, keyFine, param);
    c.row.controlClass = FxControlClass::AmtKnob;
    c.row.focus = &kPanelAmtKnobFocus;
    c.row.outOfMemoryText = "Out of memory for a amount knob.";
    c.row.failureText = "Failed to create a amount knob.";
    c.ringSlot = ringSlot;
    c.dmod = dmod;
    return c;
}

// A control of two values, 0 and 1, one strip frame each, `width` wide.
constexpr FxPanelControl PanelTwoValueRow(FxControlRow row, int32_t width, FxValueMap map)
{
    FxPanelControl c;
    c.row = row;
    c.row.width = width, c.row.maximum = 1, c.row.frames = 2;
    c.map = map;
    return c;
}

// A two-position slide switch (image 47, the strip's frames one position each).
constexpr FxPanelControl PanelSlideSwitch(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param,
                                          FxValueMap map)
{
    return PanelTwoValueRow(PanelRow(panel::kSlideSwitch, index, FxControlClass::SlideSwitch, x, y, 47, param,
                                     &kPanelSwitchFocus, "Out of memory for a SlideSwitch.",
                                     "Failed to create a Slide Switch."),
                            width, map);
}

// A switch of 2 or more positions (positions 0 .. maximum) whose strip holds
// a released and a pressed frame per position; the panel says how it moves.
constexpr FxPanelControl PanelSwitch(int32_t index, int32_t x, int32_t y, int32_t positions, int32_t image,
                                     int32_t param)
{
    FxPanelControl c;
    c.row = PanelRow(panel::kSwitch, index, FxControlClass::Switch, x, y, image, param, &kPanelMultiSwitchFocus,
                     "Out of memory for a switch.", "failed to create a switch.");
    c.row.maximum = positions - 1;
    return c;
}

constexpr FxPanelControl PanelLed(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param, FxValueMap map)
{
    return PanelTwoValueRow(PanelRow(panel::kLed, index, FxControlClass::Led, x, y, 53, param, &kPanelLedFocus,
                                     "Out of memory for a LED.", "Failed to create a LED."),
                            width, map);
}

// The LED of step `step` in a radio group over `param`'s `steps` steps; it
// never takes the keyboard and draws no halo.
constexpr FxPanelControl PanelRadioLed(int32_t index, int32_t x, int32_t y, int32_t width, int32_t param,
                                       int32_t step, int32_t steps)
{
    FxPanelControl c = PanelLed(index, x, y, width, param, FxValueMap::RadioStep);
    c.row.focus = &kPanelRadioLedFocus;
    c.radio.step = step, c.radio.steps = steps;
    return c;
}

// A two-position horizontal slide switch (image 48, width strip width / 2),
// click-only; its left half is position 1.
constexpr FxPanelControl PanelHorizontalSlideSwitch(int32_t index, int32_t x, int32_t y, int32_t height,
                                                    int32_t param, FxValueMap map)
{
    FxPanelControl c = PanelSlideSwitch(index, x, y, 0, param, map);
    FxControlRow& r = c.row;
    r.controlClass = FxControlClass::HorizontalSlideSwitch;
    r.height = height, r.image = 48, r.focus = &kModPanelSwitchFocus;
    return c;
}

// A four-column character display (glyph strip 50) of a base note or a
// times count, bound to `param` with a NoteName, NoteNameStep or TimesName map;
// height 0 is the glyph height.
constexpr FxPanelControl PanelLcd(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t backgroundX, int32_t backgroundY, int32_t param, FxValueMap map)
{
    FxPanelControl c;
    c.row = PanelRow(panel::kLcd, index, FxControlClass::CharLcd, x, y, 50, param, nullptr,
                     "Out of memory for a char LCD.", "Failed to create a char LCD.");
    c.row.width = width, c.row.height = height, c.row.frames = 4;
    c.row.backgroundX = backgroundX, c.row.backgroundY = backgroundY;
    c.map = map;
    return c;
}

// A row with another focus row than its builder gives.
constexpr FxPanelControl WithFocus(FxPanelControl control, const EffectControlFocusRow& focus)
{
    control.row.focus = &focus;
    return control;
}

// The row of a knob whose parameter follows Tempo Sync (its ring, if any,
// stays on the free-running parameter).
constexpr FxPanelControl WithTempoSync(FxPanelControl control, const TempoSyncKnob* knob)
{
    control.map = FxValueMap::TempoSync;
    control.tempoSync = knob;
    control.row.param = knob->freeParam;
    return control;
}

// A panel's drawing beyond its rows: a section mark (a name over a line
// spanning a group of controls) and an area a panel draws itself (a graph),
// which its background frames.
struct FxPanelMark {
    const char* text = "";
    int32_t left = 0, right = 0, y = 0;
};
// A tap graph's half circle, relative to the graph's corner: every tap lies
// between the inner and outer radius, the graph drawn stretched sideways by
// horizontalScale; and the colours it draws the taps in.
struct FxTapGraphGeometry {
    float centreX = 0, centreY = 0;
    float innerRadius = 0, outerRadius = 0;
    float horizontalScale = 1.0f;
    uint32_t pickedPen = 0, pickedFill = 0;
    uint32_t otherPen = 0, otherFill = 0;
};
struct FxPanelArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
    const char* label = nullptr;
    // A tap graph: its background shows the half rings its taps move between; null: none.
    const FxTapGraphGeometry* taps = nullptr;
};

}  // namespace pelm::synth::fx
