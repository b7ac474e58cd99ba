#include "standalone/Vst2Plugin.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "platform/PluginLibraryCheck.h"

namespace pelm::standalone {

namespace {

using Vst2Entry = AEffect* (*)(audioMasterCallback);

// The host of the plug-in whose entry runs on this thread: the plug-in may call
// back before its AEffect carries the host's pointer.
thread_local Vst2Host* t_opening = nullptr;

struct OpeningScope {
  explicit OpeningScope(Vst2Host& host) : previous(t_opening) { t_opening = &host; }
  ~OpeningScope() { t_opening = previous; }
  Vst2Host* previous;
};

}  // namespace

VstIntPtr Vst2Plugin::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
  // resvd2 belongs to the host; it carries the plug-in's host once opened.
  Vst2Host* host = effect != nullptr && effect->resvd2 != 0 ? reinterpret_cast<Vst2Host*>(effect->resvd2)
                                                            : t_opening;
  if (host != nullptr)
    return host->OnHostCallback(opcode, index, value, ptr, opt);
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

std::unique_ptr<Vst2Plugin> Vst2Plugin::Open(const std::string& path, Vst2Host& host, std::string* error) {
  auto fail = [error](std::string reason) {
    if (error != nullptr)
      *error = std::move(reason);
    return nullptr;
  };
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored))
    return fail("No plug-in file at " + path);
  // A damaged library faults inside dlopen instead of failing there.
  const platform::PluginLibraryCheck check = platform::CheckPluginLibrary(path);
  if (!check.loadable)
    return fail("Cannot load " + path + ": " + check.reason);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    return fail(std::string("Cannot load ") + path + ": " + (reason != nullptr ? reason : "unknown reason"));
  }
  auto entry = reinterpret_cast<Vst2Entry>(dlsym(module, "VSTPluginMain"));
  if (entry == nullptr)
    entry = reinterpret_cast<Vst2Entry>(dlsym(module, "main"));
  if (entry == nullptr) {
    dlclose(module);
    return fail("No VST 2.4 entry in " + path);
  }
  AEffect* effect = nullptr;
  {
    OpeningScope scope(host);
    effect = entry(&Vst2Plugin::Callback);
  }
  if (effect == nullptr) {
    dlclose(module);
    return fail("The plug-in in " + path + " could not be created");
  }
  if (effect->magic != kEffectMagic || effect->dispatcher == nullptr || effect->processReplacing == nullptr) {
    // Not a VST 2.4 plug-in: nothing of it can be called, not even its close.
    // The library stays loaded, since what it made may still run its code.
    return fail(path + " answered no VST 2.4 plug-in");
  }
  effect->resvd2 = reinterpret_cast<VstIntPtr>(&host);
  std::unique_ptr<Vst2Plugin> plugin(new Vst2Plugin(effect));
  plugin->Dispatch(effOpen);
  return plugin;
}

Vst2Plugin::~Vst2Plugin() { Dispatch(effClose); }

VstIntPtr Vst2Plugin::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const {
  return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

std::string Vst2Plugin::GetString(VstInt32 opcode, VstInt32 index) const {
  // Plug-ins often write past the promised limits; give them room and a terminator.
  char text[256] = {};
  Dispatch(opcode, index, 0, text);
  text[sizeof text - 1] = '\0';
  return text;
}

Vst2Description Vst2Plugin::Describe(const std::string& path) const {
  Vst2Description d;
  d.productName = GetString(effGetProductString);
  d.name = GetString(effGetEffectName);
  if (d.name.empty())
    d.name = d.productName;
  if (d.name.empty())
    d.name = std::filesystem::path(path).stem().string();
  d.vendor = GetString(effGetVendorString);
  d.uniqueId = m_effect->uniqueID;
  const VstIntPtr vendorVersion = Dispatch(effGetVendorVersion);
  d.version = vendorVersion != 0 ? static_cast<VstInt32>(vendorVersion) : m_effect->version;
  d.numInputs = m_effect->numInputs;
  d.numOutputs = m_effect->numOutputs;
  d.flags = m_effect->flags;
  return d;
}

}  // namespace pelm::standalone
