#pragma once
// The module's one plug-in factory: the factory record, the one class record
// (8-bit and UTF-16) and instance creation. It lives as long as the module;
// every handing-out adds a reference that the host releases.

#include <atomic>

#include "pluginterfaces/base/ipluginbase.h"

namespace pelm::vst3wrapper {

class BridgeFactory : public Steinberg::IPluginFactory3 {
public:
    // The module's factory, built on first use.
    static BridgeFactory& Instance();

    // IPluginFactory
    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override { return 1; }
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) override;
    // IPluginFactory2
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    // IPluginFactory3
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // References held by the module and the host (for the tests).
    Steinberg::uint32 ReferenceCount() const { return m_references.load(); }

private:
    BridgeFactory();
    Steinberg::PFactoryInfo m_factoryInfo;
    Steinberg::PClassInfo2 m_classInfo;
    // The module's own reference keeps the count above zero for the module's life.
    std::atomic<Steinberg::uint32> m_references {1};
};

// Creates one bridge instance through its audio-processor interface. A
// failure while constructing answers null and leaves nothing behind.
Steinberg::FUnknown* createBridgeInstance(void* context);

// Tests: a hook that runs inside the instance's construction and may throw.
void SetConstructionHookForTests(void (*hook)());

}  // namespace pelm::vst3wrapper
