#pragma once
// Process-wide map from a plug-in's AEffect to the bridge object that hosts
// it, so the one host callback finds the instance a call belongs to. Guarded
// by a mutex: instances are created and destroyed on any host thread. The
// processing thread never looks here (see Vst2HostCallback).

struct AEffect;

namespace pelm::vst3wrapper {

class Vst2BridgeImpl;

class Vst2InstanceRegistry {
public:
    // Inserts the pair unless the effect is already there; false then.
    static bool Register(AEffect* effect, Vst2BridgeImpl* instance);
    static void Remove(AEffect* effect);
    // The instance of an effect, or null.
    static Vst2BridgeImpl* Find(AEffect* effect);
};

}  // namespace pelm::vst3wrapper
