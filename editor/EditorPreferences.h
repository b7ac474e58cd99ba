#pragma once
// The synthesizer editor's per-user settings, one object shared by every
// editor of the process: made by the first editor, deleted with the last.

#include <mutex>

#include "gui/GuiPreferences.h"

namespace pelm::synth::halvo {

// The maker's reverse-domain identifier followed by the editor's own name.
inline constexpr const char* kHalvoPreferencesKey = "com.pelm.halvo_vst";
inline constexpr const char* kViewScalingIndexValue = "ViewScalingIndex";

class EditorPreferences : public GuiPreferences, public GuiSharedInstance<EditorPreferences> {
public:
    // Editors are made on whatever thread the host creates plug-ins on, so
    // the use count is taken under a lock of its own.
    static EditorPreferences* AcquireShared()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Acquire(kHalvoPreferencesKey);
    }
    static void ReleaseShared()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Release();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
};

}  // namespace pelm::synth::halvo
