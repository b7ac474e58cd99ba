/*
 * Turns panel rows into framework controls: Build switches on the row's class, allocates without
 * throwing, fills that class's parameter record from the row and creates it, throwing a C string
 * on any failure. MakeFxControl then applies the row's focus settings through a chain of
 * dynamic_casts that stops at the first effect class the control belongs to. SetFxKeyboardFlag
 * uses the same chain. Lookup by kind and index and the strip's data tables complete the file.
 */
#include "fxeditor/FxControlTable.h"

#include <iterator>
#include <new>

#include "fxeditor/EffectSkinTable.h"
#include "fxeditor/FxControls.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiButton.h"
#include "gui/GuiCharDisplay.h"
#include "gui/GuiTextField.h"
#include "gui/GuiLevelMeter.h"

namespace pelm::synth::fx {

namespace {

// The LCD texts draw their characters with this font over their back colour.
constexpr const char* kTextFont = "Arial";
constexpr int32_t kTextFontSize = 18;
constexpr uint32_t kTextColor = 0xFF000000u;
constexpr uint32_t kTextInkColor = 0xFF3F3F3Fu;  // selection and caret
constexpr uint32_t kTextBackColor = 0xFFA1D1F7u;

// A negative image index means no skin, and the skin table is not consulted.
GuiBitmap* Skin(int32_t index) { return index >= 0 ? EffectSkinTable::Get(index) : nullptr; }

// An image that is missing or empty draws nothing: the control then shows its own colours.
GuiBitmap* UsableBackground(GuiBitmap* background)
{
    // Null, or a zero width or height, yields null so the control falls back on its own colours.
    return background && background->m_iWidth > 0 && background->m_iHeight > 0 ? background : nullptr;
}

// A null allocation becomes a thrown text: the row's out-of-memory text when it has one, else the
// class's failure text.
template <class Control>
Control* Allocate(const FxControlRow& row)
{
    auto* control = new (std::nothrow) Control();
    if (!control)
        throw row.outOfMemoryText ? row.outOfMemoryText : FxControlFailureText(row.controlClass);
    return control;
}

// The place and the background patch a framework record takes from its row.
template <class Param>
void Place(Param& p, const FxControlRow& row, GuiBitmap* background)
{
    // Comma-separated assignments: the row's place and background origin copied field by field.
    p.x = row.x, p.y = row.y, p.width = row.width, p.height = row.height;
    p.background = background, p.backgroundX = row.backgroundX, p.backgroundY = row.backgroundY;
}

// Shared by both knob classes; the amount knob adds its ring margins afterwards.
void FillKnobParam(GuiKnobParam& p, const FxControlRow& row, GuiBitmap* background)
{
    Place(p, row, background);
    p.strip = Skin(row.image);
    p.frames = row.frames, p.minimum = row.minimum, p.maximum = row.maximum, p.coarseStep = row.coarseStep;
}

// A two-position slide switch, one strip frame per position.
template <class Switch>
std::unique_ptr<Switch> BuildSlideSwitch(const FxControlRow& row, GuiBitmap* background, const char* failure)
{
    // The unique_ptr deletes the control if Create fails and the throw leaves this function.
    std::unique_ptr<Switch> slide(Allocate<Switch>(row));
    GuiSlideSwitchParam p;
    Place(p, row, background);
    p.strip = Skin(row.image);
    // Each strip frame is one switch position.
    p.positions = row.frames;
    if (!slide->Create(&p, row.kind, row.index))
        throw failure;
    return slide;
}

std::unique_ptr<GuiControl> Build(const FxControlRow& row, GuiBitmap* background)
{
    // Chosen before the switch so every branch, and the fall-through below it, throws the same
    // text; the row's own text wins.
    const char* failure = row.failureText ? row.failureText : FxControlFailureText(row.controlClass);
    switch (row.controlClass) {
    case FxControlClass::AmtKnob: {
        std::unique_ptr<FxAmountKnob> knob(Allocate<FxAmountKnob>(row));
        GuiAmountKnobParam p;
        FillKnobParam(p, row, background);
        // The knob frame is drawn 2 pixels in from the left and top, inside the amount ring.
        p.marginX = 2, p.marginY = 2;
        if (!knob->Create(&p, row.kind, row.index))
            throw failure;
        // Key steps are set only after a successful Create.
        knob->SetSteps(row.keyCoarse, row.keyFine);
        return knob;
    }
    case FxControlClass::Knob: {
        std::unique_ptr<FxKnob> knob(Allocate<FxKnob>(row));
        GuiKnobParam p;
        FillKnobParam(p, row, background);
        if (!knob->Create(&p, row.kind, row.index))
            throw failure;
        knob->SetSteps(row.keyCoarse, row.keyFine);
        return knob;
    }
    case FxControlClass::HorizontalFader: {
        std::unique_ptr<FxGainFader> fader(Allocate<FxGainFader>(row));
        GuiFaderParam p;
        Place(p, row, background);
        p.handle = Skin(row.image);
        p.handleX = 0, p.handleY = 0, p.handleWidth = 0, p.handleHeight = 0;
        // The handle travels the full control width.
        p.travel = row.width, p.minimum = row.minimum, p.maximum = row.maximum;
        // Midpoint rounded up: 0..100 starts at 50, 0..5 at 3.
        p.initialValue = (row.minimum + row.maximum + 1) / 2;
        if (!fader->Create(&p, row.kind, row.index))
            throw failure;
        fader->SetSteps(row.keyCoarse, row.keyFine);
        // A zero shade colour keeps the fader's default shade.
        if (row.shadeColor != 0)
            fader->SetShadeColor(row.shadeColor);
        return fader;
    }
    case FxControlClass::Led: {
        std::unique_ptr<FxLed> led(Allocate<FxLed>(row));
        GuiLedParam p;
        Place(p, row, background);
        p.strip = Skin(row.image);
        p.frames = row.frames;
        if (!led->Create(&p, row.kind, row.index))
            throw failure;
        // Only a positive opacity overrides the LED's own setting.
        if (row.disabledOpacity > 0.0f)
            led->SetDisabledOpacity(row.disabledOpacity);
        return led;
    }
    // The meter ignores the panel background given here; its unlit image comes from the row's
    // second image.
    case FxControlClass::VuMeter: {
        std::unique_ptr<GuiLevelMeter> meter(Allocate<GuiLevelMeter>(row));
        GuiLevelMeterParam p;
        p.x = row.x, p.y = row.y, p.width = row.width, p.height = row.height;
        p.meter = Skin(row.image);
        // The unlit image lies under the bar and covers the whole meter.
        p.background = Skin(row.secondImage);
        p.backgroundX = 0, p.backgroundY = 0;
        p.minimum = static_cast<float>(row.minimum), p.maximum = static_cast<float>(row.maximum);
        // The unit's peaks are amplitudes: the meter shows them in decibels,
        // falls 60 dB a second and holds its peak mark for 3 seconds.
        p.directInput = 0.0f;
        p.fallRate = 60.0f;
        p.peakHold = 3000;
        if (!meter->Create(&p, row.kind, row.index))
            throw failure;
        return meter;
    }
    case FxControlClass::EditText: {
        std::unique_ptr<GuiTextField> text(Allocate<GuiTextField>(row));
        GuiTextFieldParam p;
        p.x = row.x, p.y = row.y, p.width = row.width, p.height = row.height;
        p.glyphs = Skin(row.image), p.reservedImage = Skin(row.secondImage);
        // The background is filtered, so an empty patch lets the field show its back colour.
        p.background = UsableBackground(background);
        p.backgroundX = row.backgroundX, p.backgroundY = row.backgroundY;
        // Glyph width is fixed at 12 whatever the row holds; the row's frames give the column
        // count.
        p.glyphWidth = 12, p.glyphHeight = row.glyphHeight;
        p.lines = 1, p.columns = row.frames;
        p.selectionColor = kTextInkColor, p.caretColor = kTextInkColor, p.backColor = kTextBackColor;
        p.textColor = kTextColor;
        // The coloured create is the one that takes the record's colour fields.
        if (!text->CreateColored(&p, row.kind, row.index))
            throw failure;
        // Font, size and text colour go to the field and then to its engine separately.
        text->SetFontName(kTextFont);
        text->SetFontSize(kTextFontSize);
        text->SetTextColor(kTextColor);
        text->GetEngine()->SetTextColor(kTextColor);
        // Zero width and colour: the field gets no highlight.
        text->SetHighlightWidth(0);
        text->SetHighlightColor(0);
        // A read-only field neither edits on double-click nor takes the focus.
        text->SetDoubleClickEdits(row.editable);
        text->SetFocusable(row.editable);
        return text;
    }
    case FxControlClass::SlideSwitch: return BuildSlideSwitch<FxSlideSwitch>(row, background, failure);
    case FxControlClass::HorizontalSlideSwitch: {
        auto slide = BuildSlideSwitch<FxHorizontalSlideSwitch>(row, background, failure);
        // The horizontal switch ignores drags, so only presses and keys move it.
        slide->SetDragFlag(false);
        return slide;
    }
    case FxControlClass::CharLcd: {
        std::unique_ptr<GuiCharDisplay> lcd(Allocate<GuiCharDisplay>(row));
        GuiCharDisplayParam p;
        Place(p, row, background);
        p.glyphs = Skin(row.image);
        p.columns = row.frames, p.lines = 1;
        // The LCD's range and steps are fixed at 0..100 in steps of 1, whatever the row holds.
        p.unused1 = 127, p.unused2 = 2, p.minimum = 0, p.maximum = 100, p.step = 1, p.fineStep = 1;
        if (!lcd->Create(&p, row.kind, row.index))
            throw failure;
        lcd->SetTextColor(kTextColor, true);
        return lcd;
    }
    // A plain framework button, not an effect class, so the focus row is never applied to it.
    case FxControlClass::Button: {
        std::unique_ptr<GuiButton> button(Allocate<GuiButton>(row));
        GuiButtonParam p;
        Place(p, row, background);
        p.strip = Skin(row.image);
        p.frames = row.frames;
        if (!button->Create(&p, row.kind, row.index))
            throw failure;
        return button;
    }
    case FxControlClass::Switch: {
        std::unique_ptr<FxSwitch> control(Allocate<FxSwitch>(row));
        GuiSwitchParam p;
        Place(p, row, background);
        p.strip = Skin(row.image);
        // The row's maximum is the highest position: maximum 2 gives three positions.
        p.positions = row.maximum + 1;
        if (!control->Create(&p, row.kind, row.index))
            throw failure;
        return control;
    }
    }
    // A class value outside the enumerators falls through the switch and throws the failure text.
    throw failure;
}

// The effect controls' own settings of a focus row.
template <class Control>
bool ApplyFocus(GuiControl* control, const EffectControlFocusRow& focus, bool keyboardAllowed)
{
    // False for any other class, which lets the chain in MakeFxControl try the next one.
    auto* fx = dynamic_cast<Control*>(control);
    if (!fx)
        return false;
    // The keyboard flag is set only when both the row and the caller allow it.
    fx->SetKeyboardFlag(focus.keyboard && keyboardAllowed);
    fx->SetHighlightWidth(focus.halo);
    fx->SetBracketGeometry(focus.brackets);
    // A zero colour in the row falls back to kFxHighlightColor.
    fx->SetHighlightColor(focus.color != 0 ? focus.color : kFxHighlightColor);
    return true;
}

template <class Control>
bool SetFlag(GuiControl* control, bool on)
{
    auto* fx = dynamic_cast<Control*>(control);
    if (fx)
        fx->SetKeyboardFlag(on);
    return fx != nullptr;
}

}  // namespace

bool SetFxKeyboardFlag(GuiControl* control, bool on)
{
    // Short-circuit order: the first class that matches takes the flag; buttons, meters, text
    // fields and LCDs return false.
    return SetFlag<FxAmountKnob>(control, on) || SetFlag<FxKnob>(control, on) ||
           SetFlag<FxGainFader>(control, on) || SetFlag<FxLed>(control, on) ||
           SetFlag<FxSlideSwitch>(control, on) || SetFlag<FxHorizontalSlideSwitch>(control, on) ||
           SetFlag<FxSwitch>(control, on);
}

const char* FxControlFailureText(FxControlClass controlClass)
{
    switch (controlClass) {
    case FxControlClass::AmtKnob:
    case FxControlClass::Knob: return "Failed to create a knob.";
    case FxControlClass::HorizontalFader: return "Failed to create a horizontal fader.";
    case FxControlClass::Led: return "Failed to create a LED.";
    case FxControlClass::VuMeter: return "Failed to create a VU meter.";
    case FxControlClass::EditText: return "Failed to create a edit text.";
    case FxControlClass::Button: return "Failed to create a button.";
    // Both slide switch classes share one text.
    case FxControlClass::SlideSwitch: return "Failed to create a Slide Switch.";
    case FxControlClass::HorizontalSlideSwitch: return "Failed to create a Slide Switch.";
    case FxControlClass::CharLcd: return "Failed to create a char LCD.";
    case FxControlClass::Switch: return "Failed to create a switch.";
    }
    // Reached only by a value outside the enumerators.
    return "Failed to create a control.";
}

std::unique_ptr<GuiControl> MakeFxControl(const FxControlRow& row, GuiBitmap* background, bool keyboardAllowed)
{
    // If Build throws, no focus is applied and nothing is returned.
    std::unique_ptr<GuiControl> control = Build(row, background);
    // A row without a focus row keeps the defaults set in the controls' constructors.
    if (row.focus) {
        // The chain's result is discarded: a control of no effect class keeps its framework
        // settings.
        ApplyFocus<FxAmountKnob>(control.get(), *row.focus, keyboardAllowed) ||
            ApplyFocus<FxKnob>(control.get(), *row.focus, keyboardAllowed) ||
            ApplyFocus<FxGainFader>(control.get(), *row.focus, keyboardAllowed) ||
            ApplyFocus<FxLed>(control.get(), *row.focus, keyboardAllowed) ||
            ApplyFocus<FxSlideSwitch>(control.get(), *row.focus, keyboardAllowed) ||
            ApplyFocus<FxHorizontalSlideSwitch>(control.get(), *row.focus, keyboardAllowed) ||
            ApplyFocus<FxSwitch>(control.get(), *row.focus, keyboardAllowed);
    }
    return control;
}

// Linear search returning the first match; a count of zero or less returns null without reading
// rows.
const FxControlRow* FindFxControlRow(const FxControlRow* rows, int32_t count, int32_t kind, int32_t index)
{
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].kind == kind && rows[i].index == index)
            return &rows[i];
    return nullptr;
}

const FxControlRow* const kFxStripRows = strip_table::kRows;
const int32_t kFxStripRowCount = static_cast<int32_t>(std::size(strip_table::kRows));

// Five anchors: unit parameter, then the x and y offset from the control's position.
const FxToolTipOffset kFxStripToolTips[5] = {{0, 0, -33}, {1, 31, -4}, {2, 80, -10}, {3, 80, -10}, {15, 2, -12}};

}  // namespace pelm::synth::fx
