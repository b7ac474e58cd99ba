// The effect editors inside the synthesizer editor on the memory back-end:
// one effect-editor tick with its panel open, its meters running and nothing
// marked (its share of the 16 ms refresh), and a full refresh of a panel
// with the slot composed into the window, for every effect type.
#include <benchmark/benchmark.h>

#include <vector>

#include "OffscreenEditor.h"
#include "fxeditor/EffectPanel.h"
#include "fxeditor/EffectUnitEditor.h"
#include "plugin/Entry.h"

namespace {

using pelm::synth::fx::EffectUnitEditor;

AEffect* Entry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditors(host, &pelm::synth::halvo::CreateHalvoEditor,
                                                            &pelm::synth::fx::MakeFxEditor);
}

// The synthesizer with both effect editors embedded, the first unit's at hand.
struct OpenEditors : OffscreenEditor {
    OpenEditors() : OffscreenEditor(&Entry)
    {
        host->Dispatch(effEditIdle);
        host->Dispatch(effEditIdle);
        unitEditor = pelm::synth::fx::GetFxEditorOf(plugin->GetFxUnit(0)->GetEffectUnit());
    }
    void SetType(int32_t type)
    {
        AEffect* unit = plugin->GetFxUnit(0)->GetAEffect();
        unit->setParameter(unit, 15, static_cast<float>(type) / 21.0f);
        host->Dispatch(effEditIdle);
        host->Dispatch(effEditIdle);
    }

    EffectUnitEditor* unitEditor = nullptr;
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
    const GuiRect slot{x, y, x + 876, y + 176};
    for (auto _ : state) {
        open.unitEditor->GetPanel()->UpdateAllControls(true);
        open.editor->Redraw(&slot, true);
    }
}
BENCHMARK(BM_FxPanelFullRefresh)->DenseRange(0, 21)->Unit(benchmark::kMicrosecond);

}  // namespace
