#pragma once
// The program information pop-up: a panel over the dimmed editor in which
// the user types the current program's information name and picks its sound
// type from a menu of the sound types. The close button hands both to the
// listener and asks to be closed; closing any other way writes nothing.
// Presses, right clicks and moves on it never reach the layers below.

#include <cstdint>
#include <memory>
#include <string>

#include "gui/GuiControl.h"
#include "gui/GuiWindowLayer.h"
#include "gui/SkinImageSet.h"

class GuiButton;
class GuiTextField;
class GuiPopupMenu;

namespace pelm::synth {

// What the pop-up reads and writes of the program being edited.
class ProgramInfoListener {
public:
    // The next tick closes the pop-up.
    virtual void CloseProgramInfo() = 0;
    virtual std::string GetInfoName() = 0;
    virtual int32_t GetProgramType() = 0;
    virtual std::string GetProgramTypeText() = 0;
    virtual void SetInfoName(const std::string& text) = 0;
    virtual void SetProgramType(int32_t type) = 0;
    virtual void SetProgramTypeText(const std::string& text) = 0;

protected:
    ~ProgramInfoListener() = default;
};

// The pop-up's images: the panel, the close button, the fields' glyphs.
class ProgramInfoSkinImages : public SkinImageSet {
public:
    enum : int32_t { kPanel = 0, kCloseButton = 1, kGlyphs = 2 };
    int32_t GetCount() const override { return 3; }
    std::string GetName(int32_t index) const override;
};

class ProgramInfoLayer : public GuiWindowLayer, public GuiControlListener {
public:
    static constexpr int32_t kWidth = 2048;
    static constexpr int32_t kHeight = 1400;
    static constexpr uint32_t kDimColor = 0x80000000u;
    static constexpr int32_t kPanelX = 940, kPanelY = 122;
    static constexpr int32_t kTagClose = GuiTag('c', 'b', 't', 'n');
    static constexpr int32_t kTagField = GuiTag('c', 'e', 'd', 'i');
    // Type menu ids: 1000 + the type's id.
    static constexpr uint32_t kTypeIdBase = 1000;

    ProgramInfoLayer();
    ~ProgramInfoLayer() override;

    // Makes the layer over the whole window; false when it cannot.
    bool Create(GuiWindow* window);
    using GuiWindowLayer::Create;
    // Loads the images and makes the controls and the type menu.
    bool OnCreate() override;
    bool OnDestroy() override;
    void SetListener(ProgramInfoListener* listener) { m_pListener = listener; }
    // The drawing scale, for placing the type menu.
    void SetScale(float scale) { m_fScale = scale; }

    // The listener's name and type text into the fields, then the whole
    // picture; what was typed or chosen and not yet applied is dropped.
    void LoadProgramInfo();
    // now: at once; otherwise on the next tick.
    void RequestRefresh(bool now);
    void Tick(int32_t elapsedMs);
    void DrawAll();
    void RefreshControls(int32_t elapsedMs);
    // Called by the editor before it destroys the layer.
    void OnClosing() {}

    // The layer's own mouse: a press ends the name's editing keeping the
    // typed text; nothing passes below.
    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnRButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnRButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnRButtonUp(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnMouseMove(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;

    void OnControlValueChanged(GuiControl* control, int32_t value) override;
    void OnControlDataChanged(GuiControl* control, const void* data) override;
    bool OnControlMouseDown(GuiControl* control, int32_t x, int32_t y, GuiModifiers flags) override;

    GuiButton* GetCloseButton() const { return m_closeButton.get(); }
    GuiTextField* GetNameField() const { return m_nameField.get(); }
    GuiTextField* GetTypeField() const { return m_typeField.get(); }
    GuiPopupMenu* GetTypeMenu() const { return m_typeMenu.get(); }

private:
    void CreateControls();
    void DestroyControls();
    // The name field's editing ends; its typed text stays in the field.
    void EndNameEdit();

    ProgramInfoListener* m_pListener = nullptr;
    ProgramInfoSkinImages m_resource;
    std::unique_ptr<GuiButton> m_closeButton;
    std::unique_ptr<GuiTextField> m_nameField;
    std::unique_ptr<GuiTextField> m_typeField;
    std::unique_ptr<GuiPopupMenu> m_typeMenu;
    bool m_bRefreshPending = false;
    // The user chose from the type menu since the values were loaded.
    bool m_bTypeChosen = false;
    float m_fScale = 1.0f;
};

}  // namespace pelm::synth
