#pragma once
// The module's entry count: the first ModuleEntry sets the module up, the
// ModuleExit that brings the count back to zero cleans it up, and an exit
// without an entry changes nothing.

namespace pelm::vst3wrapper {

class ModuleState {
public:
    static bool Enter(void* sharedLibraryHandle);
    // False (and nothing done) when no entry is open.
    static bool Exit();
    static int EntryCount();
    // The handle the host passed to the first entry; null outside entries.
    static void* LibraryHandle();
};

}  // namespace pelm::vst3wrapper
