#pragma once
// The editor's program strip along the top of the panel: the current sound's
// name (a press toggles the sound browser, a double-click renames the
// program), previous and next through the library within the selected sound
// type, the menu of all sounds by type, the type filter, save and save as,
// and the buttons that open the program information, the main menu and the
// global settings. Its icons light for the page shown.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorLayer.h"

class GuiButton;
class GuiTextField;
class GuiPopupMenu;

namespace pelm::synth {

class SkinnedTextButton;
class SoundDatasource;

class ProgramStripLayer : public EditorLayer {
public:
    // The icon buttons by index.
    enum Button : int32_t {
        kSettings = 0,
        kMenu = 1,
        kProgramList = 2,
        kSave = 3,
        kPrevious = 4,
        kNext = 5,
        kSaveAs = 6,
        kInformation = 7,
        kButtonCount = 8,
    };
    static constexpr int32_t kWidth = 2048;
    static constexpr int32_t kHeight = 130;
    static constexpr int32_t kTagButton = GuiTag('c', 'b', 't', 'n');
    static constexpr int32_t kTagNameField = GuiTag('c', 'e', 'd', 'i');
    static constexpr int32_t kTagTypeFilter = 0;
    // Menu ids: a sound is 1000 + its position, a type 1000 + its id, "All" 998.
    static constexpr uint32_t kSoundIdBase = 1000;
    static constexpr uint32_t kAllTypesId = 998;

    ProgramStripLayer();
    ~ProgramStripLayer() override;

    int32_t GetLayerWidth() const override { return kWidth; }
    int32_t GetLayerHeight() const override { return kHeight; }

    bool OnCreate() override;
    bool OnDestroy() override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    void DrawAll() override;
    // Every control refreshed; the value display goes while the pointer is over the strip.
    void RefreshControls(int32_t elapsedMs) override;
    void NotifyProgramSelected(int32_t program, bool redraw) override { OnProgramSelected(program, redraw); }
    // The edit buffer's new name.
    void ShowProgramName() override;

    // The current sound's name, and save disabled for a factory program.
    void OnProgramSelected(int32_t program, bool redraw);
    // Ends a running edit of the name, then shows name.
    void ShowProgramName(const char* name, bool redraw);
    // Icon `mode` lit (icon 3 for mode 4), every other one dark; a full refresh follows.
    void ShowPanelMode(int32_t mode);
    void SetButtonValue(int32_t index, int32_t value, bool redraw);

    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlDoubleClick(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    // The editor's view of the left presses in its window. A press opens the
    // browser at once, and the next tick lays it over the name, so the second
    // press of a double click on the name lands on the browser: the editor
    // hands such a double click (screen point) to the name field here, which
    // takes it when the press before it was the name's. Any other left press
    // ends that (ForgetNamePress).
    bool TakeNameDoubleClick(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags);
    void ForgetNamePress() { m_bNamePressed = false; m_bNamePressOpenedBrowser = false; }

    // The commands behind the buttons.
    void RunSoundsMenu();
    void RunTypeFilterMenu();
    void Save();
    void Step(int32_t direction);

    // The sounds previous (direction -1) or next (+1) tries from current, in
    // the order it tries them until one loads. typeId -2 takes the sounds
    // towards that end of the list, without wrapping; another type the sounds
    // of that type in the direction, wrapping at the ends (but not from the
    // first step). The walk ends at a sound that cannot be looked up, back at
    // current, or after one pass over the count sounds (current may lie
    // outside a library that shrank). lookup(i, type) answers whether sound i
    // exists and its type.
    static std::vector<int32_t> StepCandidates(int32_t current, int32_t typeId, int32_t direction, int32_t count,
                                               const std::function<bool(int32_t, int32_t&)>& lookup);
    // The type filter's label: "All" for -2, else the type's short name.
    static std::string TypeLabel(const SoundDatasource& library);

    GuiButton* GetButton(int32_t index) const;
    GuiTextField* GetNameField() const { return m_nameField.get(); }
    SkinnedTextButton* GetTypeFilter() const { return m_typeFilter.get(); }

private:
    void CreateControls();
    void DestroyControls();
    void Attach(GuiControl& control);
    // Shows the menu under the control (its top-left in window pixels); the chosen id, 0 for none.
    uint32_t TrackAt(GuiPopupMenu& menu, const GuiControl& control);
    SoundDatasource* Library() const;

    std::array<std::unique_ptr<GuiButton>, kButtonCount> m_buttons;
    std::unique_ptr<GuiTextField> m_nameField;
    std::unique_ptr<SkinnedTextButton> m_typeFilter;
    // The last left press in the window was on the name field; it opened the browser.
    bool m_bNamePressed = false;
    bool m_bNamePressOpenedBrowser = false;
};

}  // namespace pelm::synth
