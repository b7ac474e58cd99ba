/*
 * Builds the module's single plug-in factory and answers the host's questions about it. The
 * constructor zeroes one factory record and one PClassInfo2 record, then fills them from the build
 * constants. The three getClassInfo variants all copy from that one record: the 8-bit ones byte
 * for byte, the Unicode one with names widened to UTF-16. createInstance checks the class ID
 * against the record, builds a bridge through createBridgeInstance and hands out the interface
 * asked for. The reference count starts at one for the module, and release never takes it below
 * one, so the static factory is never destroyed by a host.
 */
#include "VST3Wrapper/BridgeFactory.h"

#include <cstring>
#include <string>

#include "VST3Wrapper/BuildConstants.h"
#include "VST3Wrapper/ClassId.h"
#include "VST3Wrapper/Utf8ToUtf16.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

using namespace Steinberg;

namespace pelm::vst3wrapper {
namespace {

constexpr const char* kVendor = "PELM";
constexpr const char* kVendorUrl = "https://www.pelm-audio.com";
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSdkVersion = "VST 3.7.2";

// Copies into a fixed field: cut at the field size less one, the rest zero.
template <size_t N>
void CopyField(char8 (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text ? text : "", N - 1);
}

std::string VersionText()
{
    const int parts[] = {1, 0, 0, 0};
    std::string text;
    for (int part : parts)
        text += (text.empty() ? "" : ".") + std::to_string(part);
    return text;
}

// Null outside tests. When set, it runs right after construction, so a throw from it exercises the
// clean-up path below.
void (*g_constructionHook)() = nullptr;

}  // namespace

void SetConstructionHookForTests(void (*hook)()) { g_constructionHook = hook; }

FUnknown* createBridgeInstance(void*)
{
    Vst2To3BridgePlugin* plugin = nullptr;
    try {
        // If the constructor itself throws, plugin is still null and there is nothing to release;
        // if the hook throws, the finished instance is released before null is returned.
        plugin = new Vst2To3BridgePlugin(kThisBuild);
        if (g_constructionHook)
            g_constructionHook();
    } catch (...) {
        if (plugin)
            plugin->release();
        return nullptr;
    }
    // Handed out through its audio-processor base, which the caller sees as FUnknown.
    return static_cast<Vst::IAudioProcessor*>(plugin);
}

BridgeFactory& BridgeFactory::Instance()
{
    // A function-local static is built once, on the first call, even with concurrent callers.
    static BridgeFactory factory;
    return factory;
}

BridgeFactory::BridgeFactory()
{
    // Zeroing the whole record first leaves padding and any field not set below at zero.
    std::memset(static_cast<void*>(&m_factoryInfo), 0, sizeof m_factoryInfo);
    CopyField(m_factoryInfo.vendor, kVendor);
    CopyField(m_factoryInfo.url, kVendorUrl);
    CopyField(m_factoryInfo.email, "");
    m_factoryInfo.flags = PFactoryInfo::kUnicode;

    std::memset(static_cast<void*>(&m_classInfo), 0, sizeof m_classInfo);
    // The class ID comes from the wrapped plug-in's unique ID and the product name, as ClassIdText
    // lays them out.
    BridgeClassId(kThisBuild.uniqueId, kThisBuild.productName).toTUID(m_classInfo.cid);
    m_classInfo.cardinality = PClassInfo::kManyInstances;
    CopyField(m_classInfo.category, kCategory);
    CopyField(m_classInfo.name, kThisBuild.productName);
    m_classInfo.classFlags = 0;
    CopyField(m_classInfo.subCategories, kThisBuild.subCategories);
    CopyField(m_classInfo.vendor, "");
    CopyField(m_classInfo.version, VersionText().c_str());
    CopyField(m_classInfo.sdkVersion, kSdkVersion);
}

tresult PLUGIN_API BridgeFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = m_factoryInfo;
    return kResultOk;
}

tresult PLUGIN_API BridgeFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (!info)
        return kInvalidArgument;
    if (index != 0)
        return kInvalidArgument;
    // Only the four PClassInfo fields are copied; the record's extra PClassInfo2 fields are left
    // out.
    std::memcpy(info->cid, m_classInfo.cid, sizeof(TUID));
    info->cardinality = m_classInfo.cardinality;
    std::memcpy(info->category, m_classInfo.category, sizeof info->category);
    std::memcpy(info->name, m_classInfo.name, sizeof info->name);
    return kResultOk;
}

tresult PLUGIN_API BridgeFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info)
        return kInvalidArgument;
    if (index != 0)
        return kInvalidArgument;
    *info = m_classInfo;
    return kResultOk;
}

tresult PLUGIN_API BridgeFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info)
        return kInvalidArgument;
    if (index != 0)
        return kInvalidArgument;
    // Cleared first so the space past each converted name, and any field not set, reads as zero.
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    std::memcpy(info->cid, m_classInfo.cid, sizeof(TUID));
    info->cardinality = m_classInfo.cardinality;
    std::memcpy(info->category, m_classInfo.category, sizeof info->category);
    // Names are widened from UTF-8 up to each field's size; category and subCategories stay 8-bit
    // in this record too.
    Utf8ToUtf16(m_classInfo.name, info->name, PClassInfo::kNameSize);
    info->classFlags = m_classInfo.classFlags;
    std::memcpy(info->subCategories, m_classInfo.subCategories, sizeof info->subCategories);
    Utf8ToUtf16(m_classInfo.vendor, info->vendor, PClassInfo2::kVendorSize);
    Utf8ToUtf16(m_classInfo.version, info->version, PClassInfo2::kVersionSize);
    Utf8ToUtf16(m_classInfo.sdkVersion, info->sdkVersion, PClassInfo2::kVersionSize);
    return kResultOk;
}

tresult PLUGIN_API BridgeFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    // A missing ID or any other class ID answers kNoInterface, with *obj already null.
    if (!cid || !iid || std::memcmp(cid, m_classInfo.cid, sizeof(TUID)) != 0)
        return kNoInterface;
    FUnknown* instance = createBridgeInstance(nullptr);
    if (!instance)
        return kResultFalse;
    // queryInterface adds the caller's reference. Releasing the creation reference right after
    // leaves the caller holding the only one on success.
    tresult result = instance->queryInterface(iid, obj);
    instance->release();
    if (result != kResultOk) {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API BridgeFactory::setHostContext(FUnknown*) { return kNotImplemented; }

tresult PLUGIN_API BridgeFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid)) {
        // Every accepted ID gets the same pointer, cast through IPluginFactory3, which derives in
        // a single line from the older factory interfaces and FUnknown.
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API BridgeFactory::addRef() { return ++m_references; }

uint32 PLUGIN_API BridgeFactory::release()
{
    // The module's own reference is never given back: a host releasing more
    // than it was handed does not destroy the factory under another caller.
    uint32 current = m_references.load();
    // A compare-and-swap loop: a lost race reloads current and retries, and at 1 it stops without
    // changing anything. From 3, a release leaves 2 and returns 2; from 1, it returns 1.
    while (current > 1 && !m_references.compare_exchange_weak(current, current - 1)) {
    }
    return current > 1 ? current - 1 : current;
}

}  // namespace pelm::vst3wrapper
