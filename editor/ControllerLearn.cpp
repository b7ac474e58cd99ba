// MIDI controllers from the main panel: the controller menu on a control,
// learning a controller from the next one the plug-in receives, and the
// controller-number displays that show the plug-in's controller map.

#include <cstdio>
#include <mutex>

#include "editor/EditorMenus.h"
#include "editor/MainPanelLayer.h"
#include "editor/MainPanelTables.h"
#include "editor/ControllerNumberDisplay.h"
#include "editor/SynthEditorBase.h"
#include "gui/GuiPopupMenu.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth::halvo {

using namespace panel;

namespace {

// Controllers 0..95 are the only ones shown as a number and the only ones a learn accepts.
constexpr int32_t kLastLearnableController = 95;
constexpr int32_t kLearnItem = 1;

// Two-digit text for a controller: 7 gives "07" and 95 gives "95". Anything outside 0..95,
// including -1 for none, keeps "--". Four bytes hold the two digits and the terminator.
struct ControllerText {
    char text[4] = "--";
    explicit ControllerText(int32_t controller)
    {
        if (controller >= 0 && controller <= kLastLearnableController)
            std::snprintf(text, sizeof text, "%02d", controller);
    }
};

// Linear scan of the learn table. The row index it returns is what the learn displays and
// m_learnIndex use; it is -1 when param has no row.
int32_t LearnIndexOf(int32_t param)
{
    for (int32_t i = 0; i < kLearnCount; ++i)
        if (kLearnParamTable[static_cast<size_t>(i)].param == param)
            return i;
    return -1;
}

// The control tags that take the right-click controller menu.
bool OffersControllerMenu(int32_t tag)
{
    switch (tag) {
    case kTagKnob:
    case kTagSelectKnob:
    case kTagLed:
    case kTagField:
    case kTagSwitch:
    case kTagWheel:
        return true;
    default:
        return false;
    }
}

}  // namespace

int32_t MainPanelLayer::GetLearnParamAt(int32_t learnIndex)
{
    // Bounds-checked reverse lookup that returns -1 outside the table, so a cleared m_learnIndex
    // maps to no parameter.
    return learnIndex >= 0 && learnIndex < kLearnCount ? kLearnParamTable[static_cast<size_t>(learnIndex)].param : -1;
}

int32_t MainPanelLayer::GetLearnParam() const { return GetLearnParamAt(m_learnIndex.load()); }

int32_t MainPanelLayer::ReadControllerOf(int32_t param) const
{
    if (!m_pPlugin)
        return -1;
    // The plug-in's controller map is read under its mutex.
    std::lock_guard<PluginMutex> lock(m_pPlugin->GetMutex());
    return m_pPlugin->FindControllerOfParam(param);
}

// ---- the menu ----

bool MainPanelLayer::OnControlRightButtonDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers)
{
    // Returns false only for tags outside the menu set. For those tags the press is consumed even
    // when the control has no row, or its row has no menu.
    if (!control || !OffersControllerMenu(control->GetTag()))
        return false;
    const ControlParamRow* row = FindControlParamRow(control->GetTag(), control->GetIndex());
    if (row && row->menu) {
        // Knob 33 offers MG Frequency whatever the tempo sync: the map
        // assigns that parameter, and the plug-in plays MG Times through it.
        const GuiRect& r = control->GetRect();
        OpenAssignMenu(row->param, GetRect().left + r.left + x, r.top + y);
    }
    return true;
}

void MainPanelLayer::OpenAssignMenu(int32_t param, int32_t x, int32_t y)
{
    if (param < 0 || !m_pEditor)
        return;
    GuiPopupMenu* assign = m_pEditor->GetControllerAssignMenu();
    GuiPopupMenu* menu = m_pEditor->GetControlChangeMenu();
    if (!assign || !menu)
        return;
    assign->SetAllItemsChecked(false);
    // Assign-menu items are offset by one from controller numbers: no controller (-1) checks item
    // 0, and controller 7 checks item 8.
    assign->SetItemChecked(ReadControllerOf(param) + 1, true);
    // The learn item reads as a cancel only while this same parameter is the one waiting.
    const bool waiting = GetLearnParam() == param;
    menu->SetItemText(kLearnItem, waiting ? "Cancel Learn Controller" : "Learn");

    const uint32_t chosen = m_pEditor->TrackPopupMenu(*menu, x, y);
    // The high byte of the returned id picks the menu group and the low byte carries the
    // controller, so kControllerMenuFirstId + 7 assigns controller 7. A manual choice also ends a
    // pending learn for this parameter.
    if ((chosen & 0xFF00u) == kControllerMenuFirstId) {
        // "None" (0x1FF) hands the plug-in 255: p loses its controllers.
        if (m_pPlugin)
            m_pPlugin->AssignControllerLocked(param, static_cast<int32_t>(chosen & 0xFFu));
        if (GetLearnParam() == param)
            SetLearnParam(-1);
    } else if ((chosen & 0xFF00u) == (kControlChangeMenuLearnId & 0xFF00u)) {
        // The learn item toggles. Choosing it on the waiting parameter cancels the wait; otherwise
        // the wait moves here from any other parameter.
        SetLearnParam(GetLearnParam() == param ? -1 : param);
    }
}

