#pragma once
// The program list of the sound browser.

#include "gui/SkinnedList.h"

namespace pelm::synth {

// A list of sounds: each row's user data is the owner's SoundInfoRecord,
// drawn as name, type (none for a record of no sound, id -1) and information
// name in three columns.
class BrowserProgramList : public SkinnedList {
public:
    void PaintItemContent(GuiDrawContext* dc, GuiListItem* row, int32_t i, int32_t width,
                          int32_t height) override;
};

}  // namespace pelm::synth
