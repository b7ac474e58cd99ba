#include "VST3Wrapper/Vst2BridgeImpl.h"

#include <dlfcn.h>

#include <cstdio>

#include "VST3Wrapper/Vst2HostCallback.h"
#include "VST3Wrapper/Vst2InstanceRegistry.h"
#include "platform/PluginLibraryCheck.h"
#include "platform/SpecialFolders.h"

namespace pelm::vst3wrapper {
namespace {

using VstEntry = AEffect* (*)(audioMasterCallback);

constexpr const char* kFolderTemplate = "$(ProgramFiles)/Common Files/PELM/Tessary/";
constexpr const char* kPlaceholder = "$(ProgramFiles)";

// Replaces each placeholder of the template once; a folder whose own name
// holds the placeholder text is not expanded again.
std::string Expand(const std::string& pattern, const std::string& folder)
{
    std::string result;
    size_t start = 0;
    const std::string placeholder = kPlaceholder;
    for (size_t found; (found = pattern.find(placeholder, start)) != std::string::npos;
         start = found + placeholder.size())
        result += pattern.substr(start, found - start) + folder;
    return result + pattern.substr(start);
}

}  // namespace

Vst2BridgeImpl::Vst2BridgeImpl(Vst2To3BridgePlugin* owner_, const BridgeBuild& build_) : owner(owner_), build(build_)
{
}

Vst2BridgeImpl::~Vst2BridgeImpl() { closeVst2Plugin(); }

std::string Vst2BridgeImpl::LibraryPath(const BridgeBuild& build)
{
    std::string folder = platform::SpecialFolder(platform::SpecialFolderKind::ProgramFiles);
    return Expand(kFolderTemplate, folder) + build.productName + ".so";
}

void Vst2BridgeImpl::reportRefusal(const std::string& reason) const
{
    // Without it a refused library looks like a working instance that stays
    // silent; one line in one call, so lines of several instances do not mix.
    std::string line = std::string(build.productName) + ".vst3: the plug-in library " + LibraryPath(build) +
                       " is not used: " + reason + "\n";
    std::fputs(line.c_str(), stderr);
}

void Vst2BridgeImpl::loadVst2Library()
{
    std::string path = LibraryPath(build);
    // A damaged library would crash the host inside dlopen: check it first.
    platform::PluginLibraryCheck check = platform::CheckPluginLibrary(path);
    if (!check.loadable) {
        reportRefusal(check.reason);
        return;
    }
    // A second instance adds a reference to the same mapping, so all
    // instances share the library's process-wide state.
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        reportRefusal(std::string("not loadable: ") + (error ? error : "unknown error"));
    }
}

void Vst2BridgeImpl::openVst2Plugin()
{
    if (!module)
        return;
    auto entry = reinterpret_cast<VstEntry>(dlsym(module, "VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<VstEntry>(dlsym(module, "main"));
    if (!entry) {
        dlerror();
        reportRefusal("no entry point (neither VSTPluginMain nor main)");
        return;
    }
    AEffect* created = nullptr;
    {
        EntryCallScope inEntry;
        created = entry(vst2HostCallback);
    }
    // No plug-in, or not a VST 2.4 one: nothing of it is called.
    if (!created) {
        reportRefusal("its entry point gave no plug-in");
        return;
    }
    if (created->magic != kEffectMagic) {
        reportRefusal("its entry point gave no VST 2.4 plug-in");
        return;
    }
    effect = created;
    if (!registerVst2Instance()) {
        effect = nullptr;
        reportRefusal("its plug-in is already held by another instance");
        return;
    }
    effect->user = this;
    dispatch(effOpen);
    int count = effect->numParams > 0 ? effect->numParams : 0;
    paramCache.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        paramCache[static_cast<size_t>(i)] = ParamCacheEntry {true, effect->getParameter(effect, i)};
}

bool Vst2BridgeImpl::registerVst2Instance()
{
    return effect && Vst2InstanceRegistry::Register(effect, this);
}

void Vst2BridgeImpl::closeVst2Plugin()
{
    if (editorOpen)
        closeVst2Editor();
    if (effect) {
        // Forgotten by the registry before the plug-in goes, so its address
        // cannot meet a stale entry when a later plug-in reuses it.
        Vst2InstanceRegistry::Remove(effect);
        effect->user = nullptr;
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    effect = nullptr;
    module = nullptr;  // the library itself stays loaded
    paramCache.clear();
    paramCache.shrink_to_fit();
}

VstIntPtr Vst2BridgeImpl::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

bool Vst2BridgeImpl::hasEditor() const { return effect && (effect->flags & effFlagsHasEditor); }

bool Vst2BridgeImpl::editorRect(ERect& rect)
{
    if (!hasEditor())
        return false;
    ERect* answer = nullptr;
    dispatch(effEditGetRect, 0, 0, &answer);
    if (!answer)
        return false;
    rect = *answer;
    return true;
}

bool Vst2BridgeImpl::openVst2Editor(uintptr_t parent)
{
    if (!hasEditor() || parent == 0 || editorOpen)
        return false;
    ERect rect {};
    if (!editorRect(rect))
        return false;
    if (parentWindow != 0)
        return false;
    parentWindow = parent;
    editorRect(rect);
    bool opened = dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 0;
    if (editorRect(rect))
        resizeHostWindow(rect.right - rect.left, rect.bottom - rect.top);
    editorOpen = true;  // also when refused: no second view until removed
    dispatch(effEditIdle);
    return opened;
}

void Vst2BridgeImpl::closeVst2Editor()
{
    if (!editorOpen)
        return;
    editorOpen = false;
    dispatch(effEditClose);
    parentWindow = 0;
}

bool Vst2BridgeImpl::resizeHostWindow(int width, int height)
{
    if (!hasEditor() || parentWindow == 0 || !resizer)
        return false;
    return resizer->ResizeHostWindow(width, height);
}

}  // namespace pelm::vst3wrapper
