#pragma once
// The back layer of the editor: the panel behind every other layer. It adds
// to the layer base what a panel asks of the editor (the value display) and
// of the plug-in (the controller-assign display flag), and the learn
// operations a panel with learnable controls answers.

#include <cstdint>

#include "editor/EditorLayer.h"

namespace pelm::synth {

class PanelLayer : public EditorLayer {
public:
    // The editor's value display shows parameter p on its next tick (-1 hides it).
    virtual void ShowParameterValue(int32_t parameter);
    // Where the value display goes, in panel pixels.
    virtual void SetParameterValuePosition(int32_t x, int32_t y);
    // The plug-in's controller-assign display flag, which outlives the panel.
    virtual void ShowControllerAssign();
    virtual void HideControllerAssign();
    virtual void SetLearnParam(int32_t /*parameter*/) {}
    virtual int32_t GetLearnParam() const { return -1; }
    virtual int32_t GetControlParamIndex(const GuiControl* /*control*/) const { return -1; }

    // A control's gesture: begin and end reach the host for a parameter the
    // plug-in reports automatable.
    void OnControlBeginEdit(GuiControl* control) override;
    void OnControlEndEdit(GuiControl* control) override;
};

}  // namespace pelm::synth
