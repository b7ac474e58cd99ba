/*
 * Installs the in-memory window back-end for each test, acquires the mouse and key objects, and
 * creates one window in a parent placed at screen (100, 50). Tests drive that window by injecting
 * mouse input through the back-end. RecordingLayer and RecordingControl append "name event x,y"
 * lines to the fixture's EventLog, so a test can assert which layers and controls saw which
 * events, and in what order. Each recorder's `takes` flag decides what its mouse handlers return.
 * RecordingWindow records the rectangles passed to Invalidate and the screen points of left-button
 * downs, then forwards each call to GuiWindow.
 */
#pragma once
// A window on the memory back-end with recording layers and controls: the
// rig of the framework's window, input and control tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/GuiControl.h"
#include "gui/GuiDrag.h"
#include "gui/GuiKey.h"
#include "gui/GuiMouse.h"
#include "gui/GuiSystem.h"
#include "gui/GuiWindow.h"
#include "gui/GuiWindowLayer.h"
#include "platform/MemoryWindowBackend.h"

namespace guitest {

// A shared log of "who got what", e.g. "upper LDown 5,6".
using EventLog = std::vector<std::string>;

inline std::string Entry(const std::string& who, const char* what, int32_t x, int32_t y)
{
    // For example, Entry("upper", "LDown", 5, 6) yields "upper LDown 5,6".
    return who + " " + what + " " + std::to_string(x) + "," + std::to_string(y);
}

// A layer that records its own client operations and answers `takes`.
class RecordingLayer : public GuiWindowLayer {
public:
    RecordingLayer(std::string name, EventLog* log, bool takes = false)
        : name(std::move(name)), log(log), takes(takes) {}

    bool OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("LDown", x, y); }
    bool OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("LUp", x, y); }
    bool OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("RDown", x, y); }
    bool OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("Move", x, y); }
    bool OnMouseWheel(GuiMouse*, int32_t x, int32_t y, int32_t axis, int32_t delta, GuiModifiers) override
    {
        // The axis and delta become part of the event name: axis 1 with delta -120 at (3, 4) logs
        // "name Wheel1:-120 3,4".
        return Note(("Wheel" + std::to_string(axis) + ":" + std::to_string(delta)).c_str(), x, y);
    }
    // Gives allowDestroy back as the answer and writes nothing to the log.
    bool OnDestroy() override { return allowDestroy; }
    void OnCaptureLost(GuiMouse*) override { log->push_back(name + " CaptureLost"); }

    bool Note(const char* what, int32_t x, int32_t y)
    {
        log->push_back(Entry(name, what, x, y));
        // Every mouse handler returns this flag. It defaults to false for layers and to true for
        // controls.
        return takes;
    }

    std::string name;
    EventLog* log;
    bool takes;
    bool allowDestroy = true;
};

// A control that records mouse, drag and key-focus events.
class RecordingControl : public GuiControl {
public:
    RecordingControl(std::string name, EventLog* log, bool takes = true)
        : name(std::move(name)), log(log), takes(takes) {}

    bool OnLButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("LDown", x, y); }
    bool OnLButtonDblClk(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("LDbl", x, y); }
    bool OnLButtonUp(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("LUp", x, y); }
    bool OnRButtonDown(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("RDown", x, y); }
    bool OnMouseMove(GuiMouse*, int32_t x, int32_t y, GuiModifiers) override { return Note("Move", x, y); }
    void OnCaptureLost(GuiMouse*) override { log->push_back(name + " CaptureLost"); }
    bool OnDragEnter(GuiDragToken*, GuiDragData* data, int32_t x, int32_t y, GuiModifiers, int32_t* effect) override
    {
        // When data is null, lastItems becomes 0 and no paths are added. Paths from earlier enters
        // are never cleared, so they accumulate across drags.
        lastItems = data ? data->items.size() : 0;
        if (data)
            for (const GuiDragItem& item : data->items)
                paths.push_back(std::to_string(item.index) + ":" + item.path);
        *effect = dragEffect;
        return Note("DragEnter", x, y);
    }
    bool OnDragOver(GuiDragToken*, GuiDragData*, int32_t x, int32_t y, GuiModifiers, int32_t* effect) override
    {
        *effect = dragEffect;
        return Note("DragOver", x, y);
    }
    bool OnDragLeave(GuiDragToken*) override
    {
        log->push_back(name + " DragLeave");
        // Always returns false, whatever takes says.
        return false;
    }
    void Paint(GuiDrawContext* dc) override
    {
        ++paints;
        // Counts the paint first, then lets the base class draw as usual.
        GuiControl::Paint(dc);
    }
    // Replaces erasing entirely: it only counts and never calls the base class.
    void Erase(GuiDrawContext*) override { ++erases; }
    bool DoKeyDown(int32_t key, int32_t, GuiModifiers flags) override
    {
        return NoteKey("KeyDown", key, flags);
    }
    bool DoKeyRepeat(int32_t key, int32_t, GuiModifiers flags) override { return NoteKey("KeyRepeat", key, flags); }
    bool DoKeyUp(int32_t key, int32_t, GuiModifiers flags) override { return NoteKey("KeyUp", key, flags); }
    // Characters carry no modifiers, so a Char entry always ends in " f0".
    bool DoChar(int32_t character) override { return NoteKey("Char", character, 0); }
    void DoKeyFocusGained() override { log->push_back(name + " FocusGained"); }
    void DoKeyFocusLost() override { log->push_back(name + " FocusLost"); }

    // Makes, enables and shows it in a layer.
    void Place(GuiWindowLayer* layer, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        // Fixed order: the control is created, enabled, added to the layer without its flag, and
        // only then shown.
        Create(x, y, w, h, GuiTag('t', 'e', 's', 't'));
        Enable(false);
        layer->AddControl(this, false);
        Show(false);
    }
    using GuiControl::BeginCapture;
    using GuiControl::EndCapture;

    bool Note(const char* what, int32_t x, int32_t y)
    {
        log->push_back(Entry(name, what, x, y));
        return takes;
    }
    bool NoteKey(const char* what, int32_t code, GuiModifiers flags)
    {
        // For example, key 65 with flags 2 logs "name KeyDown 65 f2". Unlike Note, this always
        // returns true.
        log->push_back(name + " " + what + " " + std::to_string(code) + " f" + std::to_string(flags));
        return true;
    }

    std::string name;
    EventLog* log;
    bool takes;
    int32_t dragEffect = 0;
    size_t lastItems = 0;
    std::vector<std::string> paths;
    int32_t paints = 0;
    int32_t erases = 0;
};

