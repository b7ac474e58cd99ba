/*
 * Keeps the process-wide drag token and turns drag events into drag data. The first
 * QelOleInitialize makes the token, and every call is counted. QelMakeDragData gives each file
 * path one item, indexed in event order, plus a 32 by 32 image that the data owns and deletes.
 */
#include "gui/QelDrag.h"

#include <cstring>

#include "gui/QelDrawContext.h"

namespace {

QelDragToken* g_token = nullptr;
int32_t g_oleCount = 0;

}  // namespace

bool QelOleInitialize()
{
    if (!g_token)
        g_token = new QelDragToken();
    ++g_oleCount;
    return g_token != nullptr;
}

QelDragToken* QelGetDragToken()
{
    return g_token;
}

QelDragData::QelDragData() = default;

QelDragData::~QelDragData()
{
    if (ownsImage)
        delete image;
}

QelDragEffect QelMapDragEffect(int32_t value)
{
    switch (value) {
    case kQelDragMove: return kQelDragMove;
    case kQelDragCopy: return kQelDragCopy;
    case kQelDragLink: return kQelDragLink;
    default: return kQelDragNone;
    }
}

std::unique_ptr<QelDragData> QelMakeDragData(const QelDragEvent& event)
{
    auto data = std::make_unique<QelDragData>();
    data->image = new CQelOffscreenContext(32, 32);
    data->ownsImage = true;
    int32_t index = 0;
    for (const std::string& file : event.files) {
        QelDragItem item;
        item.format = kQelDragFormatFiles;
        item.index = index++;
        // At most 1023 bytes are copied, and the last byte keeps its zero initializer, so a cut
        // path stays terminated.
        std::strncpy(item.path, file.c_str(), sizeof item.path - 1);
        data->items.push_back(item);
    }
    return data;
}
