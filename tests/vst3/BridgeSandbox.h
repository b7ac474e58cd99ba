#pragma once
// A Program Files folder of the tests' own (HALVO_PROGRAM_FILES_DIR) with a
// chosen library in the place the bridge loads it from, plus the probe
// library's controls.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fixtures/probe_vst2/ProbeVst2.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Vst3TestHost.h"

namespace halvo::test {

namespace fs = std::filesystem;

class BridgeSandbox {
public:
    BridgeSandbox()
    {
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        env.Set("HALVO_PROGRAM_FILES_DIR", (env.root / "programs").string());
        fs::create_directories(folder());
    }
    fs::path folder() const { return env.root / "programs" / "Common Files" / "PELM" / "Tessary"; }
    // <folder>/<product>.so as a link to a library.
    void place(const std::string& product, const fs::path& library)
    {
        fs::remove(folder() / (product + ".so"));
        fs::create_symlink(library, folder() / (product + ".so"));
    }
    void placeText(const std::string& product, const std::string& text)
    {
        fs::remove(folder() / (product + ".so"));
        std::ofstream(folder() / (product + ".so")) << text;
    }
    // <folder>/<product>.so as a copy of a library's bytes, changed by edit.
    template <typename Edit>
    void placeCopy(const std::string& product, const fs::path& library, Edit edit)
    {
        std::ifstream in(library, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << library;
        edit(bytes);
        fs::remove(folder() / (product + ".so"));
        std::ofstream(folder() / (product + ".so"), std::ios::binary).write(bytes.data(),
                                                                            static_cast<std::streamsize>(bytes.size()));
    }

    ScopedEnvironment env;
};

// The probe's exports, from the one mapping of the probe in this process.
struct ProbeApi {
    ProbeApi()
    {
        handle = dlopen(HALVO_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        log = Get<ProbeLogFn>("ProbeLog");
        clearLog = Get<ProbeClearLogFn>("ProbeClearLog");
        instanceCount = Get<ProbeInstanceCountFn>("ProbeInstanceCount");
        instance = Get<ProbeInstanceFn>("ProbeInstance");
        callHost = Get<ProbeCallHostFn>("ProbeCallHost");
        setOwnParameter = Get<ProbeSetOwnParameterFn>("ProbeSetOwnParameter");
        requestEditorSize = Get<ProbeRequestEditorSizeFn>("ProbeRequestEditorSize");
        editorWindow = Get<ProbeEditorWindowFn>("ProbeEditorWindow");
        editorParent = Get<ProbeEditorParentFn>("ProbeEditorParent");
    }
    ~ProbeApi()
    {
        if (handle)
            dlclose(handle);
    }
    template <typename Fn>
    Fn Get(const char* name)
    {
        return reinterpret_cast<Fn>(dlsym(handle, name));
    }
    // The newest live instance.
    AEffect* latest() const { return instanceCount() > 0 ? instance(instanceCount() - 1) : nullptr; }

    void* handle = nullptr;
    ProbeLogFn log = nullptr;
    ProbeClearLogFn clearLog = nullptr;
    ProbeInstanceCountFn instanceCount = nullptr;
    ProbeInstanceFn instance = nullptr;
    ProbeCallHostFn callHost = nullptr;
    ProbeSetOwnParameterFn setOwnParameter = nullptr;
    ProbeRequestEditorSizeFn requestEditorSize = nullptr;
    ProbeEditorWindowFn editorWindow = nullptr;
    ProbeEditorParentFn editorParent = nullptr;
};

// The test host over a bundle of the build tree.
inline std::unique_ptr<Vst3TestHost> LoadBundle(const std::string& product)
{
    std::string error;
    auto host = Vst3TestHost::Load(Vst3BundleLibrary(HALVO_BUILD_DIR, product), &error);
    EXPECT_TRUE(host) << error;
    return host;
}

}  // namespace halvo::test
