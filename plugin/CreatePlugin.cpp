/*
 * Builds the plug-in object for the host. The object is constructed and its editor factories are
 * set, then FinishPluginCreation initializes it and checks that it has an editor. On any failure
 * the object is deleted and null is returned, so the host receives either a finished AEffect or
 * nothing.
 */
#include <exception>
#include <new>

#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth::halvo {

// A string thrown for a failed step and a std::exception both end at the delete below.
AEffect* FinishPluginCreation(HalvoPlugin* plugin) {
  if (!plugin) return nullptr;
  try {
    if (!plugin->Initialize()) throw "Failed to initialize.";
    if (!plugin->getEditor()) throw "Failed to get editor.";
    return plugin->getAeffect();
  } catch (const char*) {
  } catch (const std::exception&) {
  }
  delete plugin;
  return nullptr;
}

AEffect* CreateHalvoPluginWithEditor(audioMasterCallback audioMaster, EditorPort* (*editorFactory)(HalvoPlugin*)) {
  return CreateHalvoPluginWithEditors(audioMaster, editorFactory, nullptr);
}

AEffect* CreateHalvoPluginWithEditors(audioMasterCallback audioMaster, EditorPort* (*editorFactory)(HalvoPlugin*),
                                      FxEditorPort* (*fxEditorFactory)(FxUnit&)) {
  HalvoPlugin* plugin = nullptr;
  try {
    plugin = new HalvoPlugin(audioMaster);
    plugin->SetEditorFactory(editorFactory);
    plugin->SetFxEditorFactory(fxEditorFactory);
  } catch (const std::exception&) {
    // This covers a failed allocation of the plug-in, which throws std::bad_alloc.
    return nullptr;
  }
  return FinishPluginCreation(plugin);
}

// Has no editor factory and no FX editor factory.
AEffect* CreateHalvoPlugin(audioMasterCallback audioMaster) { return CreateHalvoPluginWithEditor(audioMaster, nullptr); }

}  // namespace pelm::synth::halvo
