#include "screenshot/EditorSnapshot.h"

#include <cmath>
#include <mutex>

#include "editor/MainPanelLayer.h"
#include "editor/HalvoEditor.h"
#include "editor/MainPanelTables.h"
#include "fxeditor/EffectUnitEditor.h"
#include "gui/GuiKnob.h"
#include "gui/GuiDrawContext.h"
#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"

namespace halvo::snapshot {

using pelm::synth::halvo::MainPanelLayer;
using pelm::synth::halvo::HalvoPlugin;
using pelm::synth::halvo::HalvoEditor;

AEffect* ModuleEditorEntry(audioMasterCallback host)
{
    return pelm::synth::halvo::CreateHalvoPluginWithEditors(host, &pelm::synth::halvo::CreateHalvoEditor,
                                                            &pelm::synth::fx::MakeFxEditor);
}

EditorSnapshot::EditorSnapshot(test::VstEntry entry, int32_t viewSize)
{
    m_previous = pelm::platform::SetWindowBackend(&m_backend);
    m_host = std::make_unique<test::MiniHost>(entry);
    if (!m_host->Open())
        return;
    m_host->Start();
    if (HalvoEditor* editor = Editor()) {
        // Ticks run here, one per idle call, never on a thread of their own.
        editor->SetThreaded(false);
        if (viewSize >= 0)
            editor->SetViewSize(viewSize);
    }
}

EditorSnapshot::~EditorSnapshot()
{
    if (m_host->effect()) {
        m_host->Dispatch(effEditClose);
        m_host->Close();
    }
    m_host.reset();
    pelm::platform::SetWindowBackend(m_previous);
}

bool EditorSnapshot::Open()
{
    if (!Editor() || m_host->Dispatch(effEditOpen, 0, 0, nullptr) != 1)
        return false;
    Tick();
    return IsOpen();
}

bool EditorSnapshot::IsOpen() const { return Editor() && Editor()->IsEditorOpen() && !m_backend.Windows().empty(); }

void EditorSnapshot::SetScale(float scale)
{
    if (HalvoEditor* editor = Editor()) {
        editor->SetScale(scale);
        editor->ApplyScaleToEffectEditors();
        // The refresh tick a host's refresh thread runs after a scale change
        // copies the whole picture at the new size; an idle call alone only
        // shows what changed since (what the old size covered).
        editor->OnTimer();
        Tick();
    }
}

void EditorSnapshot::Tick(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        m_host->Dispatch(effEditIdle);
}

void EditorSnapshot::MovePointer(int32_t x, int32_t y)
{
    HalvoEditor* editor = Editor();
    const std::vector<pelm::platform::WindowId> windows = m_backend.Windows();
    if (!editor || windows.empty())
        return;
    // Through the window system's path, so the pointer's place is known to
    // every layer. A window pixel c reaches the layers at trunc(c / scale):
    // round up so the point lands on (x, y) and not one pixel before it.
    const float scale = editor->GetScale();
    m_backend.InjectMouse(windows.front(), pelm::platform::InputKind::MouseMove,
                          static_cast<int32_t>(std::ceil(static_cast<float>(x) * scale)),
                          static_cast<int32_t>(std::ceil(static_cast<float>(y) * scale)));
}

void EditorSnapshot::RenderBlock()
{
    std::vector<float> left, right;
    m_host->ProcessReplacing(m_host->blockSize, left, right);
}

HalvoPlugin* EditorSnapshot::Plugin() const
{
    AEffect* effect = m_host ? m_host->effect() : nullptr;
    return effect ? static_cast<HalvoPlugin*>(static_cast<AudioEffect*>(effect->object)) : nullptr;
}

HalvoEditor* EditorSnapshot::Editor() const
{
    HalvoPlugin* plugin = Plugin();
    return plugin ? dynamic_cast<HalvoEditor*>(plugin->getEditor()) : nullptr;
}

GuiBitmap* EditorSnapshot::Composed() const
{
    HalvoEditor* editor = Editor();
    GuiWindowLayer* base = editor ? editor->GetBaseLayer() : nullptr;
    return base && base->GetContext() ? base->GetContext()->GetBitmap() : nullptr;
}

const std::vector<uint32_t>& EditorSnapshot::WindowPixels() const
{
    static const std::vector<uint32_t> none;
    const std::vector<pelm::platform::WindowId> windows = m_backend.Windows();
    const auto* window = windows.empty() ? nullptr : m_backend.Find(windows.front());
    return window ? window->picture : none;
}

int32_t EditorSnapshot::WindowWidth() const
{
    const std::vector<pelm::platform::WindowId> windows = m_backend.Windows();
    const auto* window = windows.empty() ? nullptr : m_backend.Find(windows.front());
    return window ? window->width : 0;
}

int32_t EditorSnapshot::WindowHeight() const
{
    const std::vector<pelm::platform::WindowId> windows = m_backend.Windows();
    const auto* window = windows.empty() ? nullptr : m_backend.Find(windows.front());
    return window ? window->height : 0;
}

namespace {

// The pointer resting on the last large knob (clear of the footer's strip,
// which hides the value display): its value display is up.
void HoverKnob(EditorSnapshot& snapshot)
{
    namespace panel = pelm::synth::halvo::panel;
    auto* back = dynamic_cast<MainPanelLayer*>(snapshot.Editor()->GetBackLayer());
    if (!back)
        return;
    for (int32_t i = panel::kKnobCount - 1; i >= 0; --i) {
        if (panel::kKnobs[static_cast<size_t>(i)].strip != panel::kSkinKnobLarge || !back->GetKnob(i))
            continue;
        const GuiRect& r = back->GetKnob(i)->GetRect();
        snapshot.MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        break;
    }
    snapshot.Tick(2);
}

// Seven cables of every style across the patch panel.
void PatchCables(EditorSnapshot& snapshot)
{
    const int32_t cables[][3] = {{10, 12, 0}, {1, 25, 1}, {19, 0, 2}, {29, 17, 3}, {6, 14, 0}, {31, 24, 1}, {8, 33, 2}};
    for (const auto& cable : cables)
        snapshot.Plugin()->ConnectCableLocked(cable[0], cable[1], cable[2], 0);
    snapshot.Tick(2);
}

// A C minor chord held on the keyboard by MIDI notes.
void HoldChord(EditorSnapshot& snapshot)
{
    std::vector<test::MidiMessage> notes;
    for (uint8_t key : {48, 60, 63, 67})
        notes.push_back({{0x90, key, 100}, 0});
    snapshot.Host().SendMidi(notes);
    snapshot.RenderBlock();
    snapshot.Tick(2);
}

// The sound browser as the footer opens it, with the chord held on the
// keyboard below it.
void OpenBrowser(EditorSnapshot& snapshot)
{
    snapshot.Editor()->OpenBrowserPage(0);
    HoldChord(snapshot);
}

void OpenAbout(EditorSnapshot& snapshot)
{
    snapshot.Editor()->SetAboutWanted(true);
    snapshot.Tick(2);
}

}  // namespace

const std::vector<EditorState>& EditorStates()
{
    static const std::vector<EditorState> states = {
        {"fresh", "the main panel of a fresh instance", [](EditorSnapshot&) {}},
        {"knob_value", "the pointer on a knob: its value display", &HoverKnob},
        {"patched", "seven patch cables", &PatchCables},
        {"chord", "a chord held by MIDI notes on the keyboard", &HoldChord},
        {"about", "the about page", &OpenAbout},
        {"browser", "the sound browser, a chord held on the keyboard below it", &OpenBrowser},
    };
    return states;
}

}  // namespace halvo::snapshot
