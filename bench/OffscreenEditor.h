#pragma once
// What the editor benchmarks share: one plug-in instance, made through an
// entry, with its editor open on the memory back-end (no window system) in
// folders of its own, the refresh tick left to the benchmark (not threaded).

#include <filesystem>
#include <functional>
#include <memory>

#include "editor/HalvoEditor.h"
#include "platform/MemoryWindowBackend.h"
#include "plugin/HalvoPlugin.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"

struct OffscreenEditor {
    // prepare gets the common data folder before the plug-in is made.
    using Prepare = std::function<void(const std::filesystem::path&)>;

    explicit OffscreenEditor(halvo::test::VstEntry entry, const Prepare& prepare = {})
    {
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        env.Set("HALVO_DISPLAY_SCALE", "1");
        if (prepare)
            prepare(env.root / "common");
        previous = pelm::platform::SetWindowBackend(&backend);
        host = std::make_unique<halvo::test::MiniHost>(entry);
        host->Open();
        host->Start();
        plugin = static_cast<pelm::synth::halvo::HalvoPlugin*>(static_cast<AudioEffect*>(host->effect()->object));
        editor = dynamic_cast<pelm::synth::halvo::HalvoEditor*>(plugin->getEditor());
        editor->SetThreaded(false);
        host->Dispatch(effEditOpen, 0, 0, nullptr);
    }
    ~OffscreenEditor()
    {
        host->Dispatch(effEditClose);
        host.reset();
        pelm::platform::SetWindowBackend(previous);
    }
    OffscreenEditor(const OffscreenEditor&) = delete;
    OffscreenEditor& operator=(const OffscreenEditor&) = delete;

    ScopedEnvironment env;
    pelm::platform::MemoryWindowBackend backend;
    pelm::platform::WindowBackend* previous = nullptr;
    std::unique_ptr<halvo::test::MiniHost> host;
    pelm::synth::halvo::HalvoPlugin* plugin = nullptr;
    pelm::synth::halvo::HalvoEditor* editor = nullptr;
};