// A window that records the areas it shows and its own screen entries.
class RecordingWindow : public GuiWindow {
public:
    void Invalidate(const GuiRect* r) override
    {
        // A null rectangle is stored as all -1, so a request without a rectangle still shows up in
        // the list.
        shown.push_back(r ? *r : GuiRect{-1, -1, -1, -1});
        GuiWindow::Invalidate(r);
    }
    bool OnScreenLButtonDown(GuiMouse* mouse, int32_t x, int32_t y, GuiModifiers flags) override
    {
        screenDowns.push_back(GuiPoint{x, y});
        return GuiWindow::OnScreenLButtonDown(mouse, x, y, flags);
    }
    std::vector<GuiRect> shown;
    std::vector<GuiPoint> screenDowns;
};

// The memory back-end installed, the mouse and key objects acquired, one
// window of 200 x 100 at screen (100, 50) (a parent at that origin).
class WindowTest : public ::testing::Test {
protected:
    // The parent handle that SetUp registers with the back-end and passes to CreateIn.
    static constexpr uintptr_t kParent = 0x5000;

    void SetUp() override
    {
        // The previous back-end is kept so TearDown can restore it.
        previous = pelm::platform::SetWindowBackend(&backend);
        GuiAcquireMouse();
        GuiAcquireKey();
        // The parent sits at screen (100, 50) and measures 200 x 100, so window client coordinates
        // are screen coordinates minus that origin.
        backend.SetParentOrigin(kParent, 100, 50, 200, 100);
        ASSERT_TRUE(window.CreateIn(kParent, GuiRect{0, 0, 200, 100}));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window handle goes first, the back-end is restored last.
        window.DestroyHandle();
        GuiReleaseKey();
        GuiReleaseMouse();
        pelm::platform::SetWindowBackend(previous);
    }

    // A shown layer at a rectangle of the window.
    std::unique_ptr<RecordingLayer> MakeLayer(const std::string& name, GuiRect r, bool takes = false)
    {
        auto layer = std::make_unique<RecordingLayer>(name, &log, takes);
        // EXPECT rather than ASSERT, because a failing ASSERT cannot return from a function that
        // returns a value.
        EXPECT_TRUE(layer->Create(r.left, r.top, r.Width(), r.Height(), &window));
        layer->Show(false);
        return layer;
    }
    void Click(pelm::platform::InputKind kind, int32_t clientX, int32_t clientY, uint32_t flags = 0)
    {
        // Converts client to screen coordinates: client (5, 6) is injected at screen (105, 56).
        backend.InjectMouse(window.GetHandle(), kind, clientX + 100, clientY + 50, flags);
    }
    // Takes a layer off the window before it is destroyed with its owner.
    void Drop(std::unique_ptr<RecordingLayer>& layer)
    {
        // Removes the layer from the window before freeing it.
        window.RemoveLayer(layer.get(), false);
        layer.reset();
    }

    // The back-end is declared before the window, so the window is destroyed first and never
    // outlives its back-end.
    pelm::platform::MemoryWindowBackend backend;
    pelm::platform::WindowBackend* previous = nullptr;
    RecordingWindow window;
    // Every recorder created with &log appends here, giving one interleaved order across layers
    // and controls.
    EventLog log;
};

}  // namespace guitest
