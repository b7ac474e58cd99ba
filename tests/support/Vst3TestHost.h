#pragma once
// A small VST3 host for tests: loads a bundle's library with dlopen, calls
// ModuleEntry and GetPluginFactory, reads the class records and creates and
// initialises instances with the subset's HostApplication as context.

#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace halvo::test {

// The bundle library of a product in the build tree.
std::string Vst3BundleLibrary(const std::string& buildDir, const std::string& product);

// One created instance: its component, processor and controller interfaces
// (all of the one object). Terminated and released when it goes.
struct Vst3Instance {
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    bool initialized = false;
    ~Vst3Instance();
};

class Vst3TestHost {
public:
    // Null with a reason in error when the library or an export is missing.
    static std::unique_ptr<Vst3TestHost> Load(const std::string& library, std::string* error);
    ~Vst3TestHost();  // ModuleExit; the library stays mapped
    Vst3TestHost(const Vst3TestHost&) = delete;
    Vst3TestHost& operator=(const Vst3TestHost&) = delete;

    Steinberg::IPluginFactory* factory() const { return m_factory; }
    Steinberg::IPtr<Steinberg::IPluginFactory2> factory2() const;
    Steinberg::IPtr<Steinberg::IPluginFactory3> factory3() const;
    void* symbol(const char* name) const;
    Steinberg::Vst::HostApplication& context() { return *m_context; }

    // createInstance of the first class through IComponent, then initialize
    // with the host context unless told not to. Null when creation fails.
    std::unique_ptr<Vst3Instance> create(bool initialize = true);

private:
    Vst3TestHost() = default;
    void* m_library = nullptr;
    Steinberg::IPluginFactory* m_factory = nullptr;
    // The subset's HostApplication does not count references: owned here.
    std::unique_ptr<Steinberg::Vst::HostApplication> m_context;
};

}  // namespace halvo::test
