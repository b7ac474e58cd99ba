#pragma once
// Effect panel controls described as rows of a table: what a control is
// (kind and index, class), where it sits, which shared images it draws, its
// range and key steps, its keyboard-focus row and the unit parameter it is
// bound to. The common strip is one such table; every panel adds its own and
// makes its controls with the same function.

#include <cstdint>
#include <memory>

#include "fxeditor/FxControlStyle.h"
#include "gui/QelControl.h"

class CQelBmp;

namespace pelm::z4410::fx {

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

struct FxControlRow {
    int32_t kind = 0;  // QelTag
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
};

// Failure text of a control class ("Failed to create a knob.").
const char* FxControlFailureText(FxControlClass controlClass);

// Sets the keyboard flag of an effect panel control; false for other controls.
bool SetFxKeyboardFlag(CQelControl* control, bool on);

// Makes the control of a row over the given background (the panel's, for the
// layout in use; null: none), creates it, applies its focus row and extras.
// The keyboard flag is the row's unless keyboardAllowed is false. Throws the
// class's failure text when the control cannot be made.
std::unique_ptr<CQelControl> MakeFxControl(const FxControlRow& row, CQelBmp* background, bool keyboardAllowed);

// The row of a control in a table, or null.
const FxControlRow* FindFxControlRow(const FxControlRow* rows, int32_t count, int32_t kind, int32_t index);

// The common strip of every panel, in creation order.
extern const FxControlRow kFxStripRows[];
extern const int32_t kFxStripRowCount;

// Tool-tip anchors of the strip: unit parameter and offset from the control's position.
struct FxToolTipOffset {
    int32_t param, dx, dy;
};
extern const FxToolTipOffset kFxStripToolTips[5];

namespace strip {
constexpr int32_t kKnob = QelTag('c', 'k', 'n', 'b');
constexpr int32_t kFader = QelTag('c', 'h', 'f', 'd');
constexpr int32_t kLed = QelTag('c', 'l', 'e', 'd');
constexpr int32_t kMeter = QelTag('c', 'v', 'm', 't');
constexpr int32_t kText = QelTag('c', 'e', 'd', 't');
constexpr int32_t kButton = QelTag('c', 'b', 't', 'n');
constexpr int32_t kSwitch = QelTag('c', 's', 'w', 'i');
}  // namespace strip

}  // namespace pelm::z4410::fx
