/*
 * Keeps a mutex-guarded map from AEffect pointers to bridge instances in one function-local
 * static. Register, Remove and Find each hold the lock for a single map operation.
 */
#include "VST3Wrapper/Vst2InstanceRegistry.h"

#include <map>
#include <mutex>

namespace pelm::vst3wrapper {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<AEffect*, Vst2BridgeImpl*> instances;
};

// Created on first use, destroyed at process exit.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

bool Vst2InstanceRegistry::Register(AEffect* effect, Vst2BridgeImpl* instance)
{
    if (!effect)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // emplace never overwrites: registering an effect that is already present keeps the first
    // instance and answers false.
    return registry.instances.emplace(effect, instance).second;
}

void Vst2InstanceRegistry::Remove(AEffect* effect)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Removing an effect that is absent does nothing.
    registry.instances.erase(effect);
}

Vst2BridgeImpl* Vst2InstanceRegistry::Find(AEffect* effect)
{
    if (!effect)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.instances.find(effect);
    return found == registry.instances.end() ? nullptr : found->second;
}

}  // namespace pelm::vst3wrapper
