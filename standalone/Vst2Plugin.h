#pragma once
// One VST 2.4 plug-in opened from a library through the project's own
// interface declarations, with the host callback routed to the object that
// hosts it. Free of JUCE, so the loading and the checks of what a library
// answers can be tested in every build configuration.

#include <memory>
#include <string>

#include "platform/vst2/vst2_abi.h"

namespace pelm::standalone {

// What a hosted plug-in asks of its host, answered per plug-in instance.
class Vst2Host {
 public:
  virtual ~Vst2Host() = default;
  virtual VstIntPtr OnHostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) = 0;
};

// What a scan reads of a plug-in.
struct Vst2Description {
  std::string name;         // effGetEffectName, else the product string, else the file name
  std::string productName;  // effGetProductString
  std::string vendor;       // effGetVendorString
  VstInt32 uniqueId = 0;
  VstInt32 version = 0;  // effGetVendorVersion, else the AEffect's version field
  VstInt32 numInputs = 0;
  VstInt32 numOutputs = 0;
  VstInt32 flags = 0;
  bool IsSynth() const { return (flags & effFlagsIsSynth) != 0; }
  bool HasEditor() const { return (flags & effFlagsHasEditor) != 0; }
};

class Vst2Plugin {
 public:
  // Loads the library, calls its entry (VSTPluginMain, else main) with a callback
  // answered by `host` and checks the AEffect it answers. Null with the reason
  // in `error` when the library does not load, has no entry, or answers no
  // plug-in or something that is not one; the library is then unloaded again.
  // A library that answered anything stays loaded until the process ends.
  static std::unique_ptr<Vst2Plugin> Open(const std::string& path, Vst2Host& host, std::string* error);
  // effClose: the plug-in deletes itself.
  ~Vst2Plugin();
  Vst2Plugin(const Vst2Plugin&) = delete;
  Vst2Plugin& operator=(const Vst2Plugin&) = delete;

  AEffect* effect() const { return m_effect; }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) const;
  // A text the plug-in writes into a zeroed buffer for `opcode`.
  std::string GetString(VstInt32 opcode, VstInt32 index = 0) const;
  Vst2Description Describe(const std::string& path) const;

 private:
  Vst2Plugin(AEffect* effect) : m_effect(effect) {}
  static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                            float opt);

  AEffect* m_effect;
};

}  // namespace pelm::standalone
