// The module's exports: the VST 2.4 entry (also under its historical name
// `main`) and three parameter queries that need no instance.

#include "plugin/Entry.h"

#include <dlfcn.h>

#include <cstring>

#include "editor/HalvoEditor.h"
#include "fxeditor/EffectUnitEditor.h"
#include "effects/FxCommonParams.h"
#include "gui/GuiDesktopFileDialog.h"
#include "gui/GuiSystem.h"
#include "platform/vst2/Export.h"
#include "platform/x11/ClipboardBridge.h"
#include "platform/x11/MessageBoxWindow.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/X11WindowBackend.h"
#include "plugin/HalvoPlugin.h"

VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster);

// The module's own handle, kept for whoever asks for it (resources are
// compiled in and do not need it).
__attribute__((constructor)) static void RememberModuleInstance() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&VSTPluginMain), &info) != 0) GuiSetInstanceHandle(info.dli_fbase);
}

// The clipboard shared with other programs, on a thread of its own once the
// first copy or paste finds a display. The last instance going stops it
// (ProcessWide), and so does the library being unloaded.
// Never destroyed (its thread must be joined before the code goes, whatever
// the order of the library's destructors): stopped below.
static pelm::platform::X11ClipboardBridge& ClipboardBridge() {
  static auto* bridge = new pelm::platform::X11ClipboardBridge;
  return *bridge;
}

// The editor's windows live in the host's X11 windows. Installing the back-ends
// opens no connection: the first editor window, menu, box or copy does, so an
// instance is made (and plays) without any display.
__attribute__((constructor)) static void InstallWindowBackend() {
  static pelm::platform::X11WindowBackend backend;
  if (!pelm::platform::GetWindowBackend()) pelm::platform::SetWindowBackend(&backend);
  static pelm::platform::X11MenuPresenter menus;
  if (!pelm::platform::GetMenuPresenter()) pelm::platform::SetMenuPresenter(&menus);
  // The file dialogs: the framework's own window over the editor's.
  static GuiDesktopFileDialog dialogs;
  if (!pelm::platform::GetFileDialogPresenter()) pelm::platform::SetFileDialogPresenter(&dialogs);
  // Without a display a box still goes to stderr.
  static pelm::platform::X11MessageBoxBackend boxes;
  if (pelm::platform::MessageBoxBackend* previous = pelm::platform::SetMessageBoxBackend(&boxes))
    pelm::platform::SetMessageBoxBackend(previous);
  if (pelm::platform::ClipboardSelection* previous = pelm::platform::SetClipboardSelection(&ClipboardBridge()))
    pelm::platform::SetClipboardSelection(previous);
}

__attribute__((destructor)) static void StopClipboardBridge() { ClipboardBridge().Stop(); }

VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return pelm::synth::halvo::CreateHalvoPluginWithEditors(audioMaster, &pelm::synth::halvo::CreateHalvoEditor,
                                                          &pelm::synth::fx::MakeFxEditor);
}
VST_MAIN_ALIAS(VSTPluginMain);

VST_EXPORT int32_t Z4410GetNumParameters() { return pelm::synth::kHostParamCount; }

VST_EXPORT bool Z4410GetParameterAutomatable(int32_t index, bool* automatable) {
  const bool result = pelm::synth::GetHostParamAutomatable(index);
  if (automatable) *automatable = result;
  return result;
}

VST_EXPORT void Z4410GetParameterName(int32_t index, char* text, int32_t size) {
  if (!text || index < 0 || index >= pelm::synth::kHostParamCount || size <= 0) return;
  if (index < pelm::synth::kSynthPageParamCount) {
    pelm::synth::CopySynthParamExportName(index, text, size);
    return;
  }
  char name[256] = {};
  pelm::synth::GetCommonParamName(index < 160 ? index - 96 : index - 160, name);
  name[sizeof name - 1] = 0;
  std::strncpy(text, name, static_cast<size_t>(size));
}
