#pragma once
// The menu behind a tempo-synchronised panel's LCD. A press on the LCD opens
// a menu of the values a stepped parameter can take (a base note, a times
// count) at the LCD, the current value checked, and writes the chosen one.
// The effect editor holds the open menu as its pending popup, so an
// effect-type change cancels it; a cancelled or dismissed menu writes nothing.

#include <cstdint>
#include <memory>

#include "fxeditor/TempoSyncNames.h"

class GuiPopupMenu;

namespace pelm::synth::fx {

class EffectPanel;

// An LCD's menu over the parameter values base .. top: item i stands for base + i.
struct FxLcdMenuRule {
    int32_t x = 0, y = 0;  // the LCD's panel point, where the menu opens
    int32_t param = -1;    // the unit parameter the menu writes
    int32_t base = 0, top = 0;
    int32_t Items() const { return top - base + 1; }
};

// The base-note menu offers notes 2 to 9 ("1/16 " to "1/1  "), the times menu 1 to 16.
constexpr int32_t kBaseNoteFirst = 2, kBaseNoteLast = kTempoSyncNoteCount - 1;
constexpr int32_t kTimesFirst = 1, kTimesLast = kTempoSyncTimesCount;

// The two menus, their items at ids 1 up. Each throws its failure text when
// it cannot be made.
std::unique_ptr<GuiPopupMenu> MakeBaseNoteMenu();
std::unique_ptr<GuiPopupMenu> MakeTimesMenu();

// Checks item NormToStep(value, items) alone, hides the synthesizer's value
// tool tip, drops the keyboard focus and tracks the menu at the LCD's point
// times the editor's menu scale; a chosen item i is written through
// automation as InvLerp(base + i, base, top), and the parameter becomes the
// panel's hover parameter. Answers whether it wrote.
bool TrackLcdMenu(EffectPanel& panel, GuiPopupMenu& menu, const FxLcdMenuRule& rule);

}  // namespace pelm::synth::fx
