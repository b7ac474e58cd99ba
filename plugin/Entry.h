#pragma once
// Creation of a plug-in instance behind the module's entry point.

#include "platform/vst2/vst2_abi.h"

namespace pelm::synth {
class EditorPort;
class FxEditorPort;
class FxUnit;
}

namespace pelm::synth::halvo {

class HalvoPlugin;

// Initialises a constructed plug-in and hands back its AEffect; on any failure
// the object is deleted and null returned, with no message.
AEffect* FinishPluginCreation(HalvoPlugin* plugin);

// An instance with the headless editor.
AEffect* CreateHalvoPlugin(audioMasterCallback audioMaster);
// An instance whose editor comes from `editorFactory` (null: the headless one).
AEffect* CreateHalvoPluginWithEditor(audioMasterCallback audioMaster, EditorPort* (*editorFactory)(HalvoPlugin*));
// The same, with the effect units' editors from `fxEditorFactory` (null: none to show).
AEffect* CreateHalvoPluginWithEditors(audioMasterCallback audioMaster, EditorPort* (*editorFactory)(HalvoPlugin*),
                                      FxEditorPort* (*fxEditorFactory)(FxUnit&));

}  // namespace pelm::synth::halvo
