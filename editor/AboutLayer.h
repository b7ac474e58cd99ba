#pragma once
// The about page: a full-size layer that dims the editor, shows the about
// picture in the middle with the plug-in's name and version, and closes on a
// left click. Right clicks and moves over it are swallowed, so nothing
// beneath reacts while it is up.

#include <cstdint>
#include <string>

#include "editor/EditorLayer.h"

namespace pelm::synth {

class AboutLayer : public EditorLayer {
public:
    // The skin image of the page and the line drawn on it.
    static constexpr int32_t kAboutBackSkin = 24;
    static constexpr uint32_t kDimColor = 0x80000000u;
    static constexpr int32_t kVersionX = 1104;
    static constexpr int32_t kVersionAboveBottom = 139;
    static constexpr float kVersionSize = 24.0f;

    bool OnLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnLButtonDblClk(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override;
    bool OnRButtonDown(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnRButtonDblClk(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    bool OnMouseMove(GuiMouse*, int32_t, int32_t, GuiModifiers) override { return true; }
    void DrawAll() override;

    // "<name> Version <major>.<minor>.<patch>" from the plug-in's name and version number.
    static std::string VersionLine(const char* name, int32_t version);
};

}  // namespace pelm::synth
