#pragma once
// One bridge instance's hold on its VST 2.4 plug-in: finds and loads the
// library of its build, creates and opens the plug-in, answers its host
// calls, keeps the parameter cache, the time information and the editor
// state, and closes the plug-in when the bridge instance ends.

#include <cstdint>
#include <string>
#include <vector>

#include "VST3Wrapper/BuildConstants.h"
#include "platform/vst2/vst2_abi.h"

namespace pelm::vst3wrapper {

class Vst2To3BridgePlugin;

struct ParamCacheEntry {
    bool reportPending = true;  // still to be reported to the host as an output change
    float value = 0.0f;         // the last value known
};

// What the editor view offers the plug-in's size requests.
class HostWindowResizer {
public:
    virtual ~HostWindowResizer() = default;
    virtual bool ResizeHostWindow(int width, int height) = 0;
};

class Vst2BridgeImpl {
public:
    Vst2BridgeImpl(Vst2To3BridgePlugin* owner, const BridgeBuild& build);
    ~Vst2BridgeImpl();
    Vst2BridgeImpl(const Vst2BridgeImpl&) = delete;
    Vst2BridgeImpl& operator=(const Vst2BridgeImpl&) = delete;

    // <Program Files>/Common Files/PELM/Tessary/<product name>.so
    static std::string LibraryPath(const BridgeBuild& build);

    void loadVst2Library();
    void openVst2Plugin();
    bool registerVst2Instance();
    void closeVst2Plugin();

    // The editor (the view's half).
    bool openVst2Editor(uintptr_t parentWindow);
    void closeVst2Editor();
    // The plug-in's editor rectangle, or false when it gives none.
    bool editorRect(ERect& rect);
    bool resizeHostWindow(int width, int height);

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    bool hasEditor() const;
    // One line on standard error naming the library's path and why it is not used.
    void reportRefusal(const std::string& reason) const;

    Vst2To3BridgePlugin* const owner;
    const BridgeBuild& build;
    std::vector<ParamCacheEntry> paramCache;
    void* module = nullptr;  // the loaded library; never closed
    AEffect* effect = nullptr;
    VstTimeInfo timeInfo {};
    bool editorOpen = false;
    uintptr_t parentWindow = 0;  // the host's X11 window holding the editor
    HostWindowResizer* resizer = nullptr;
};

}  // namespace pelm::vst3wrapper
