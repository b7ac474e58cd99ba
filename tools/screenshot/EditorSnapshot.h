#pragma once
// A fresh plug-in instance with its real editor opened offscreen on the memory
// window back-end, ticked on the calling thread: the pictures a host would
// show, without a display. The screenshot tool writes them as PNGs; the
// real-window tests compare a window's pixels with them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MemoryWindowBackend.h"
#include "support/MiniHost.h"

class GuiBitmap;

namespace pelm::synth::halvo {
class HalvoPlugin;
class HalvoEditor;
}  // namespace pelm::synth::halvo

namespace halvo::snapshot {

// The edition's plug-in with the module's own editor factories (the
// synthesizer's, with both effect units' editors embedded).
AEffect* ModuleEditorEntry(audioMasterCallback host);

class EditorSnapshot {
public:
    // Installs the memory back-end for the snapshot's life, makes the plug-in
    // through entry and, with a view size 0..5, stores that size the way the
    // main menu does before the window opens. Check IsOpen().
    explicit EditorSnapshot(test::VstEntry entry = &ModuleEditorEntry, int32_t viewSize = -1);
    ~EditorSnapshot();
    EditorSnapshot(const EditorSnapshot&) = delete;
    EditorSnapshot& operator=(const EditorSnapshot&) = delete;

    // Opens the window (offscreen) and ticks once; false when it did not open.
    bool Open();
    bool IsOpen() const;
    // Redraws the window at this scale (snapped to the editor scales).
    void SetScale(float scale);
    // Refresh ticks, as the host's idle gives them without a refresh thread.
    void Tick(int32_t count = 1);
    // A pointer move to (x, y) in skin pixels, through the window's scaling.
    void MovePointer(int32_t x, int32_t y);
    // A left press at (x, y) in skin pixels, held (no release follows).
    void PressPointer(int32_t x, int32_t y);
    // Renders one block, so MIDI sent before reaches the plug-in's notices.
    void RenderBlock();

    test::MiniHost& Host() { return *m_host; }
    pelm::synth::halvo::HalvoPlugin* Plugin() const;
    pelm::synth::halvo::HalvoEditor* Editor() const;

    // The composed 2048 x 1400 picture of every layer, in skin pixels.
    GuiBitmap* Composed() const;
    // The window as the host sees it: scaled, ARGB rows of WindowWidth pixels.
    const std::vector<uint32_t>& WindowPixels() const;
    int32_t WindowWidth() const;
    int32_t WindowHeight() const;

private:
    void InjectPointer(pelm::platform::InputKind kind, int32_t x, int32_t y);

    pelm::platform::MemoryWindowBackend m_backend;
    pelm::platform::WindowBackend* m_previous = nullptr;
    std::unique_ptr<test::MiniHost> m_host;
};

// A state the editor can be put in for a picture: its file name stem, what it
// shows, and how to get there from a freshly opened editor.
struct EditorState {
    std::string name;
    std::string description;
    std::function<void(EditorSnapshot&)> enter;
};
// The clock the editors read while pictures are made: it stands still and
// moves one refresh period per Tick, so meters, fades and blinking come out
// the same on every run, however busy the machine. Restore() puts back the
// clock Install() replaced.
namespace snapshot_clock {
void Install();
void Restore();
}  // namespace snapshot_clock

// Every named state, "fresh" first.
const std::vector<EditorState>& EditorStates();

}  // namespace halvo::snapshot
