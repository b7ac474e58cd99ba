// The synthesizer editor's drawing and tick with its full main panel, on the
// memory back-end (no window system): a full repaint at two view scales, an
// idle tick of an open, unchanged editor, and the panel's per-tick refresh
// with nothing dirty.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/HalvoBackLayerEdit.h"
#include "editor/HalvoVstEditor.h"
#include "platform/MemoryWindowBackend.h"
#include "plugin/Entry.h"
#include "plugin/HalvoVst.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"

namespace {

using halvo::test::MiniHost;
using pelm::z4410::halvo::CHalvoBackLayerEdit;
using pelm::z4410::halvo::CHalvoVst;
using pelm::z4410::halvo::CHalvoVstEditor;

AEffect* EditorEntry(audioMasterCallback host)
{
    return pelm::z4410::halvo::CreateHalvoPluginWithEditor(host, &pelm::z4410::halvo::CreateHalvoEditor);
}

// One plug-in instance with its editor open offscreen at a view scale.
struct OpenEditor {
    explicit OpenEditor(float scale)
    {
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        env.Set("HALVO_DISPLAY_SCALE", "1");
        previous = pelm::platform::SetWindowBackend(&backend);
        host = std::make_unique<MiniHost>(&EditorEntry);
        host->Open();
        host->Start();
        auto* plugin = static_cast<CHalvoVst*>(static_cast<AudioEffect*>(host->effect()->object));
        editor = dynamic_cast<CHalvoVstEditor*>(plugin->getEditor());
        editor->SetThreaded(false);
        host->Dispatch(effEditOpen, 0, 0, nullptr);
        editor->SetScale(scale);
        host->Dispatch(effEditIdle);
        panel = dynamic_cast<CHalvoBackLayerEdit*>(editor->GetBackLayer());
    }
    ~OpenEditor()
    {
        host->Dispatch(effEditClose);
        host.reset();
        pelm::platform::SetWindowBackend(previous);
    }

    ScopedEnvironment env;
    pelm::platform::MemoryWindowBackend backend;
    pelm::platform::WindowBackend* previous = nullptr;
    std::unique_ptr<MiniHost> host;
    CHalvoVstEditor* editor = nullptr;
    CHalvoBackLayerEdit* panel = nullptr;
};

// Every parameter onto the panel, the panel drawn in full, the whole picture
// composed and copied, scaled, to the presenter.
void BM_EditorFullRepaint(benchmark::State& state)
{
    OpenEditor open(static_cast<float>(state.range(0)) / 100.0f);
    if (!open.panel) {
        state.SkipWithError("no panel");
        return;
    }
    for (auto _ : state) {
        open.panel->RequestRefreshAll(true);
        open.editor->RedrawAll(false);
        open.editor->FlushRedraw();
    }
    state.SetLabel("scale " + std::to_string(open.editor->GetScale()));
}
BENCHMARK(BM_EditorFullRepaint)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// One refresh tick of an open editor whose plug-in changed nothing.
void BM_EditorIdleTick(benchmark::State& state)
{
    OpenEditor open(0.5f);
    for (auto _ : state)
        open.editor->Update();
}
BENCHMARK(BM_EditorIdleTick)->Unit(benchmark::kMicrosecond);

// The panel's own per-tick step with no control dirty.
void BM_PanelRefreshControls(benchmark::State& state)
{
    OpenEditor open(0.5f);
    if (!open.panel) {
        state.SkipWithError("no panel");
        return;
    }
    for (auto _ : state)
        open.panel->RefreshControls(16);
}
BENCHMARK(BM_PanelRefreshControls)->Unit(benchmark::kMicrosecond);

}  // namespace
