/*
 * Passes what a panel asks on to the editor (the value display and its place) and to the plug-in
 * (the controller-assign flag and a control's edit gesture); each call does nothing while the
 * pointer it needs is null.
 */
#include "editor/PanelLayer.h"

#include "editor/SynthEditorBase.h"
#include "plugin/SynthPluginBase.h"

namespace pelm::synth {

void PanelLayer::ShowParameterValue(int32_t parameter)
{
    if (m_pEditor)
        m_pEditor->ShowParameterValue(parameter);
}

void PanelLayer::SetParameterValuePosition(int32_t x, int32_t y)
{
    if (m_pEditor)
        m_pEditor->SetValueToolTipPosition(x, y);
}

void PanelLayer::OnControlBeginEdit(GuiControl* control)
{
    const int32_t param = GetControlParamIndex(control);
    // Begin and end use the same test, so a control with no parameter, or one the plug-in reports
    // not automatable, sends neither.
    if (m_pPlugin && param >= 0 && m_pPlugin->canParameterBeAutomated(param))
        m_pPlugin->beginEdit(param);
}

void PanelLayer::OnControlEndEdit(GuiControl* control)
{
    const int32_t param = GetControlParamIndex(control);
    if (m_pPlugin && param >= 0 && m_pPlugin->canParameterBeAutomated(param))
        m_pPlugin->endEdit(param);
}

void PanelLayer::ShowControllerAssign()
{
    if (m_pPlugin)
        m_pPlugin->SetShowControllerAssign(true);
}

void PanelLayer::HideControllerAssign()
{
    if (m_pPlugin)
        m_pPlugin->SetShowControllerAssign(false);
}

}  // namespace pelm::synth
