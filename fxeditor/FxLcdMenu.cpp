/*
 * Builds the tempo-sync LCD popup menus from the shared name tables and runs one of them. A run
 * checks the current value, lets the editor track the menu, and writes the chosen item back as an
 * automated parameter value. The make functions throw a C string on failure, so callers must catch
 * const char*. TrackLcdMenu relies on the menu's item order matching the rule's base..top range.
 */
#include "fxeditor/FxLcdMenu.h"

#include <new>

#include "effects/FxUnit.h"
#include "engine/ParamQuantise.h"
#include "fxeditor/EffectPanel.h"
#include "fxeditor/EffectUnitEditor.h"
#include "gui/GuiPopupMenu.h"

namespace pelm::synth::fx {

namespace {

std::unique_ptr<GuiPopupMenu> MakeNameMenu(const char (*names)[kTempoSyncNameBytes], int32_t first, int32_t last,
                                            const char* outOfMemory, const char* failed)
{
    // With nothrow new, a failed allocation gives null instead of bad_alloc, and that null becomes
    // the thrown text.
    std::unique_ptr<GuiPopupMenu> menu(new (std::nothrow) GuiPopupMenu());
    if (!menu)
        throw outOfMemory;
    if (!menu->Create(0, nullptr))
        throw failed;
    // Rows first..last, inclusive, become positions from 0 and ids from 1. Base notes 2..9 give 8
    // items, and item 0 shows names[2].
    for (int32_t row = first; row <= last; ++row)
        menu->InsertItem(row - first, static_cast<uint32_t>(row - first + 1), names[row], 0);
    return menu;
}

}  // namespace

std::unique_ptr<GuiPopupMenu> MakeBaseNoteMenu()
{
    // The texts as the trace has always shown them.
    return MakeNameMenu(TempoSyncNoteNames, kBaseNoteFirst, kBaseNoteLast, "Oht of memory for a base note menu.",
                        "Failed to create base note menu.");
}

std::unique_ptr<GuiPopupMenu> MakeTimesMenu()
{
    // The times table starts at one time, so times 1..16 are entries 0..15.
    return MakeNameMenu(TempoSyncTimesNames, kTimesFirst - 1, kTimesLast - 1, "Out of memory for a times menu.",
                        "Failed to create times menu.");
}

bool TrackLcdMenu(EffectPanel& panel, GuiPopupMenu& menu, const FxLcdMenuRule& rule)
{
    const int32_t items = rule.Items();
    menu.SetAllItemsChecked(false);
    // With offset 0 the step is an item index. For example, a value of 0 checks item 0 of the 8
    // base notes.
    menu.SetItemChecked(NormToStep(panel.Param(rule.param), items, 0), true);
    panel.GetUnit().hostVendorSpecific(1, -1, nullptr, 0.0f);
    panel.ReleaseKeyFocus(nullptr);
    // The editor records the menu as pending while it tracks and keeps the
    // panel in place until it returns.
    const int32_t chosen = panel.GetEditor().TrackMenuIndex(menu, rule.x, rule.y);
    // A negative result covers a cancelled or dismissed menu; the upper check drops any index
    // beyond the rule's items.
    if (chosen < 0 || chosen >= items)
        return false;
    // For base notes (base 2, top 9), item 3 stands for 5 and writes InvLerp(5, 2, 9) = 3/7, about
    // 0.43.
    panel.GetUnit().setParameterAutomated(rule.param, InvLerp(static_cast<float>(chosen + rule.base),
                                                              static_cast<float>(rule.base),
                                                              static_cast<float>(rule.top)));
    panel.SetHoverParam(rule.param);
    return true;
}

}  // namespace pelm::synth::fx
