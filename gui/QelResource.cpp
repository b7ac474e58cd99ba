/*
 * Forwards resource look-ups to the platform table. A handle is a platform ResourceEntry pointer
 * whose data and size fields are read directly, and a null handle gives null and 0.
 */
#include "gui/QelSystem.h"

#include "platform/Resources.h"

QelResourceHandle QelLoadResource(const char* type, int32_t id)
{
    return pelm::platform::FindResource(type, id);
}

QelResourceHandle QelLoadNamedResource(const char* type, const char* name)
{
    return pelm::platform::FindResource(type, name);
}

const void* QelLockResource(QelResourceHandle handle)
{
    return handle ? static_cast<const pelm::platform::ResourceEntry*>(handle)->data : nullptr;
}

uint32_t QelSizeofResource(QelResourceHandle handle)
{
    return handle ? static_cast<const pelm::platform::ResourceEntry*>(handle)->size : 0;
}
