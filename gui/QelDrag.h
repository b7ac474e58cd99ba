#pragma once
// Drag and drop records: the process-wide drag token, the dragged data and
// its items, the effect codes, and the platform-neutral drag event a window
// dispatches (CQelWindow::DispatchDragEvent). No window-system drop source is
// wired: no listener of this system accepts a drop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/QelGeometry.h"

class CQelOffscreenContext;

// The first argument of every drag listener call; one per process.
struct QelDragToken {};

// Counted; the first call makes the token, which lives as long as the process.
bool QelOleInitialize();
QelDragToken* QelGetDragToken();

constexpr uint32_t kQelDragFormatFiles = 15;  // a file list

struct QelDragItem {
    uint32_t format = 0;          // kQelDragFormatFiles for files
    const void* data = nullptr;   // the item's bytes during the call; null for files
    uint32_t size = 0;            // 0 for files
    int32_t index = 0;            // the file's position for files
    char path[1024] = {};         // the file path for files
};

struct QelDragData {
    QelDragData();
    ~QelDragData();
    QelDragData(const QelDragData&) = delete;
    QelDragData& operator=(const QelDragData&) = delete;

    CQelOffscreenContext* image = nullptr;  // 32 x 32, made for the call
    int32_t reserved = 0;
    std::vector<QelDragItem> items;
    bool ownsImage = false;
};

enum QelDragEffect : int32_t { kQelDragNone = 0, kQelDragMove = 1, kQelDragCopy = 2, kQelDragLink = 3 };
// The effect a listener wrote, as reported back: 0..3, anything else none.
QelDragEffect QelMapDragEffect(int32_t value);

// One drag event as the window system delivers it.
struct QelDragEvent {
    enum Kind { Enter, Over, Leave, Drop } kind = Enter;
    QelPoint screen;
    QelCtrlFlags flags = 0;
    std::vector<std::string> files;  // the dragged file paths, in order
};

// Builds the data of a drag event: one item per file, indices 0, 1, 2 ...
// (paths longer than the item's buffer are cut, always terminated).
std::unique_ptr<QelDragData> QelMakeDragData(const QelDragEvent& event);
