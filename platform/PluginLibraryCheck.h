#pragma once
// Looks at a plug-in library file before it is handed to the dynamic loader.
// The loader maps a library's segments without comparing them with the
// file's size, so a truncated library faults (SIGBUS) inside dlopen and takes
// the whole host process with it; a library for another architecture is
// refused here too, with a reason a user can act on.

#include <string>

namespace pelm::platform {

struct PluginLibraryCheck {
    bool loadable = false;
    std::string reason;  // why it is refused; empty when loadable
};

// Loadable means: a regular file holding a 64-bit little-endian x86-64 ELF
// shared object whose program header table and whose loadable and dynamic
// segments lie inside the file.
PluginLibraryCheck CheckPluginLibrary(const std::string& path);

}  // namespace pelm::platform
