#pragma once
// The library's built-in resources: a table of {type, name or numeric id,
// bytes} made at build time (see cmake/HalvoResources.cmake), plus test
// overrides that replace or add a resource by type and name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelm::platform {

struct ResourceEntry {
    const char* type;            // "PNG", "AFxP", ...
    const char* name;            // null for a resource with a numeric id
    int32_t id;                  // used when name is null
    const unsigned char* data;
    uint32_t size;
};

// Adds a table; the entries must outlive the process (generated tables are static).
void RegisterResourceTable(const ResourceEntry* entries, size_t count);

// Types and names compare without regard to ASCII case. Null when not found.
const ResourceEntry* FindResource(const char* type, const char* name);
const ResourceEntry* FindResource(const char* type, int32_t id);

// Test hook: a resource of that type and name with these bytes, found before
// any table entry; it stays until ClearResourceOverrides.
void OverrideResource(const char* type, const char* name, std::vector<unsigned char> bytes);
void ClearResourceOverrides();

}  // namespace pelm::platform
