// The bundle's three exports. Hosts on Linux call ModuleEntry after loading
// the library and ModuleExit before unloading it, each once per use; the
// module is set up on the first entry and cleaned up on the last exit.

#include <mutex>

#include "VST3Wrapper/BridgeFactory.h"
#include "VST3Wrapper/ModuleState.h"

#define VST3_EXPORT extern "C" __attribute__((visibility("default")))

VST3_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto& factory = pelm::vst3wrapper::BridgeFactory::Instance();
    factory.addRef();  // the host's reference, released by the host
    return &factory;
}

VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
    return pelm::vst3wrapper::ModuleState::Enter(sharedLibraryHandle);
}

VST3_EXPORT bool ModuleExit()
{
    return pelm::vst3wrapper::ModuleState::Exit();
}
