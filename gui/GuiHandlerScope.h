#pragma once
// Input handlers may give up the UI lock in a modal loop (a popup menu, a
// message box, a file dialog) and a close on another thread may then take
// down the layers, controls and menus such a handler is still running in.
// A close that finds a handler running retires those objects here instead of
// deleting them: they are deleted once the last handler of the process has
// returned. Every input event runs inside a scope (GuiWindow's dispatch).

#include <functional>

class GuiHandlerScope {
public:
    GuiHandlerScope();
    // The last scope to end runs the retired deleters, on its own thread.
    ~GuiHandlerScope();
    GuiHandlerScope(const GuiHandlerScope&) = delete;
    GuiHandlerScope& operator=(const GuiHandlerScope&) = delete;

    // Whether a handler runs on any thread (the caller's own included).
    static bool AnyRunning();
};

// Runs the deleter now when no handler runs, else when the last one returns.
// The owner names the deleter for GuiRunRetiredOf.
void GuiRetireUntilHandlersReturn(const void* owner, std::function<void()> deleter);
// Runs the owner's retired deleters now (the owner itself is going).
void GuiRunRetiredOf(const void* owner);
