// The effect editors inside the synthesizer editor on the memory back-end:
// one effect-editor tick with its panel open, its meters running and nothing
// marked (its share of the 16 ms refresh), and a full refresh of a panel
// with the slot composed into the window, for every effect type.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/HalvoVstEditor.h"
#include "fxeditor/Z4410FxControlLayer.h"
#include "fxeditor/Z4410FxVstEditor.h"
#include "platform/MemoryWindowBackend.h"
#include "plugin/Entry.h"
#include "plugin/HalvoVst.h"
#include "support/MiniHost.h"
#include "support/TestEnvironment.h"

namespace {

using halvo::test::MiniHost;
using pelm::z4410::fx::CZ4410FxVstEditor;
using pelm::z4410::halvo::CHalvoVst;
using pelm::z4410::halvo::CHalvoVstEditor;

AEffect* Entry(audioMasterCallback host)
{
    return pelm::z4410::halvo::CreateHalvoPluginWithEditors(host, &pelm::z4410::halvo::CreateHalvoEditor,
                                                            &pelm::z4410::fx::MakeFxEditor);
}

struct OpenEditors {
    OpenEditors()
    {
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        env.Set("HALVO_DISPLAY_SCALE", "1");
        previous = pelm::platform::SetWindowBackend(&backend);
        host = std::make_unique<MiniHost>(&Entry);
        host->Open();
        host->Start();
        plugin = static_cast<CHalvoVst*>(static_cast<AudioEffect*>(host->effect()->object));
        editor = dynamic_cast<CHalvoVstEditor*>(plugin->getEditor());
        editor->SetThreaded(false);
        host->Dispatch(effEditOpen, 0, 0, nullptr);
        host->Dispatch(effEditIdle);
        host->Dispatch(effEditIdle);
        unitEditor = pelm::z4410::fx::GetFxEditorOf(plugin->GetFxUnit(0)->GetEffectUnit());
    }
    ~OpenEditors()
    {
        host->Dispatch(effEditClose);
        host.reset();
        pelm::platform::SetWindowBackend(previous);
    }
    void SetType(int32_t type)
    {
        AEffect* unit = plugin->GetFxUnit(0)->GetAEffect();
        unit->setParameter(unit, 15, static_cast<float>(type) / 21.0f);
        host->Dispatch(effEditIdle);
        host->Dispatch(effEditIdle);
    }

    ScopedEnvironment env;
    pelm::platform::MemoryWindowBackend backend;
    pelm::platform::WindowBackend* previous = nullptr;
    std::unique_ptr<MiniHost> host;
    CHalvoVst* plugin = nullptr;
    CHalvoVstEditor* editor = nullptr;
    CZ4410FxVstEditor* unitEditor = nullptr;
};

void BM_FxEditorTick(benchmark::State& state)
{
    OpenEditors open;
    std::vector<float> left, right;
    open.host->SendMidi({{{0x90, 60, 100}, 0}});
    open.host->ProcessReplacing(512, left, right);
    for (auto _ : state)
        open.unitEditor->IdleEmbedded();
}
BENCHMARK(BM_FxEditorTick)->Unit(benchmark::kMicrosecond);

void BM_FxPanelFullRefresh(benchmark::State& state)
{
    OpenEditors open;
    open.SetType(static_cast<int32_t>(state.range(0)));
    int32_t x = 0, y = 0;
    open.unitEditor->GetPanelOrigin(&x, &y);
    const QelRect slot{x, y, x + 876, y + 176};
    for (auto _ : state) {
        open.unitEditor->GetPanel()->UpdateAllControls(true);
        open.editor->Redraw(&slot, true);
    }
}
BENCHMARK(BM_FxPanelFullRefresh)->DenseRange(0, 21)->Unit(benchmark::kMicrosecond);

}  // namespace
