// The synthesizer editor's drawing and tick with its full main panel, on the
// memory back-end (no window system): a full repaint at two view scales, an
// idle tick of an open, unchanged editor, and the panel's per-tick refresh
// with nothing dirty; the patch cables: the static layer's full redraw with
// 17 cables and one tick while a cable is dragged and its sag swings; the
// sound browser's programs column rebuilt over a library of 2,000 sounds. The
// cable and browser figures also give their share of the 16 ms refresh tick.
// A tick after the host changed all 224 parameters, and the cost of
// marking one parameter changed against a plain store. The tick after the
// host selected another factory sound at each of the six view sizes, and the
// two ticks that open the sound browser.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "InterleavedTiming.h"
#include "OffscreenEditor.h"
#include "editor/MainPanelLayer.h"
#include "editor/CableLayers.h"
#include "editor/SoundBrowserLayer.h"
#include "editor/ViewSize.h"
#include "gui/SkinnedList.h"
#include "plugin/Entry.h"
#include "plugin/PresetFiles.h"
#include "plugin/StateRecords.h"
#include "tools/factory/FactoryPresets.h"

namespace {

using pelm::synth::halvo::MainPanelLayer;
using pelm::synth::halvo::HalvoPlugin;

AEffect* EditorEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditor(host, &pelm::synth::halvo::CreateHalvoEditor);
}

// The synthesizer alone with its editor open offscreen at a view scale.
struct OpenEditor : OffscreenEditor {
    explicit OpenEditor(float scale, const Prepare& prepare = {}) : OffscreenEditor(&EditorEntry, prepare)
    {
        editor->SetScale(scale);
        host->Dispatch(effEditIdle);
        panel = dynamic_cast<MainPanelLayer*>(editor->GetBackLayer());
    }

