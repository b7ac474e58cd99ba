/*
 * Holds the process-wide drag token and builds drag data from a drag event, one file item per
 * path, each drawn with a 32 x 32 offscreen image that the data owns.
 */
#include "gui/GuiDrag.h"

#include <cstring>

#include "gui/GuiDrawContext.h"

namespace {

GuiDragToken* g_token = nullptr;
int32_t g_oleCount = 0;

}  // namespace

bool GuiOleInitialize()
{
    // The token is made only on the first call and never freed here; the count goes up on every
    // call.
    if (!g_token)
        g_token = new GuiDragToken();
    ++g_oleCount;
    return g_token != nullptr;
}

GuiDragToken* GuiGetDragToken()
{
    return g_token;
}

GuiDragData::GuiDragData() = default;

GuiDragData::~GuiDragData()
{
    if (ownsImage)
        delete image;
}

GuiDragEffect GuiMapDragEffect(int32_t value)
{
    switch (value) {
    case kGuiDragMove: return kGuiDragMove;
    case kGuiDragCopy: return kGuiDragCopy;
    case kGuiDragLink: return kGuiDragLink;
    default: return kGuiDragNone;
    }
}

std::unique_ptr<GuiDragData> GuiMakeDragData(const GuiDragEvent& event)
{
    auto data = std::make_unique<GuiDragData>();
    data->image = new GuiOffscreenContext(32, 32);
    data->ownsImage = true;
    int32_t index = 0;
    for (const std::string& file : event.files) {
        GuiDragItem item;
        item.format = kGuiDragFormatFiles;
        item.index = index++;
        // Copying at most size - 1 bytes into the zero-initialised path keeps its last byte zero,
        // so the path is always terminated.
        std::strncpy(item.path, file.c_str(), sizeof item.path - 1);
        data->items.push_back(item);
    }
    return data;
}
