/*
 * Answers every request a hosted VST 2.4 plug-in makes through the single callback. It first finds
 * the bridge instance the request belongs to. It then forwards automation and edit gestures to the
 * instance's owner, serves time info and window resizing, and fills fixed host strings. Two
 * per-thread counters, raised and lowered by the scope classes, decide whether the instance comes
 * from the AEffect's user field, from the locked registry or not at all.
 */
#include "VST3Wrapper/Vst2HostCallback.h"

#include <cstring>
#include <string>

#include "VST3Wrapper/Vst2BridgeImpl.h"
#include "VST3Wrapper/Vst2InstanceRegistry.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"

namespace pelm::vst3wrapper {
namespace {

// These are counters rather than flags, so nested scopes on one thread end only when the outermost
// one ends.
thread_local int t_processingDepth = 0;
thread_local int t_entryDepth = 0;

constexpr const char* kVendor = "PELM";

// The instance a request belongs to. Inside the entry call there is none
// yet. On the processing thread (and for the time request, which comes from
// the plug-in's processing) the AEffect's user field, which the bridge sets
// after registration and clears before closing, answers without a lock.
Vst2BridgeImpl* InstanceOf(AEffect* effect, VstInt32 opcode)
{
    // Requests made during the entry call get null, and so receive the neutral answers of Answer.
    if (!effect || t_entryDepth > 0)
        return nullptr;
    if (opcode == audioMasterGetTime || t_processingDepth > 0)
        return static_cast<Vst2BridgeImpl*>(effect->user);
    return Vst2InstanceRegistry::Find(effect);
}

void CopyText(void* ptr, const std::string& text)
{
    if (ptr)
        std::memcpy(ptr, text.c_str(), text.size() + 1);
}

VstIntPtr Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    Vst2BridgeImpl* instance = InstanceOf(effect, opcode);
    switch (opcode) {
    case audioMasterAutomate:
        if (instance && instance->owner)
            instance->owner->onVst2Automate(index, opt);
        return 0;
    case audioMasterVersion:
        return 2;
    case audioMasterCurrentId:
        return 1;
    case audioMasterIdle:
        if (instance && instance->editorOpen)
            instance->dispatch(effEditIdle);
        return 0;
    case audioMasterGetTime:
        // This is the address of the instance's own timeInfo, which stays valid while the instance
        // lives.
        return instance ? reinterpret_cast<VstIntPtr>(&instance->timeInfo) : 0;
    case audioMasterSizeWindow:
        // The index carries the width and the value carries the height.
        return instance && instance->resizeHostWindow(index, static_cast<int>(value)) ? 1 : 0;
    case audioMasterGetVendorString:
        CopyText(ptr, kVendor);
        return 1;
    case audioMasterGetProductString:
        // The product string is the build's product name followed by VST3.
        CopyText(ptr, std::string(kThisBuild.productName) + "VST3");
        return 1;
    case audioMasterCanDo:
        // Without an instance, as during the entry call, every capability is denied.
        return instance && ptr && hostCanDo(static_cast<const char*>(ptr)) ? 1 : 0;
    case audioMasterBeginEdit:
        if (instance && instance->owner)
            instance->owner->onVst2BeginEdit(index);
        return 0;
    case audioMasterEndEdit:
        if (instance && instance->owner)
            instance->owner->onVst2EndEdit(index);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

bool hostCanDo(const char* text) { return text && std::strcmp(text, "sizeWindow") == 0; }

VstIntPtr vst2HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // No exception may pass back into the plug-in's calling code, so any failure answers 0.
    try {
        return Answer(effect, opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

ProcessingThreadScope::ProcessingThreadScope() { ++t_processingDepth; }
ProcessingThreadScope::~ProcessingThreadScope() { --t_processingDepth; }
bool ProcessingThreadScope::Active() { return t_processingDepth > 0; }

EntryCallScope::EntryCallScope() { ++t_entryDepth; }
EntryCallScope::~EntryCallScope() { --t_entryDepth; }
bool EntryCallScope::Active() { return t_entryDepth > 0; }

}  // namespace pelm::vst3wrapper
