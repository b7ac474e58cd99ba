#include "screenshot/EditorSnapshot.h"
#include "screenshot/FxEditorStates.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "editor/MainPanelLayer.h"
#include "editor/HalvoEditor.h"
#include "editor/MainPanelTables.h"
#include "fxeditor/EffectUnitEditor.h"
#include "gui/GuiKnob.h"
#include "gui/GuiLed.h"
#include "gui/GuiSystem.h"
#include "gui/GuiDrawContext.h"
#include "plugin/Entry.h"
#include "plugin/HalvoPlugin.h"
#include "editor/SoundBrowserLayer.h"
#include "gui/SkinnedList.h"
#include "library/SoundDatasource.h"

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

namespace {
// A refresh tick comes 16 ms after the previous one ended.
constexpr uint32_t kRefreshPeriodMs = 16;
std::atomic<uint32_t> g_snapshotNow{100000};
GuiClockSource g_replacedClock = nullptr;
uint32_t SnapshotNow() { return g_snapshotNow.load(); }
}  // namespace

namespace snapshot_clock {
void Install() { g_replacedClock = GuiSetClockSource(&SnapshotNow); }
void Restore() { GuiSetClockSource(g_replacedClock); }
}  // namespace snapshot_clock

void EditorSnapshot::Tick(int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        g_snapshotNow.fetch_add(kRefreshPeriodMs);
        m_host->Dispatch(effEditIdle);
    }
}

void EditorSnapshot::MovePointer(int32_t x, int32_t y)
{
    InjectPointer(pelm::platform::InputKind::MouseMove, x, y);
}

void EditorSnapshot::PressPointer(int32_t x, int32_t y)
{
    InjectPointer(pelm::platform::InputKind::LButtonDown, x, y);
}

