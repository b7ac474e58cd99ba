/*
 * Loads a VST3 bundle's shared library, runs its module entry and keeps its factory, then creates
 * the factory's first class as an IComponent and queries the processor and controller interfaces
 * from that same object. Load hands back a host only when every step succeeds. The destructor
 * releases the factory before calling ModuleExit, and Vst3Instance terminates its component only
 * if initialize succeeded.
 */
#include "tests/support/Vst3TestHost.h"

#include <dlfcn.h>

using namespace Steinberg;

namespace halvo::test {

std::string Vst3BundleLibrary(const std::string& buildDir, const std::string& product)
{
    // Example: build and Halvo give build/Halvo.vst3/Contents/x86_64-linux/Halvo.so.
    return buildDir + "/" + product + ".vst3/Contents/x86_64-linux/" + product + ".so";
}

Vst3Instance::~Vst3Instance()
{
    if (initialized && component)
        component->terminate();
}

std::unique_ptr<Vst3TestHost> Vst3TestHost::Load(const std::string& library, std::string* error)
{
    // RTLD_NOW makes unresolved symbols fail here rather than at their first call, and RTLD_LOCAL
    // keeps the plug-in's symbols out of later lookups.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = dlerror();
        return nullptr;
    }
    using EntryFn = bool (*)(void*);
    using FactoryFn = IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryFn>(dlsym(handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryFn>(dlsym(handle, "GetPluginFactory"));
    if (!entry || !getFactory) {
        if (error)
            *error = "ModuleEntry or GetPluginFactory missing in " + library;
        return nullptr;
    }
    if (!entry(handle)) {
        if (error)
            *error = "ModuleEntry failed";
        return nullptr;
    }
    std::unique_ptr<Vst3TestHost> host(new Vst3TestHost);
    host->m_library = handle;
    // If the factory is null, host is destroyed on return; its destructor skips release but still
    // calls ModuleExit, because m_library is already set.
    host->m_factory = getFactory();
    host->m_context = std::make_unique<Vst::HostApplication>();
    if (!host->m_factory && error)
        *error = "GetPluginFactory answered null";
    return host->m_factory ? std::move(host) : nullptr;
}

Vst3TestHost::~Vst3TestHost()
{
    if (m_factory)
        m_factory->release();
    using ExitFn = bool (*)();
    // symbol answers null when the export is absent, and the library is then simply left loaded.
    if (auto exit = reinterpret_cast<ExitFn>(symbol("ModuleExit")))
        exit();
}

IPtr<IPluginFactory2> Vst3TestHost::factory2() const
{
    // Empty when the factory does not offer the newer interface.
    return FUnknownPtr<IPluginFactory2>(m_factory).getInterface();
}

IPtr<IPluginFactory3> Vst3TestHost::factory3() const
{
    return FUnknownPtr<IPluginFactory3>(m_factory).getInterface();
}

void* Vst3TestHost::symbol(const char* name) const { return m_library ? dlsym(m_library, name) : nullptr; }

std::unique_ptr<Vst3Instance> Vst3TestHost::create(bool initialize)
{
    PClassInfo info {};
    // Only class index 0 is ever created.
    if (m_factory->getClassInfo(0, &info) != kResultOk)
        return nullptr;
    Vst::IComponent* component = nullptr;
    if (m_factory->createInstance(info.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&component)) !=
            kResultOk ||
        !component)
        return nullptr;
    auto instance = std::make_unique<Vst3Instance>();
    // owned adopts the reference that createInstance returned without adding another.
    instance->component = owned(component);
    instance->processor = FUnknownPtr<Vst::IAudioProcessor>(component).getInterface();
    instance->controller = FUnknownPtr<Vst::IEditController>(component).getInterface();
    if (initialize) {
        instance->initialized = component->initialize(static_cast<FUnknown*>(m_context.get())) == kResultOk;
        // Returning here destroys instance with initialized false, so its destructor does not call
        // terminate.
        if (!instance->initialized)
            return nullptr;
    }
    return instance;
}

}  // namespace halvo::test
