#pragma once
// The real plug-in made through the module's creation path, with the editor
// on the memory back-end: the editor's window is offscreen and every tick runs
// on the test thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/HalvoEditor.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "platform/MemoryWindowBackend.h"
#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"

namespace halvo::test {

using pelm::synth::EditorLayer;
using pelm::synth::halvo::HalvoPlugin;
using pelm::synth::halvo::HalvoEditor;

// A back layer that draws only the panel's background and records the
// operations the tick calls (the full refresh's values are not recorded).
class RecordingBackLayer : public EditorLayer {
public:
    void DrawAll() override
    {
        if (GuiBitmap* background = GetSharedSkin(34))
            GetContext()->PutBitmap(0, 0, GetWidth(), GetHeight(), background, 0, 0);
    }
    void SetParameterValue(int32_t index, float value, bool fromHost) override
    {
        if (fromHost)
            values.emplace_back(index, value);
    }
    void NotifyProgramSelected(int32_t program, bool refresh) override { programs.emplace_back(program, refresh); }
    void ShowKeyDown(int32_t key) override { keys.push_back(key); }
    void ShowKeyUp(int32_t key) override { keys.push_back(-key - 1); }
    void FreezeBackLayer(bool frozen) override
    {
        freezes.push_back(frozen);
        EditorLayer::FreezeBackLayer(frozen);
    }

    std::vector<std::pair<int32_t, float>> values;
    std::vector<std::pair<int32_t, bool>> programs;
    std::vector<int32_t> keys;
    std::vector<bool> freezes;
};

// The real editor whose back layer records.
class RigEditor : public HalvoEditor {
public:
    explicit RigEditor(HalvoPlugin* plugin) : HalvoEditor(plugin) { SetThreaded(false); }
    RecordingBackLayer* Back() const { return static_cast<RecordingBackLayer*>(GetBackLayer()); }
    // Whether the next open makes a back layer at all.
    bool makeBackLayer = true;

protected:
    std::unique_ptr<EditorLayer> CreateBackLayer() override
    {
        if (!makeBackLayer)
            return nullptr;
        return std::make_unique<RecordingBackLayer>();
    }
};

inline pelm::synth::EditorPort* MakeRigEditor(HalvoPlugin* plugin) { return new RigEditor(plugin); }
inline AEffect* RigEditorEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditor(host, &MakeRigEditor);
}
inline AEffect* ModuleEditorEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditor(host, &pelm::synth::halvo::CreateHalvoEditor);
}

class EditorRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        env.Set("HALVO_DISPLAY_SCALE", "1");
        previous = pelm::platform::SetWindowBackend(&backend);
    }
    void TearDown() override { pelm::platform::SetWindowBackend(previous); }

    std::unique_ptr<MiniHost> OpenHost(VstEntry entry = &RigEditorEntry)
    {
        auto host = std::make_unique<MiniHost>(entry);
        EXPECT_NE(host->Open(), nullptr);
        host->Start();
        return host;
    }
    static HalvoPlugin* Plugin(MiniHost& host)
    {
        return static_cast<HalvoPlugin*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    static RigEditor* Editor(MiniHost& host) { return dynamic_cast<RigEditor*>(Plugin(host)->getEditor()); }

    ScopedEnvironment env;
    pelm::platform::MemoryWindowBackend backend;
    pelm::platform::WindowBackend* previous = nullptr;
};

}  // namespace halvo::test
