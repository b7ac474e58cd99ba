#pragma once
// The VST 2.4 host callback that every bridge instance gives its plug-in,
// and the mark of the thread that is inside the bridge's process call.

#include "platform/vst2/vst2_abi.h"

namespace pelm::vst3wrapper {

VstIntPtr vst2HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// True only for the text "sizeWindow".
bool hostCanDo(const char* text);

// Marks the current thread as the processing thread while it lives. Requests
// the plug-in makes on that thread find their instance without a lock, and
// its automation is not echoed to the host (the process call reports it).
class ProcessingThreadScope {
public:
    ProcessingThreadScope();
    ~ProcessingThreadScope();
    ProcessingThreadScope(const ProcessingThreadScope&) = delete;
    ProcessingThreadScope& operator=(const ProcessingThreadScope&) = delete;
    static bool Active();
};

// Marks the current thread as inside a library's entry call, where the
// plug-in's requests find no instance yet.
class EntryCallScope {
public:
    EntryCallScope();
    ~EntryCallScope();
    EntryCallScope(const EntryCallScope&) = delete;
    EntryCallScope& operator=(const EntryCallScope&) = delete;
    static bool Active();
};

}  // namespace pelm::vst3wrapper
