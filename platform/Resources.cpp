/*
 * Keeps a process-wide registry of resource tables and test overrides behind one mutex. A lookup
 * by name searches overrides first, newest first, then the tables in the order they were
 * registered, and returns a pointer into that storage. A lookup by numeric id searches tables
 * only, so an override never shadows an id resource.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <strings.h>

namespace pelm::platform {
namespace {

struct Override {
    std::string type;
    std::string name;
    std::vector<unsigned char> bytes;
    ResourceEntry entry;
};

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<const ResourceEntry*, size_t>> tables;
    // A list keeps each entry's address stable while others are added.
    std::list<Override> overrides;
};

Registry& GetRegistry()
{
    // A function-local static is built on first use, so registration from static initializers in
    // other files does not depend on initialization order.
    static Registry registry;
    return registry;
}

bool SameText(const char* a, const char* b)
{
    // A null on either side counts as no match.
    return a && b && strcasecmp(a, b) == 0;
}

}  // namespace

void RegisterResourceTable(const ResourceEntry* entries, size_t count)
{
    if (!entries || count == 0)
        return;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.tables.emplace_back(entries, count);
}

const ResourceEntry* FindResource(const char* type, const char* name)
{
    if (!type || !name)
        return nullptr;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (const Override& item : registry.overrides)
        if (SameText(item.entry.type, type) && SameText(item.entry.name, name))
            return &item.entry;
    for (const auto& [entries, count] : registry.tables)
        for (size_t i = 0; i < count; ++i)
            if (entries[i].name && SameText(entries[i].type, type) && SameText(entries[i].name, name))
                return &entries[i];
    return nullptr;
}

const ResourceEntry* FindResource(const char* type, int32_t id)
{
    if (!type)
        return nullptr;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (const auto& [entries, count] : registry.tables)
        for (size_t i = 0; i < count; ++i)
            if (!entries[i].name && entries[i].id == id && SameText(entries[i].type, type))
                return &entries[i];
    return nullptr;
}

void OverrideResource(const char* type, const char* name, std::vector<unsigned char> bytes)
{
    if (!type || !name)
        return;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    // Removing an earlier override of the same type and name keeps one per pair; a pointer
    // returned for the removed one is no longer valid.
    registry.overrides.remove_if(
        [&](const Override& item) { return SameText(item.type.c_str(), type) && SameText(item.name.c_str(), name); });
    Override& item = registry.overrides.emplace_front();
    item.type = type;
    item.name = name;
    item.bytes = std::move(bytes);
    // The entry points into this node's own strings and bytes, so it is filled only after them.
    // With no bytes, data may be null with size 0.
    item.entry = ResourceEntry {item.type.c_str(), item.name.c_str(), 0, item.bytes.data(),
                                static_cast<uint32_t>(item.bytes.size())};
}

void ClearResourceOverrides()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    // Every override is freed, so pointers returned for any of them must not be used after this.
    registry.overrides.clear();
}

}  // namespace pelm::platform
