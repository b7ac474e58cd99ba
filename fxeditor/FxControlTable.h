#pragma once
// Making effect panel controls from their rows (fxeditor/FxPanelRow.h). The
// common strip is one such table; every panel adds its own and makes its
// controls with the same function.

#include <cstdint>
#include <memory>

#include "fxeditor/FxControlStyle.h"
#include "fxeditor/FxPanelRow.h"
#include "fxeditor/tables/FxStripTable.h"
#include "gui/GuiControl.h"

class GuiBitmap;

namespace pelm::synth::fx {

// Failure text of a control class ("Failed to create a knob.").
const char* FxControlFailureText(FxControlClass controlClass);

// Sets the keyboard flag of an effect panel control; false for other controls.
bool SetFxKeyboardFlag(GuiControl* control, bool on);

// Makes the control of a row over the given background (the panel's, for the
// layout in use; null: none), creates it, applies its focus row and extras.
// The keyboard flag is the row's unless keyboardAllowed is false. Throws the
// class's failure text when the control cannot be made.
std::unique_ptr<GuiControl> MakeFxControl(const FxControlRow& row, GuiBitmap* background, bool keyboardAllowed);

// The row of a control in a table, or null.
const FxControlRow* FindFxControlRow(const FxControlRow* rows, int32_t count, int32_t kind, int32_t index);

// The common strip of every panel, in creation order.
extern const FxControlRow* const kFxStripRows;
extern const int32_t kFxStripRowCount;

// Tool-tip anchors of the strip: unit parameter and offset from the control's position.
struct FxToolTipOffset {
    int32_t param, dx, dy;
};
extern const FxToolTipOffset kFxStripToolTips[5];

}  // namespace pelm::synth::fx