// ---- learn ----

void MainPanelLayer::SetLearnParam(int32_t param)
{
    // exchange clears the wait before the old display is touched, so at most one parameter waits
    // at a time. The old display stops blinking and is hidden again unless all controller numbers
    // are being shown.
    const int32_t waiting = m_learnIndex.exchange(-1);
    if (ControllerNumberDisplay* display = GetLearnDisplay(waiting)) {
        display->SetValue(0, true);
        if (!(m_pPlugin && m_pPlugin->IsShowControllerAssign())) {
            display->Hide(false);
            display->Update(false, false);
        }
    }
    if (param < 0)
        return;
    // A new wait starts only when the parameter has a display; otherwise learning stays off.
    const int32_t j = LearnIndexOf(param);
    ControllerNumberDisplay* display = GetLearnDisplay(j);
    if (!display)
        return;
    m_learnIndex.store(j);
    display->Show(false);
    display->SetValue(1, true);
    // The waiting display is shown and blinking, and its current number is refreshed.
    ShowLearnTexts(j, 1);
}

void MainPanelLayer::AssignLearnController(int32_t controller, int32_t)
{
    // Negative controllers and those above 95 are ignored and leave the wait in place.
    if (controller < 0 || controller > kLastLearnableController)
        return;
    const int32_t param = GetLearnParam();
    if (param < 0)
        return;
    // The wait ends before the plug-in takes the assignment.
    SetLearnParam(-1);
    if (m_pPlugin)
        m_pPlugin->AssignControllerLocked(param, controller);
}

// ---- the displays ----

void MainPanelLayer::SetLearnControlText(int32_t learnIndex, const char* text)
{
    if (ControllerNumberDisplay* display = GetLearnDisplay(learnIndex))
        display->SetData(text ? text : "", true);
}

void MainPanelLayer::ShowLearnTexts(int32_t first, int32_t count)
{
    // Controllers are all read under a single lock into a local array, and the displays are
    // written only after the lock is released. Slots that were not read stay -1 and show "--".
    std::array<int32_t, kLearnCount> controllers;
    controllers.fill(-1);
    if (m_pPlugin) {
        std::lock_guard<PluginMutex> lock(m_pPlugin->GetMutex());
        for (int32_t i = first; i < first + count; ++i)
            controllers[static_cast<size_t>(i)] = m_pPlugin->FindControllerOfParam(GetLearnParamAt(i));
    }
    for (int32_t i = first; i < first + count; ++i)
        SetLearnControlText(i, ControllerText(controllers[static_cast<size_t>(i)]).text);
}

void MainPanelLayer::ShowControllerNumber(int32_t param)
{
    const int32_t j = LearnIndexOf(param);
    if (j >= 0)
        ShowLearnTexts(j, 1);
}

void MainPanelLayer::ShowControllerAssign()
{
    HalvoPanelLayer::ShowControllerAssign();
    for (int32_t i = 0; i < kLearnCount; ++i)
        if (ControllerNumberDisplay* display = GetLearnDisplay(i))
            display->Show(false);
    ShowLearnTexts(0, kLearnCount);
}

void MainPanelLayer::HideControllerAssign()
{
    HalvoPanelLayer::HideControllerAssign();
    // The waiting parameter's display stays up, so its blink still shows while the others hide.
    const int32_t waiting = m_learnIndex.load();
    for (int32_t i = 0; i < kLearnCount; ++i) {
        ControllerNumberDisplay* display = GetLearnDisplay(i);
        if (!display || i == waiting)
            continue;
        display->Hide(false);
        display->Update(false, false);
    }
    RequestRefreshAll(false);
}

}  // namespace pelm::synth::halvo
