#pragma once
// The global settings page: a full-size layer over the panel that edits the
// plug-in's settings outside any program: the controller and polarity of the
// four external modulation sources, the three MIDI receive filters, and the
// tuning (master tune, scale, key and the twelve notes of a user scale).
// Nothing on the page changes by itself: every action goes to the plug-in as
// a global parameter, and a field or button shows a value only when the
// plug-in reports it back. The editor makes and removes the page from its
// global wanted flag; the close button clears that flag.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/PanelLayer.h"

class GuiButton;
class GuiTextField;
class GuiPopupMenu;

namespace pelm::synth {

class GlobalSettingsLayer : public PanelLayer {
public:
    static constexpr int32_t kFieldCount = 19;
    static constexpr int32_t kButtonCount = 8;
    // Field roles.
    static constexpr int32_t kFirstSourceField = 0;  // 0..3
    static constexpr int32_t kMasterTuneField = 4;
    static constexpr int32_t kScaleField = 5;
    static constexpr int32_t kScaleKeyField = 6;
    static constexpr int32_t kFirstNoteField = 7;  // 7..18, C..B
    // Button roles.
    static constexpr int32_t kFirstPolarityButton = 0;  // 0..3
    static constexpr int32_t kFirstReceiveButton = 4;   // 4..6
    static constexpr int32_t kCloseButton = 7;
    // Text colours: the light one in the dark boxes of the sources, tune,
    // scale and key; the note fields' on the keys, editable under a user
    // scale and greyed under the three fixed ones.
    static constexpr uint32_t kFieldTextColor = 0xFFE8ECF0u;
    static constexpr uint32_t kNoteTextColor = 0xFF000000u;
    static constexpr uint32_t kFixedNoteTextColor = 0xFF8A8F98u;

    GlobalSettingsLayer();
    ~GlobalSettingsLayer() override;

    // Right presses and moves over the page stop here.
    bool OnRButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    bool OnCreate() override;
    bool OnDestroy() override;

    void RefreshControls(int32_t elapsedMs) override;
    void DrawAll() override;
    // Global parameter index now has value: the field or button that shows it
    // takes the plug-in's display text or state.
    void SetGlobalValue(int32_t index, float value, bool redraw) override;
    // The plug-in reported a change of index: its value is read and shown.
    void ShowGlobalValue(int32_t index) override;

    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlDoubleClick(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnControlMouseMove(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    // The edition's images, as indexes into the editor's shared skin set.
    virtual int32_t GetBackgroundSkin() const = 0;
    virtual int32_t GetCharSkin() const = 0;
    virtual int32_t GetGrayCharSkin() const = 0;
    virtual int32_t GetInvertCharSkin() const = 0;
    // The receive button strip, the close button strip, the polarity button strip.
    virtual void GetButtonSkins(std::vector<int32_t>& skins) const = 0;

    bool CreateControls();
    bool CreateMenus();
    void DestroyControls();
    void DestroyMenus();

    GuiTextField* GetField(int32_t index) const;
    GuiButton* GetButton(int32_t index) const;
    GuiPopupMenu* GetUserScaleMenu() const { return m_userScaleMenu.get(); }
    GuiPopupMenu* GetScaleKeyMenu() const { return m_scaleKeyMenu.get(); }

private:
    // The plug-in's value and display text of a global parameter, read in
    // one hold of its mutex.
    float ReadGlobal(int32_t index) const;
    void ReadGlobalText(int32_t index, char* text, int32_t size) const;
    void SendGlobal(int32_t index, float value);
    // Ends an edit of the field without a report (a new value arrived).
    void EndFieldEdit(GuiTextField* field);
    // The controller menu for source i, the scale or the key menu.
    void TrackSourceMenu(int32_t source, const GuiControl& field);
    void TrackStepMenu(GuiPopupMenu* menu, int32_t global, int32_t steps, const GuiControl& field);
    bool IsUserScale() const;

    std::array<std::unique_ptr<GuiTextField>, kFieldCount> m_fields;
    std::array<std::unique_ptr<GuiButton>, kButtonCount> m_buttons;
    std::unique_ptr<GuiPopupMenu> m_userScaleMenu;
    std::unique_ptr<GuiPopupMenu> m_scaleKeyMenu;
};

}  // namespace pelm::synth