void EditorSnapshot::InjectPointer(pelm::platform::InputKind kind, int32_t x, int32_t y)
{
    HalvoEditor* editor = Editor();
    const std::vector<pelm::platform::WindowId> windows = m_backend.Windows();
    if (!editor || windows.empty())
        return;
    // Through the window system's path, so the pointer's place is known to
    // every layer. A window pixel c reaches the layers at trunc(c / scale):
    // round up so the point lands on (x, y) and not one pixel before it.
    const float scale = editor->GetScale();
    m_backend.InjectMouse(windows.front(), kind, static_cast<int32_t>(std::ceil(static_cast<float>(x) * scale)),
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

MainPanelLayer* Panel(EditorSnapshot& snapshot)
{
    return dynamic_cast<MainPanelLayer*>(snapshot.Editor()->GetBackLayer());
}

// A click on the lit page-1 lamp: the second page's five knobs, source field
// and knob names.
void ExtModPage2(EditorSnapshot& snapshot)
{
    if (MainPanelLayer* panel = Panel(snapshot))
        panel->OnControlValueChanged(panel->GetLed(12), static_cast<int32_t>(0x80000000u | 7u));
    snapshot.Tick(2);
}

// The main menu's "show controller numbers": every learnable control's number box.
void ControllerNumbers(EditorSnapshot& snapshot)
{
    if (MainPanelLayer* panel = Panel(snapshot))
        panel->ShowControllerAssign();
    snapshot.Tick(2);
}

// Learn chosen from the controller menu of the LPF cutoff knob: its number box
// blinks, waiting for a controller (the picture catches its lit half).
void LearnWaiting(EditorSnapshot& snapshot)
{
    if (MainPanelLayer* panel = Panel(snapshot))
        panel->SetLearnParam(16);
    snapshot.Tick(2);
}

// A new cable pulled from the EG1 output across the patch panel, the button held.
void CableDrag(EditorSnapshot& snapshot)
{
    GuiPoint jack{};
    if (!snapshot.Editor()->GetJackPosition(10, &jack))
        return;
    snapshot.MovePointer(jack.x, jack.y);
    snapshot.PressPointer(jack.x, jack.y);
    snapshot.MovePointer(1700, 560);
    snapshot.Tick(2);
}

void OpenGlobal(EditorSnapshot& snapshot)
{
    snapshot.Editor()->SetGlobalWanted(true);
    snapshot.Tick(2);
}

// Four sounds saved to the user folder and found by a library scan.
void StockUserSounds(EditorSnapshot& snapshot)
{
    HalvoPlugin* plugin = snapshot.Plugin();
    const struct {
        const char* name;
        int32_t type;
        const char* typeText;
    } sounds[] = {{"Round Bass", 1, "Bass"}, {"Glass Keys", 9, "Key/Pluck"}, {"Slow Strings", 5, "Pad/Strings"},
                  {"Square Lead", 0, "Lead"}};
    for (const auto& sound : sounds) {
        plugin->SetProgramType(sound.type);
        plugin->SetProgramTypeText(sound.typeText);
        plugin->SetProgramName(sound.name);
        plugin->SaveProgramToUserFolder(sound.name);
    }
    if (pelm::synth::SoundDatasource* library = plugin->GetSoundDatasource())
        library->Reload();
}

// A program of the user folder is current: its name in the footer, save enabled.
void UserProgram(EditorSnapshot& snapshot)
{
    StockUserSounds(snapshot);
    snapshot.Plugin()->SelectProgramLocked(0);
    snapshot.Tick(2);
}

void OpenProgramInfo(EditorSnapshot& snapshot)
{
    snapshot.Editor()->SetProgramInfoWanted(true);
    snapshot.Tick(2);
}

// The browser over the user sounds with one bank row chosen.
void BrowserOnBank(EditorSnapshot& snapshot, int32_t bank)
{
    StockUserSounds(snapshot);
    if (pelm::synth::SoundDatasource* library = snapshot.Plugin()->GetSoundDatasource()) {
        pelm::synth::SoundIdList& favourites = library->GetIdList(pelm::synth::SoundDatasource::kFavoritesList);
        favourites.Add(2);
        favourites.Add(0);
        pelm::synth::SoundIdList& slots = library->GetIdList(pelm::synth::SoundDatasource::kProgramChangeList);
        slots.SetAt(0, 1);
        slots.SetAt(1, 3);
    }
    // Round Bass current: the browser marks its rows (program-change slot 0).
    snapshot.Plugin()->SelectProgramLocked(1);
    snapshot.Editor()->OpenBrowserPage(0);
    snapshot.Tick(2);
    pelm::synth::SoundBrowserLayer* browser = snapshot.Editor()->GetBrowserLayer();
    constexpr int32_t kBanks = pelm::synth::SoundBrowserLayer::kBankList;
    pelm::synth::SkinnedList* banks = browser ? browser->GetList(kBanks) : nullptr;
    if (!banks || !banks->GetItem(bank))
        return;
    browser->OnListSelect(kBanks, 1, banks->GetItem(bank));
    snapshot.Tick(2);
}

using pelm::synth::SoundBrowserLayer;

void BrowserAll(EditorSnapshot& snapshot) { BrowserOnBank(snapshot, SoundBrowserLayer::kBankAll); }
void BrowserFavourites(EditorSnapshot& snapshot) { BrowserOnBank(snapshot, SoundBrowserLayer::kBankFavorite); }
void BrowserProgramChange(EditorSnapshot& snapshot) { BrowserOnBank(snapshot, SoundBrowserLayer::kBankProgramChange); }

// The pointer on the page-1 amount knob at the panel's right end: the value
// display kept inside the window.
void ValueAtRightEdge(EditorSnapshot& snapshot)
{
    MainPanelLayer* panel = Panel(snapshot);
    if (!panel || !panel->GetKnob(10))
        return;
    const GuiRect& r = panel->GetKnob(10)->GetRect();
    snapshot.MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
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
        // The synthesizer editor's pages and states.
        {"extmod_page2", "the ExtMod section's second page", &ExtModPage2},
        {"cc_numbers", "the controller numbers shown", &ControllerNumbers},
        {"learn_waiting", "a controller number box waiting for a controller", &LearnWaiting},
        {"cable_drag", "a new cable pulled from a jack, the button held", &CableDrag},
        {"global", "the global settings page", &OpenGlobal},
        {"user_program", "the footer with a program of the user folder current", &UserProgram},
        {"program_info", "the program information panel", &OpenProgramInfo},
        {"browser_all", "the sound browser over user sounds, all banks", &BrowserAll},
        {"browser_favourites", "the sound browser's favourites", &BrowserFavourites},
        {"browser_program_change", "the sound browser's program-change slots", &BrowserProgramChange},
        {"value_right_edge", "the value display of a knob at the panel's right end", &ValueAtRightEdge},
    };
    static const std::vector<EditorState> withEffects = WithFxEditorStates(states);
    return withEffects;
}

}  // namespace halvo::snapshot
