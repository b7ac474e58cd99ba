#pragma once
// Drag and drop records: the process-wide drag token, the dragged data and
// its items, the effect codes, and the platform-neutral drag event a window
// dispatches (GuiWindow::DispatchDragEvent). No window-system drop source is
// wired: no listener of this system accepts a drop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiGeometry.h"

class GuiOffscreenContext;

// The first argument of every drag listener call; one per process.
struct GuiDragToken {};

// Counted; the first call makes the token, which lives as long as the process.
bool GuiOleInitialize();
GuiDragToken* GuiGetDragToken();

constexpr uint32_t kGuiDragFormatFiles = 15;  // a file list

struct GuiDragItem {
    uint32_t format = 0;          // kGuiDragFormatFiles for files
    const void* data = nullptr;   // the item's bytes during the call; null for files
    uint32_t size = 0;            // 0 for files
    int32_t index = 0;            // the file's position for files
    char path[1024] = {};         // the file path for files
};

struct GuiDragData {
    GuiDragData();
    ~GuiDragData();
    GuiDragData(const GuiDragData&) = delete;
    GuiDragData& operator=(const GuiDragData&) = delete;

    GuiOffscreenContext* image = nullptr;  // 32 x 32, made for the call
    int32_t reserved = 0;
    std::vector<GuiDragItem> items;
    bool ownsImage = false;
};

enum GuiDragEffect : int32_t { kGuiDragNone = 0, kGuiDragMove = 1, kGuiDragCopy = 2, kGuiDragLink = 3 };
// The effect a listener wrote, as reported back: 0..3, anything else none.
GuiDragEffect GuiMapDragEffect(int32_t value);

// One drag event as the window system delivers it.
struct GuiDragEvent {
    enum Kind { Enter, Over, Leave, Drop } kind = Enter;
    GuiPoint screen;
    GuiModifiers flags = 0;
    std::vector<std::string> files;  // the dragged file paths, in order
};

// Builds the data of a drag event: one item per file, indices 0, 1, 2 ...
// (paths longer than the item's buffer are cut, always terminated).
std::unique_ptr<GuiDragData> GuiMakeDragData(const GuiDragEvent& event);