    MainPanelLayer* panel = nullptr;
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

// The time per iteration as a share of the editor's 16 ms tick.
benchmark::Counter ShareOfTick()
{
    return benchmark::Counter(0.016, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The static cable layer redrawn in full with the largest list, 17 cables.
void BM_StaticCableRedraw(benchmark::State& state)
{
    OpenEditor open(0.5f);
    HalvoPlugin* plugin = open.plugin;
    for (int32_t j = 0; j < 17; ++j)  // short and long cables across the panel
        plugin->ConnectCableLocked(j, j + 17, 0, 0);
    pelm::synth::halvo::StaticCableLayer* layer = open.editor->GetStaticCableLayer();
    if (!layer || plugin->GetCableCount() != 17) {
        state.SkipWithError("no static cable layer or not 17 cables");
        return;
    }
    for (auto _ : state)
        layer->Redraw();
    state.counters["share_of_16ms_tick"] = ShareOfTick();
}
BENCHMARK(BM_StaticCableRedraw)->Unit(benchmark::kMicrosecond);

// One refresh tick while a cable is dragged: the pointer moves each time, so
// the swing restarts and the dragged cable is erased and drawn again.
void BM_ActiveCableTick(benchmark::State& state)
{
    OpenEditor open(1.0f);
    const auto windows = open.backend.Windows();
    if (windows.empty() || !open.editor->GetActiveCableLayer()) {
        state.SkipWithError("no window or no active cable layer");
        return;
    }
    using pelm::platform::InputKind;
    open.backend.InjectMouse(windows.front(), InputKind::LButtonDown, 1240, 362);  // MG TRI OUT
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % 64;
        open.backend.InjectMouse(windows.front(), InputKind::MouseMove, 1100 + step * 4, 800 - step * 2);
        open.editor->Update();
    }
    open.backend.InjectMouse(windows.front(), InputKind::LButtonUp, 1100, 800);
    state.counters["share_of_16ms_tick"] = ShareOfTick();
}
BENCHMARK(BM_ActiveCableTick)->Unit(benchmark::kMicrosecond);

// The programs column of the browser rebuilt for "All" over 2,000 sounds in
// 20 factory banks: what a bank or type choice costs the tick that refreshes.
void BM_BrowserRebuildProgramList(benchmark::State& state)
{
    const auto writeLibrary = [](const std::filesystem::path& common) {
        pelm::synth::ProgramRecord record = pelm::synth::InitProgramTemplate();
        for (int32_t k = 0; k < 2000; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "Sound %04d", k);
            pelm::synth::SetFieldText(record.name, name);
            record.infoTypeId = k % 13;
            const std::vector<uint8_t> bytes = pelm::synth::BuildFxFile(
                true, pelm::synth::kHalvoFileId, 224, name, &record, static_cast<uint32_t>(sizeof record));
            const auto folder = common / "PELM" / "Halvo" / "Presets" / ("Bank " + std::to_string(k / 100));
            std::filesystem::create_directories(folder);
            std::ofstream(folder / (std::string(name) + ".fxp"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    };
    OpenEditor open(0.5f, writeLibrary);
    open.editor->OpenBrowserPage(0);
    open.host->Dispatch(effEditIdle);
    open.host->Dispatch(effEditIdle);
    pelm::synth::SoundBrowserLayer* browser = open.editor->GetBrowserLayer();
    if (!browser || browser->GetList(0)->GetItemCount() != 2000) {
        state.SkipWithError("no browser or not 2,000 sounds");
        return;
    }
    for (auto _ : state)
        browser->RebuildProgramList();
    state.counters["share_of_16ms_tick"] = ShareOfTick();
}
BENCHMARK(BM_BrowserRebuildProgramList)->Unit(benchmark::kMillisecond);

// One refresh tick after the host changed every one of the 224 parameters:
// each is read once under the plug-in mutex and set on its control, the
// changed controls are drawn and the picture is copied, scaled; at the view
// sizes Medium (scale 0.5) and Extended (0.65).
void BM_EditorTickAllParams(benchmark::State& state)
{
    OpenEditor open(static_cast<float>(state.range(0)) / 100.0f);
    if (!open.panel) {
        state.SkipWithError("no panel");
        return;
    }
    float value = 0.25f;
    for (auto _ : state) {
        state.PauseTiming();
        value = value == 0.25f ? 0.75f : 0.25f;
        for (VstInt32 i = 0; i < 224; ++i)
            open.host->SetParameter(i, value);
        state.ResumeTiming();
        open.editor->Update();
    }
    state.counters["share_of_16ms_tick"] = ShareOfTick();
    state.SetLabel("scale " + std::to_string(open.editor->GetScale()));
}
BENCHMARK(BM_EditorTickAllParams)->Arg(50)->Arg(65)->Unit(benchmark::kMicrosecond);

// The tick after the host selected another factory sound (two sounds taken
// in turn, so every selection is a real change: panel, cables, effect slots
// and footer all redraw), at the view size of the argument (0 Tiny ... 5
// Extended).
void BM_EditorTickProgramChange(benchmark::State& state)
{
    const int32_t viewSize = static_cast<int32_t>(state.range(0));
    const auto writeFactory = [](const std::filesystem::path& common) {
        namespace factory = pelm::synth::factory;
        factory::FxProgramMaker fx;
        std::vector<factory::ProgramFile> files;
        std::vector<std::string> errors, warnings;
        std::string error;
        if (factory::BuildFactoryProgramFiles(fx, files, errors, warnings))
            factory::WriteProgramFiles((common / "PELM" / "Halvo").string(), files, error);
    };
    OpenEditor open(pelm::synth::GetViewScale(viewSize), writeFactory);
    if (!open.panel || open.plugin->GetSoundCount() < 3) {
        state.SkipWithError("no panel or no factory sounds");
        return;
    }
    VstInt32 program = 0;
    for (auto _ : state) {
        state.PauseTiming();
        program = program == 1 ? 2 : 1;
        open.host->Dispatch(effSetProgram, 0, program);
        state.ResumeTiming();
        open.editor->Update();
    }
    state.counters["share_of_16ms_tick"] = ShareOfTick();
    state.SetLabel(pelm::synth::GetViewSizeLabel(viewSize));
}
BENCHMARK(BM_EditorTickProgramChange)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Opening the sound browser: the tick that creates the layer (argument 1 0)
// or the tick after it (1), at Medium (50) and Extended (65). The browser is
// closed again between openings, outside the timing; the very first opening
// of the process is timed once on its own.
void BM_EditorOpenBrowser(benchmark::State& state)
{
    OpenEditor open(static_cast<float>(state.range(0)) / 100.0f);
    const bool nextTick = state.range(1) != 0;
    const auto ms = [](double seconds) { return benchmark::Counter(seconds * 1e3); };
    const double first = ThreadCpuSeconds();
    open.editor->OpenBrowserPage(0);
    open.editor->Update();
    const double created = ThreadCpuSeconds();
    open.editor->Update();
    if (!open.editor->GetBrowserLayer()) {
        state.SkipWithError("no browser");
        return;
    }
    state.counters["first_opening_in_editor_ms"] = ms(nextTick ? ThreadCpuSeconds() - created : created - first);
    for (auto _ : state) {
        state.PauseTiming();
        open.editor->CloseBrowserPage();
        open.editor->Update();
        open.editor->OpenBrowserPage(0);
        if (nextTick)
            open.editor->Update();
        state.ResumeTiming();
        open.editor->Update();
    }
    state.SetLabel(std::string(nextTick ? "next tick" : "creating tick") + ", scale " +
                   std::to_string(open.editor->GetScale()));
}
BENCHMARK(BM_EditorOpenBrowser)->ArgsProduct({{50, 65}, {0, 1}})->Unit(benchmark::kMillisecond);

// What the plug-in pays to tell the editor of a changed parameter (any
// thread, the audio thread included): one atomic OR into the changed set,
// against a plain OR into a word array of the same size.
void BM_MarkParamChanged(benchmark::State& state)
{
    OpenEditor open(0.5f);
    pelm::synth::EditorPort* port = open.editor;
    int32_t index = 0;
    for (auto _ : state) {
        port->MarkParamChanged(index, 0.5f, false);
        index = index == 223 ? 0 : index + 1;
    }
}
BENCHMARK(BM_MarkParamChanged);

void BM_MarkParamChangedPlainStore(benchmark::State& state)
{
    uint32_t words[7] = {};
    int32_t index = 0;
    for (auto _ : state) {
        words[index / 32] |= 1u << (index % 32);
        benchmark::DoNotOptimize(words);
        index = index == 223 ? 0 : index + 1;
    }
}
BENCHMARK(BM_MarkParamChangedPlainStore);

}  // namespace
