/*
 * Loads the probe library by path with dlopen and calls the functions it exports by name through
 * Get, which casts dlsym's result to the pointer type asked for. Log splits the text ProbeLog
 * returns for one AEffect into lines, and CountPrefix counts the lines that start with a given
 * text, so tests compare the record line by line. The handle is closed on destruction, so the
 * object must outlive every call made through it.
 */
#pragma once
// The probe library's record of the calls it got, read through its extra
// exports from the mapping the host under test loaded.

#include <dlfcn.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/vst2/vst2_abi.h"

namespace halvo::test {

class ProbeLibrary {
 public:
  // RTLD_NOW resolves every symbol at load time; when loading fails m_module stays null and Get
  // returns null for any name.
  explicit ProbeLibrary(const std::string& path) : m_module(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~ProbeLibrary() {
    if (m_module != nullptr)
      dlclose(m_module);
  }
  ProbeLibrary(const ProbeLibrary&) = delete;
  ProbeLibrary& operator=(const ProbeLibrary&) = delete;

  // Null when the library did not open or does not export `name`; otherwise dlsym's address cast
  // to `Fn`.
  template <typename Fn>
  Fn Get(const char* name) const {
    return m_module != nullptr ? reinterpret_cast<Fn>(dlsym(m_module, name)) : nullptr;
  }
  std::vector<std::string> Log(AEffect* effect) const {
    std::vector<std::string> lines;
    // The returned text is copied into a std::string before splitting, so the lines stay as they
    // were even if the probe's log changes afterwards.
    std::istringstream text(Get<const char* (*)(AEffect*)>("ProbeLog")(effect));
    for (std::string line; std::getline(text, line);)
      lines.push_back(line);
    return lines;
  }
  void ClearLog(AEffect* effect) const { Get<void (*)(AEffect*)>("ProbeClearLog")(effect); }
  int InstanceCount() const { return Get<int (*)()>("ProbeInstanceCount")(); }
  // The trailing float argument of ProbeCallHost is always passed as 0.0f.
  intptr_t CallHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr = nullptr) const {
    return Get<intptr_t (*)(AEffect*, int32_t, int32_t, intptr_t, void*, float)>("ProbeCallHost")(
        effect, opcode, index, value, ptr, 0.0f);
  }
  intptr_t RequestEditorSize(AEffect* effect, int32_t width, int32_t height) const {
    return Get<intptr_t (*)(AEffect*, int32_t, int32_t)>("ProbeRequestEditorSize")(effect, width, height);
  }
  unsigned long EditorWindow(AEffect* effect) const {
    return Get<unsigned long (*)(AEffect*)>("ProbeEditorWindow")(effect);
  }
  unsigned long EditorParent(AEffect* effect) const {
    return Get<unsigned long (*)(AEffect*)>("ProbeEditorParent")(effect);
  }

 private:
  void* m_module;
};

// rfind(prefix, 0) only matches at position 0, making it a starts-with test; an empty prefix
// matches every line.
inline size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const auto& line : lines)
    n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

}  // namespace halvo::test
