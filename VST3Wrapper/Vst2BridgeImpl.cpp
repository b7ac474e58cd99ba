#include "VST3Wrapper/Vst2BridgeImpl.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "VST3Wrapper/Vst2HostCallback.h"
#include "VST3Wrapper/Vst2InstanceRegistry.h"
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

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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

void Vst2BridgeImpl::loadVst2Library()
{
    std::string path = LibraryPath(build);
    if (!IsRegularFile(path))
        return;
    // A second instance adds a reference to the same mapping, so all
    // instances share the library's process-wide state.
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        dlerror();  // the reason is not shown anywhere; clear it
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
        return;
    }
    AEffect* created = nullptr;
    {
        EntryCallScope inEntry;
        created = entry(vst2HostCallback);
    }
    if (!created || created->magic != kEffectMagic)
        return;  // no plug-in, or not a VST 2.4 one: nothing of it is called
    effect = created;
    if (!registerVst2Instance()) {
        effect = nullptr;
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
