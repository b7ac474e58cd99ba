/*
 * Wraps the platform resource lookup: a handle is a pointer to a platform ResourceEntry, whose
 * data and size are read directly; a null handle gives null and 0.
 */
#include "gui/GuiSystem.h"

#include "platform/Resources.h"

GuiResourceHandle GuiLoadResource(const char* type, int32_t id)
{
    return pelm::platform::FindResource(type, id);
}

GuiResourceHandle GuiLoadNamedResource(const char* type, const char* name)
{
    return pelm::platform::FindResource(type, name);
}

const void* GuiLockResource(GuiResourceHandle handle)
{
    return handle ? static_cast<const pelm::platform::ResourceEntry*>(handle)->data : nullptr;
}

uint32_t GuiSizeofResource(GuiResourceHandle handle)
{
    return handle ? static_cast<const pelm::platform::ResourceEntry*>(handle)->size : 0;
}
